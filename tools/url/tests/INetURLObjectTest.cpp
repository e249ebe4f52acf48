#include "tools/url/INetURLObject.h"
#include "os2/testing/FSysTestSupport.h"
#include "tools/fs/DirEntry.h"
#include "tools/stream/LuMemoryStream.h"
#include "tools/text/StdString.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace
{
using tools::Std;

std::string Url(const char* text, unsigned char mode = 1)
{
    return Std(INetURLObject(String(text), mode).GetURL());
}

// Base URL and check handler are per process: every test that sets them leaves them empty.
struct SettingsGuard
{
    ~SettingsGuard()
    {
        INetURLObject::SetBaseURL(String());
        INetURLObject::SetCheckURLHdl(Link());
        INetURLObject::SetToLower(FALSE);
    }
};

// A stand-in root with drives C: (HPFS) and D: (FAT), some files, and C:\docs as the current
// directory.
struct Drives
{
    Drives()
    {
        std::filesystem::create_directories(root.Host("c/docs/img"));
        std::filesystem::create_directories(root.Host("c/My Dir"));
        std::filesystem::create_directories(root.Host("d/dir"));
        root.Write("c/docs/readme.txt", "r");
        root.Write("c/docs/img/b.gif", "g");
        root.Write("c/My Dir/a.txt", "a");
        DosSetDefaultDisk(3);
        DosSetCurrentDir(reinterpret_cast<PCSZ>("\\docs"));
    }
    fsystest::Root root;
};
} // namespace

TEST(INetURLObject, ParsesEverySchemeAndRebuildsItsText)
{
    struct Case
    {
        const char* text;
        INetProtocol protocol;
        const char* user;
        const char* pass;
        const char* host;
        USHORT port;
        const char* path; // stored, encoded
        const char* param;
        const char* mark;
        const char* rebuilt;
    } cases[] = {
        {"http://user:pw@www.host.com:8080/dir/sub/page.html?a=1&b=2#top", INET_PROT_HTTP, "user", "pw",
         "www.host.com", 8080, "/dir/sub/page.html", "a=1&b=2", "top",
         "http://user:pw@www.host.com:8080/dir/sub/page.html?a=1&b=2#top"},
        {"HTTP://Host/X", INET_PROT_HTTP, "", "", "Host", 0, "/X", "", "", "http://Host/X"},
        {"http://h", INET_PROT_HTTP, "", "", "h", 0, "/", "", "", "http://h/"},
        {"http://h:81", INET_PROT_HTTP, "", "", "h", 81, "/", "", "", "http://h:81/"},
        {"http://h/a b/c:d", INET_PROT_HTTP, "", "", "h", 0, "/a%20b/c%3Ad", "", "", "http://h/a%20b/c%3Ad"},
        // The first at sign behind the first "/" after the host: no user information.
        {"http://h/a@b/x", INET_PROT_HTTP, "", "", "h", 0, "/a%40b/x", "", "", "http://h/a%40b/x"},
        // The user information ends before the first "/"; an at sign in the path stays there.
        {"http://u@h/p@q", INET_PROT_HTTP, "u", "", "h", 0, "/p%40q", "", "", "http://u@h/p%40q"},
        {"http://h/p#m?x", INET_PROT_HTTP, "", "", "h", 0, "/p", "", "m%3Fx", "http://h/p#m%3Fx"},
        {"http://h/p##m", INET_PROT_HTTP, "", "", "h", 0, "/p", "", "%23m", "http://h/p#%23m"},
        {"https://secure.host/x?y", INET_PROT_HTTPS, "", "", "secure.host", 0, "/x", "y", "",
         "https://secure.host/x?y"},
        {"ftp://anon:a b@ftp.x.com/pub/f.zip", INET_PROT_FTP, "anon", "a%20b", "ftp.x.com", 0, "/pub/f.zip",
         "", "", "ftp://anon:a%20b@ftp.x.com/pub/f.zip"},
        {"ftp://ftp.x.com", INET_PROT_FTP, "", "", "ftp.x.com", 0, "", "", "", "ftp://ftp.x.com/"},
        {"ftp://h/~user/x", INET_PROT_FTP, "", "", "h", 0, "~user/x", "", "", "ftp://h/~user/x"},
        {"gopher://g.host:70/1/menu", INET_PROT_GOPHER, "", "", "g.host", 70, "/1/menu", "", "",
         "gopher://g.host:70/1/menu"},
        {"file:///c:/dir/a%20b.txt", INET_PROT_FILE, "", "", "", 0, "c|/dir/a%20b.txt", "", "",
         "file:///c|/dir/a%20b.txt"},
        {"file://c:\\dir\\x", INET_PROT_FILE, "", "", "", 0, "c|/dir/x", "", "", "file:///c|/dir/x"},
        {"file:///usr/x", INET_PROT_FILE, "", "", "", 0, "/usr/x", "", "", "file:///usr/x"},
        {"file:///", INET_PROT_FILE, "", "", "", 0, "/", "", "", "file:///"},
        {"file:///c:/a/b.htm#sec", INET_PROT_FILE, "", "", "", 0, "c|/a/b.htm", "", "sec",
         "file:///c|/a/b.htm#sec"},
        // A "#" followed by a "/" is part of a file name.
        {"file:///c:/a#b/c.txt", INET_PROT_FILE, "", "", "", 0, "c|/a%23b/c.txt", "", "",
         "file:///c|/a%23b/c.txt"},
        // File URLs carry no user information.
        {"file:///c:/mail@home/x", INET_PROT_FILE, "", "", "", 0, "c|/mail%40home/x", "", "",
         "file:///c|/mail%40home/x"},
        // A file URL that names a host is an ftp URL.
        {"file://ftp.x.com/pub", INET_PROT_FTP, "", "", "ftp.x.com", 0, "/pub", "", "",
         "ftp://ftp.x.com/pub"},
        {"mailto:a.b@c.com", INET_PROT_MAILTO, "", "", "", 0, "a.b@c.com", "", "", "mailto:a.b@c.com"},
        {"news:comp.os.os2", INET_PROT_NEWS, "", "", "", 0, "comp.os.os2", "", "", "news:comp.os.os2"},
        {"news://srv/comp.os", INET_PROT_NEWS, "", "", "srv", 0, "comp.os", "", "", "news://srv/comp.os"},
        {"private:factory/swriter", INET_PROT_PRIVATE, "", "", "", 0, "factory/swriter", "", "",
         "private:factory/swriter"},
        {"bugdoc:12 3", INET_PROT_BUGDOC, "", "", "", 0, "12%203", "", "", "bugdoc:12%203"},
        {"slot:5600", INET_PROT_SLOT, "", "", "", 0, "5600", "", "", "slot:5600"},
        {"macro:Lib.Mod.Run()", INET_PROT_MACRO, "", "", "", 0, "Lib.Mod.Run%28%29", "", "",
         "macro:Lib.Mod.Run%28%29"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        INetURLObject url(String(c.text), 1);
        EXPECT_EQ(url.GetProtocol(), c.protocol);
        EXPECT_EQ(Std(url.GetUser()), c.user);
        EXPECT_EQ(Std(url.GetPass()), std::string(c.pass) == "a%20b" ? "a b" : c.pass);
        EXPECT_EQ(Std(url.GetHost()), c.host);
        EXPECT_EQ(url.GetPort(), c.port);
        EXPECT_EQ(Std(url.GetURLPath()), c.path);
        EXPECT_EQ(Std(url.GetParam()), c.param);
        EXPECT_EQ(Std(url.GetMark()), c.mark);
        EXPECT_EQ(Std(url.GetURL()), c.rebuilt);
        // The rebuilt text parses to itself.
        EXPECT_EQ(Url(c.rebuilt), c.rebuilt);
    }
}

TEST(INetURLObject, FlagsTellWhichPartsWerePresent)
{
    const INetURLObject full(String("http://u:p@h:1/x?q#m"), 1);
    EXPECT_EQ(full.GetFlags(),
              INET_FLAG_USERINFO | INET_FLAG_PORT | INET_FLAG_PATH | INET_FLAG_PARAM | INET_FLAG_MARK);
    EXPECT_EQ(INetURLObject(String("ftp://@h/"), 1).GetFlags() & (INET_FLAG_NOUSER | INET_FLAG_NOPASS),
              INET_FLAG_NOUSER | INET_FLAG_NOPASS);
    EXPECT_TRUE(INetURLObject(String("news://s/g"), 1).GetFlags() & INET_FLAG_NEWSHOST);
    EXPECT_FALSE(INetURLObject(String("news:g"), 1).GetFlags() & INET_FLAG_NEWSHOST);
    // An empty parameter text still keeps its "?".
    EXPECT_EQ(Url("http://h/x?"), "http://h/x?");
}

TEST(INetURLObject, TextsWithoutSchemeFailInModeOneAndTakeTheDefaultInModeZero)
{
    fsystest::Root root; // the file default looks for local files
    for (const char* text : {"", "www.x.com", "mailtox", "htp://h/", "c:\\x"})
    {
        INetURLObject url;
        EXPECT_FALSE(url.SetURL(String(text), 1)) << text;
        EXPECT_EQ(url.GetProtocol(), INET_PROT_NOT_VALID);
        EXPECT_EQ(url.GetHost().Len() + url.GetURLPath().Len() + url.GetUser().Len(), 0);
    }
    INetURLObject http;
    EXPECT_TRUE(http.SetURL(String("www.x.com/a b"), 0));
    EXPECT_EQ(Std(http.GetURL()), "http://www.x.com/a%20b");
    EXPECT_EQ(http.GetParseMode(), 0);
    INetURLObject none;
    none.SetDefaultProtocol(INET_PROT_NOT_VALID);
    EXPECT_FALSE(none.SetURL(String("x"), 0));
    // Mode 0 with the file default: encoded with the path mask before parsing, not again after.
    INetURLObject file;
    file.SetDefaultProtocol(INET_PROT_FILE);
    EXPECT_TRUE(file.SetURL(String("c:\\no such\\f#1.txt"), 0));
    EXPECT_EQ(Std(file.GetURL()), "file:///c|/no%20such/f%231.txt");
    EXPECT_TRUE(file.GetFlags() & INET_FLAG_PREENCODED);
}

TEST(INetURLObject, EscapeMasksKeepTheirCharacters)
{
    struct Case
    {
        const char* in;
        const char* mask1;
        const char* mask2;
        const char* mask4;
    } cases[] = {
        {"aZ09&*+,-./=_~", "aZ09&*+,-./=_~", "aZ09&*+,-./=_~", "aZ09&*+,-./=_~"},
        {":\\", "%3A%5C", ":\\", ":\\"},
        {"|", "%7C", "|", "%7C"},
        {"#@", "%23%40", "%23%40", "#@"},
        {" !\"$%'();<>?[]^`{}", "%20%21%22%24%25%27%28%29%3B%3C%3E%3F%5B%5D%5E%60%7B%7D",
         "%20%21%22%24%25%27%28%29%3B%3C%3E%3F%5B%5D%5E%60%7B%7D",
         "%20%21%22%24%25%27%28%29%3B%3C%3E%3F%5B%5D%5E%60%7B%7D"},
        {"\x01\x1F\x7F\x80\xE4\xFF", "%01%1F%7F%80%E4%FF", "%01%1F%7F%80%E4%FF", "%01%1F%7F%80%E4%FF"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.in);
        const std::pair<_EncodingMask, const char*> masks[] = {
            {INET_ENCODE_HTTP, c.mask1}, {INET_ENCODE_PATH, c.mask2}, {INET_ENCODE_URL, c.mask4}};
        for (const auto& [mask, expected] : masks)
        {
            String s(c.in);
            INetURLObject::_EscapeStr(s, mask);
            EXPECT_EQ(Std(s), expected) << "mask " << mask;
            INetURLObject::_UnEscapeStr(s);
            EXPECT_EQ(Std(s), c.in);
        }
    }
}

TEST(INetURLObject, DecodingTurnsOnlyCompleteHexPairsIntoBytes)
{
    const std::pair<const char*, std::string> cases[] = {
        {"%41%42c", "ABc"},   {"%e4%C4", "\xE4\xC4"}, {"50%", "50%"},   {"a%4", "a%4"},
        {"%zz%4g", "%zz%4g"}, {"%%41", "%A"},         {"%2541", "%41"}, {"%00x", std::string("\0x", 2)},
    };
    for (const auto& [in, out] : cases)
    {
        String s(in);
        INetURLObject::_UnEscapeStr(s);
        EXPECT_EQ(Std(s), out) << in;
    }
    EXPECT_EQ(INetURLObject::_FromHex('0'), 0);
    EXPECT_EQ(INetURLObject::_FromHex('9'), 9);
    EXPECT_EQ(INetURLObject::_FromHex('A'), 10);
    EXPECT_EQ(INetURLObject::_FromHex('f'), 15);
    // A path with a stray "%" keeps it through parsing and decoding.
    const INetURLObject url(String("http://h/100%/a%zz"), 1);
    EXPECT_EQ(Std(url.GetURL()), "http://h/100%25/a%25zz");
    EXPECT_EQ(Std(url.GetURLPathUnEsc()), "/100%/a%zz");
}

TEST(INetURLObject, PathHelpersCorrectAndSimplify)
{
    String corrected("  c:\\dir\\x  ");
    INetURLObject::_PathCorrection(corrected);
    EXPECT_EQ(Std(corrected), "c:/dir/x");
    const std::pair<const char*, const char*> cases[] = {
        {"./a/./b/././c", "a/b/c"}, {"a/b", "a/b"}, {"../a", "../a"}, {"/./", "/"}};
    for (const auto& [in, out] : cases)
    {
        String s(in);
        INetURLObject::_PathSimpleOptimize(s);
        EXPECT_EQ(Std(s), out) << in;
    }
}

TEST(INetURLObject, DecodedPartsAndTextForms)
{
    const INetURLObject url(String("ftp://my user:se cret@h/a b/c.txt?x y#m k"), 1);
    EXPECT_EQ(Std(url.GetUser()), "my user");
    EXPECT_EQ(Std(url.GetPass()), "se cret");
    EXPECT_EQ(Std(url.GetURLPathUnEsc()), "/a b/c.txt");
    EXPECT_EQ(Std(url.GetMarkUnEsc()), "m k");
    EXPECT_EQ(Std(url.GetURLUnEncoded()), "ftp://my user:se cret@h/a b/c.txt?x y#m k");
    EXPECT_EQ(Std(url.GetURLNoMark()), "ftp://my%20user:se%20cret@h/a%20b/c.txt?x%20y");
    EXPECT_EQ(Std(url.GetURLNoPass()), "ftp://h/a b/c.txt?x y#m k");
    EXPECT_EQ(Std(url.GetTarget()), "/a%20b/c.txt?x%20y");
    const INetURLObject plain(String("http://h/x"), 1);
    EXPECT_EQ(Std(plain.GetURLNoMark()), "http://h/x");
    EXPECT_EQ(Std(plain.GetURLNoPass()), "http://h/x");
    EXPECT_EQ(Std(plain.GetTarget()), "/x");
    // Without a user name, and with at signs in the path: only the user information goes.
    EXPECT_EQ(Std(INetURLObject(String("ftp://:pw@h/x"), 1).GetURLNoPass()), "ftp://h/x");
    EXPECT_EQ(Std(INetURLObject(String("http://u:p@h/a@b"), 1).GetURLNoPass()), "http://h/a@b");
}

TEST(INetURLObject, PartSettersRebuildTheText)
{
    INetURLObject url(String("http://h/a/b.html"), 1);
    EXPECT_FALSE(url.SetHost(String("www.x.org")));
    EXPECT_FALSE(url.SetPort(8080));
    EXPECT_FALSE(url.SetURLPath(String("/dir/new file.html")));
    EXPECT_FALSE(url.SetParam(String("q=1")));
    EXPECT_FALSE(url.SetMark(String("part 2")));
    EXPECT_EQ(Std(url.GetURL()), "http://www.x.org:8080/dir/new%20file.html?q=1#part%202");
    EXPECT_FALSE(url.SetParam(String()));
    EXPECT_FALSE(url.SetPort(0));
    EXPECT_EQ(Std(url.GetURL()), "http://www.x.org/dir/new%20file.html#part%202");

    INetURLObject ftp(String("ftp://h/pub/"), 1);
    EXPECT_FALSE(ftp.SetUser(String("anon")));
    EXPECT_EQ(Std(ftp.GetURL()), "ftp://anon@h/pub/");
    EXPECT_FALSE(ftp.SetPass(String("me@x")));
    EXPECT_EQ(Std(ftp.GetURL()), "ftp://anon:me%40x@h/pub/");
    EXPECT_EQ(Std(ftp.GetPass()), "me@x");
    EXPECT_FALSE(ftp.SetUserAndPass(String("u"), String("p")));
    EXPECT_EQ(Std(ftp.GetURL()), "ftp://u:p@h/pub/");

    INetURLObject invalid;
    EXPECT_TRUE(invalid.SetHost(String("h")));
    EXPECT_TRUE(invalid.SetURLPath(String("/x")));
    EXPECT_EQ(invalid.GetProtocol(), INET_PROT_NOT_VALID);
}

TEST(INetURLObject, RealmFlagFollowsTheRealm)
{
    INetURLObject url(String("http://h/"), 1);
    url.SetRealm(String("Private"));
    EXPECT_TRUE(url.GetFlags() & INET_FLAG_REALM);
    EXPECT_EQ(Std(url.GetRealm()), "Private");
    url.SetRealm(String());
    EXPECT_FALSE(url.GetFlags() & INET_FLAG_REALM);
    INetURLObject fresh;
    fresh.SetRealm(String());
    EXPECT_FALSE(fresh.GetFlags() & INET_FLAG_REALM);
}

TEST(INetURLObject, Equality)
{
    const auto eq = [](const char* a, const char* b)
    {
        const INetURLObject x(String(a), 1);
        const INetURLObject y(String(b), 1);
        EXPECT_EQ(x == y, !(x != y));
        return x == y;
    };
    EXPECT_TRUE(eq("http://h/a", "http://h/a"));
    EXPECT_FALSE(eq("http://h/a", "https://h/a"));
    EXPECT_FALSE(eq("http://h/a", "ftp://h/a"));
    EXPECT_TRUE(eq("http://HOST/A", "http://host/a"));
    EXPECT_TRUE(eq("http://h/a#x", "http://h/a#y"));
    EXPECT_FALSE(eq("http://h/a?", "http://h/a"));
    EXPECT_FALSE(eq("http://h/a?x", "http://h/a?X"));
    EXPECT_FALSE(eq("http://h:1/a", "http://h/a"));
    EXPECT_FALSE(eq("ftp://u@h/", "ftp://v@h/"));
    // User and password are compared decoded on both sides, so a stored "%25" matches itself.
    EXPECT_TRUE(eq("ftp://a%25b:p%25w@h/", "ftp://a%25b:p%25w@h/"));
    EXPECT_TRUE(eq("ftp://a b@h/", "ftp://a%20b@h/"));
}

TEST(INetURLObject, StreamsTextAndParseMode)
{
    LuMemoryStream stream(64, 64);
    INetURLObject out(String("www.x.com/a b"), 0);
    stream << out;
    stream.Seek(0);
    INetURLObject in;
    stream >> in;
    EXPECT_EQ(stream.GetError(), 0u);
    EXPECT_EQ(Std(in.GetURL()), "http://www.x.com/a%20b");
    EXPECT_EQ(in.GetParseMode(), 0);
    EXPECT_TRUE(in == out);
}

TEST(INetURLObject, SmartURLsCompleteTheScheme)
{
    Drives drives;
    const std::pair<const char*, const char*> cases[] = {
        {"http://x/", "http://x/"},
        {"www.sun.com", "http://www.sun.com/"},
        {"a.b.c/x", "http://a.b.c/x"},
        {"host", "http://host/"},
        {"user@host.com", "mailto:user@host.com"},
        {"ftp.x.com/pub", "ftp://ftp.x.com/pub"},
        {"c:\\dir\\f.txt", "file:///c|/dir/f.txt"},
        {"\\\\server\\share\\x", "file:////server/share/x"},
        {"www.a.com\\x", "http://www.a.com%5Cx/"},
        // An existing local file is a file URL, made absolute.
        {"readme.txt", "file:///C|/docs/readme.txt"},
        {"img", "file:///C|/docs/img"},
    };
    for (const auto& [in, out] : cases)
    {
        INetURLObject url;
        EXPECT_TRUE(url.SetSmartURL(String(in))) << in;
        EXPECT_EQ(Std(url.GetURL()), out) << in;
    }
    EXPECT_EQ(Std(INetURLObject(String("file:////server/share/x"), 1).PathToFileName()),
              "\\\\server\\share\\x");
}

TEST(INetURLObject, ResolvesRelativeReferences)
{
    fsystest::Root root; // drive paths look for local files
    const INetURLObject base(String("http://h/a/b"), 1);
    const std::pair<const char*, const char*> cases[] = {
        {"c", "http://h/a/c"},
        {"../c", "http://h/c"},
        {"../../../../c", "http://h/c"},
        {"/x/y", "http://h/x/y"},
        {"./d/./e/../f", "http://h/a/d/f"},
        {"d/", "http://h/a/d/"},
        {"..", "http://h/"},
        {"#m", "http://h/a/b#m"},
        {"c?q=../1#m", "http://h/a/c?q=../1#m"},
        {"//other/z", "http://other/z"},
        {"http:c", "http://h/a/c"},
        {"  \"c d\"  ", "http://h/a/c%20d"},
        {"ftp://f/x", "ftp://f/x"},
        {"ftp://f", "ftp://f/"},
        {"c:\\x\\y.txt", "file:///c|/x/y.txt"},
    };
    for (const auto& [rel, abs] : cases)
    {
        INetURLObject out;
        EXPECT_TRUE(base.GetNewAbsURL(String(rel), &out)) << rel;
        EXPECT_EQ(Std(out.GetURL()), abs) << rel;
    }
    INetURLObject out;
    EXPECT_TRUE(INetURLObject(String("ftp://u:p w@h:21/pub/dir/"), 1).GetNewAbsURL(String("f.zip"), &out));
    EXPECT_EQ(Std(out.GetURL()), "ftp://u:p%20w@h:21/pub/dir/f.zip");
    const INetURLObject fileBase(String("file:///c:/docs/a.htm"), 1);
    EXPECT_TRUE(fileBase.GetNewAbsURL(String("img/b.gif"), &out));
    EXPECT_EQ(Std(out.GetURL()), "file:///c|/docs/img/b.gif");
    EXPECT_TRUE(fileBase.GetNewAbsURL(String("../../../x"), &out));
    EXPECT_EQ(Std(out.GetURL()), "file:///c|/x");
    EXPECT_TRUE(INetURLObject(String("news://s/g.x"), 1).GetNewAbsURL(String("g.y"), &out));
    EXPECT_EQ(Std(out.GetURL()), "news://s/g.y");
    EXPECT_FALSE(INetURLObject().GetNewAbsURL(String("c"), &out));
}

TEST(INetURLObject, WritesReferencesRelativeToABase)
{
    struct Case
    {
        const char* base;
        const char* abs;
        const char* rel;
    } cases[] = {
        {"http://h/a/b.html", "http://h/a/c.html", "c.html"},
        {"http://h/a/b.html", "http://h/a/b.html#m", "b.html#m"},
        {"http://h/a/b.html", "http://h/x/y.html", "../x/y.html"},
        {"http://h/a/b/c.html", "http://h/a/x?q", "../x?q"},
        {"http://h/a/b", "http://h/a/bc", "bc"},
        {"http://h/a/", "http://H/A/sub/x", "sub/x"},
        {"http://h/a/", "http://h/a/", "http://h/a/"},
        {"http://h/a/", "http://g/a/x", "http://g/a/x"},
        {"http://h/a/", "ftp://h/a/x", "ftp://h/a/x"},
        {"http://h/a/", "", ""},
        {"file:///c:/docs/a.htm", "file:///c:/docs/img/b.gif", "img/b.gif"},
        {"file:///c:/docs/a.htm", "file:///d:/docs/b.gif", "file:///d|/docs/b.gif"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Std(INetURLObject::GetRelURL(String(c.base), String(c.abs))), c.rel)
            << c.base << " " << c.abs;

    SettingsGuard guard;
    INetURLObject::SetToLower(TRUE);
    EXPECT_TRUE(INetURLObject::IsToLower());
    EXPECT_EQ(Std(INetURLObject::GetRelURL(String("http://h/A/"), String("http://h/a/X.html"))), "x.html");
}

TEST(INetURLObject, ConvertsBetweenRelativeAndAbsoluteAgainstTheBaseURL)
{
    SettingsGuard guard;
    EXPECT_EQ(Std(INetURLObject::AbsToRel(String("http://h/a/x"))), "http://h/a/x") << "no base yet";
    INetURLObject::SetBaseURL(String("http://h/dir/page.html"));
    EXPECT_EQ(Std(INetURLObject::GetBaseURL()), "http://h/dir/page.html");
    EXPECT_EQ(Std(INetURLObject::RelToAbs(String("a b.html#m"))), "http://h/dir/a b.html#m");
    EXPECT_EQ(Std(INetURLObject::RelToAbs(String("a b.html#m"), TRUE)), "http://h/dir/a b.html");
    EXPECT_EQ(Std(INetURLObject::RelToAbs(String("#m"))), "#m");
    EXPECT_EQ(Std(INetURLObject::RelToAbs(String())), "");
    EXPECT_EQ(Std(INetURLObject::AbsToRel(String("http://h/dir/sub/a b.html"))), "sub/a b.html");
    EXPECT_EQ(Std(INetURLObject::AbsToRel(String("#x"))), "#x");
    for (const char* abs : {"http://h/dir/x.html", "http://h/other/y/z.html", "http://h/dir/q?a=1"})
        EXPECT_EQ(Std(INetURLObject::RelToAbs(INetURLObject::AbsToRel(String(abs)))), abs);
    INetURLObject::SetBaseURL(String());
    EXPECT_EQ(Std(INetURLObject::RelToAbs(String("a%20b"))), "a b") << "no base: the decoded text";
}

namespace
{
struct Checker
{
    LONG Check(String* text)
    {
        seen = Std(*text);
        return accept;
    }
    std::string seen;
    LONG accept = 0;
};
} // namespace

TEST(INetURLObject, SmartRelToAbsTriesFilesTheHandlerThenSmartCompletion)
{
    Drives drives;
    SettingsGuard guard;
    // An existing absolute local path.
    EXPECT_EQ(Std(INetURLObject::SmartRelToAbs(String("c:\\docs\\readme.txt"))),
              "file:///C|/docs/readme.txt");
    // Relative to a file base URL, when the file exists.
    INetURLObject::SetBaseURL(String("file:///c:/docs/index.htm"));
    EXPECT_EQ(Std(INetURLObject::SmartRelToAbs(String("img/b.gif#m"))), "file:///c|/docs/img/b.gif#m");
    EXPECT_EQ(Std(INetURLObject::SmartRelToAbs(String("img/b.gif#m"), TRUE, TRUE)),
              "file:///c|/docs/img/b.gif");
    // The check handler decides for a resolved URL that is no local file.
    INetURLObject::SetBaseURL(String("http://h/dir/"));
    Checker checker;
    INetURLObject::SetCheckURLHdl(Link::Create<&Checker::Check>(&checker));
    checker.accept = 1;
    EXPECT_EQ(Std(INetURLObject::SmartRelToAbs(String("www.page.html"))), "http://h/dir/www.page.html");
    EXPECT_EQ(checker.seen, "http://h/dir/www.page.html");
    checker.accept = 0;
    EXPECT_EQ(Std(INetURLObject::SmartRelToAbs(String("www.page.html"))), "http://www.page.html/");
    checker.seen.clear();
    EXPECT_EQ(Std(INetURLObject::SmartRelToAbs(String("www.page.html"), FALSE)), "http://www.page.html/");
    EXPECT_EQ(checker.seen, "") << "not asked without useCheck";
    EXPECT_EQ(Std(INetURLObject::SmartRelToAbs(String("#top"))), "#top");
}

TEST(INetURLObject, LastNameOperations)
{
    const INetURLObject url(String("http://h/a/b.tar.gz?x#m"), 1);
    EXPECT_EQ(Std(url.GetLastName()), "b.tar.gz");
    EXPECT_EQ(Std(url.GetFileExtension()), "tar.gz");
    EXPECT_EQ(Std(url.GetPartBeforeLastName()), "http://h/a/?x#m");
    const INetURLObject root(String("http://h/"), 1);
    EXPECT_EQ(Std(root.GetLastName()), "");
    EXPECT_EQ(Std(root.GetFileExtension()), "");
    EXPECT_EQ(Std(root.GetPartBeforeLastName()), "");
    EXPECT_EQ(Std(INetURLObject(String("http://h/a/"), 1).GetLastName()), "");
    EXPECT_EQ(Std(INetURLObject(String("http://h/noext"), 1).GetFileExtension()), "");
    EXPECT_EQ(Std(INetURLObject(String("ftp://h/~user"), 1).GetLastName()), "~user");

    INetURLObject cut(String("http://h/a/b/c.html?p=/q#m"), 1);
    EXPECT_TRUE(cut.CutLastName());
    EXPECT_EQ(Std(cut.GetURL()), "http://h/a/b/");
    EXPECT_TRUE(cut.CutLastName());
    EXPECT_EQ(Std(cut.GetURL()), "http://h/a/b/") << "a trailing \"/\" has no name behind it";
    EXPECT_FALSE(INetURLObject(String("http://h/"), 1).CutLastName());
}

TEST(INetURLObject, PathObjectOperations)
{
    const INetURLObject url(String("http://h/dir/sub/page.html"), 1);
    EXPECT_EQ(Std(url.GetName()), "page.html");
    EXPECT_EQ(Std(url.GetExtension()), "html");
    EXPECT_EQ(Std(url.GetBase()), "page");
    EXPECT_EQ(Std(url.GetPath()), "\\dir\\sub");
    EXPECT_EQ(Std(url.GetFull()), "\\dir\\sub\\page.html");

    INetURLObject edit(String("http://h/dir/page.html#m"), 1);
    edit.SetExtension(String("htm"));
    EXPECT_EQ(Std(edit.GetURL()), "http://h/dir/page.htm#m");
    edit.SetBase(String("my index"));
    EXPECT_EQ(Std(edit.GetURL()), "http://h/dir/my%20index.htm#m");
    edit.SetName(String("x.txt"));
    EXPECT_EQ(Std(edit.GetURL()), "http://h/dir/x.txt#m");
    EXPECT_EQ(Std(edit.CutExtension()), ".txt");
    EXPECT_EQ(Std(edit.GetURL()), "http://h/dir/x#m");
    EXPECT_EQ(Std(edit.CutName()), "x");
    EXPECT_EQ(Std(edit.GetURL()), "http://h/dir#m");

    INetURLObject file(String("file:///c:/docs/a.htm"), 1);
    file.SetExtension(String("txt"));
    EXPECT_EQ(Std(file.GetURL()), "file:///c|/docs/a.txt");
}

TEST(INetURLObject, FileURLsToPathsAndBackOnTheDrives)
{
    Drives drives;
    const std::pair<const char*, const char*> paths[] = {
        {"c:\\My Dir\\a.txt", "file:///C|/My%20Dir/a.txt"},
        {"d:\\dir", "file:///D|/dir/"},
        {"readme.txt", "file:///C|/docs/readme.txt"},
        {"c:\\none\\x y", "file:///c|/none/x%20y"},
    };
    for (const auto& [path, url] : paths)
    {
        SCOPED_TRACE(path);
        INetURLObject obj;
        obj.SetDefaultProtocol(INET_PROT_FILE);
        EXPECT_TRUE(obj.SetURL(String(path), 0));
        EXPECT_EQ(Std(obj.GetURL()), url);
        const DirEntry back(obj.GetURL());
        EXPECT_EQ(back.GetError(), 0u);
        EXPECT_EQ(DirEntry(obj.PathToFileName()), back);
        EXPECT_EQ(back,
                  [&]
                  {
                      DirEntry e{String(path)};
                      e.ToAbs();
                      return e;
                  }());
    }
    const DirEntry entry(String("file:///c:/My%20Dir/a.txt"));
    EXPECT_EQ(Std(entry.GetFull()), "C:\\My Dir\\a.txt");
    EXPECT_TRUE(entry.Exists());
    EXPECT_EQ(Std(INetURLObject(String("file:///c|/x/y"), 1).PathToFileName()), "c:\\x\\y");
    EXPECT_EQ(Std(INetURLObject(String("file:///ab:/x"), 1).PathToFileName()), "ab:\\x");
    EXPECT_EQ(Std(INetURLObject(String("file:///usr/x"), 1).PathToFileName()), "\\usr\\x");
}

TEST(INetURLObject, PathObjectReadsFileURLs)
{
    Drives drives;
    const std::pair<const char*, const char*> cases[] = {
        {"file:///c:/My%20Dir/a.txt", "C:\\My Dir\\a.txt"},
        {"FILE:///c|/docs/readme.txt", "C:\\docs\\readme.txt"},
        {"file://c:\\docs\\img\\b.gif", "C:\\docs\\img\\b.gif"},
        {"file:///c:/mail@home/x.txt", "C:\\mail@home\\x.txt"},
        {"file:///c:/100%/a%zz", "C:\\100%\\a%zz"},
    };
    for (const auto& [url, path] : cases)
    {
        const DirEntry e{String(url)};
        EXPECT_EQ(e.GetError(), 0u) << url;
        EXPECT_EQ(Std(e.GetFull()), path) << url;
    }
    // A text that is no file URL is no path either, rather than the current directory.
    for (const char* text : {"file:", "file:c:/x", "file:http://h/x"})
    {
        const DirEntry e{String(text)};
        EXPECT_EQ(e.GetFlag(), FSYS_FLAG_INVALID) << text;
        EXPECT_EQ(e.GetError(), ERRCODE_INVALID_PATH) << text;
        EXPECT_EQ(Std(e.GetFull()), text);
    }
}
