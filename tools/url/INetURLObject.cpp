/*
 * Splits URL text into its parts and joins them again into one normalized text. SetURLText resets
 * the object to the decoded text, ParseURLText splits that into local values and stores them only
 * on success, and RebuildURLText escapes the parts and has ComposeURL join them. Setters such as
 * SetHost compose a full text with one part replaced and parse it anew, so text and parts stay in
 * step. Stored parts can be escaped, which is why several getters decode a copy. A failed parse
 * leaves an invalid protocol and empty parts.
 */
#include "tools/url/INetURLObject.h"

#include "tools/fs/DirEntry.h"
#include "tools/fs/FileStat.h"
#include "tools/stream/LuStream.h"
#include "tools/url/INetURLText.h"

using namespace inet;

namespace
{
// Indexed by the INetProtocol value, so the entries must stay in the order of that enum.
const char* const kPrefixes[] = {"",      "ftp://",   "http://", "file://",  "mailto:", "gopher://",
                                 "news:", "private:", "bugdoc:", "https://", "slot:",   "macro:"};
// Bounds the index into kPrefixes, both in GetScheme and for the default protocol in ParseURLText.
constexpr ULONG kProtocols = sizeof(kPrefixes) / sizeof(kPrefixes[0]);

struct SchemeMatch
{
    const char* prefix;
    INetProtocol protocol;
};
// Tried in this order; gopher matches on "gopher:/" only.
const SchemeMatch kSchemes[] = {
    {"http://", INET_PROT_HTTP},     {"https://", INET_PROT_HTTPS},  {"ftp://", INET_PROT_FTP},
    {"file://", INET_PROT_FILE},     {"mailto:", INET_PROT_MAILTO},  {"news:", INET_PROT_NEWS},
    {"private:", INET_PROT_PRIVATE}, {"gopher:/", INET_PROT_GOPHER}, {"bugdoc:", INET_PROT_BUGDOC},
    {"slot:", INET_PROT_SLOT},       {"macro:", INET_PROT_MACRO},
};

INetProtocol MatchScheme(const std::string& t)
{
    for (const SchemeMatch& s : kSchemes)
        if (StartsNoCase(t, s.prefix))
            return s.protocol;
    return INET_PROT_NOT_VALID;
}

// For these protocols the parser takes everything behind the first colon as the path, with any
// "?", "#" or "@" in it, and fills no host, port, mark or parameter.
bool IsOpaque(INetProtocol p)
{
    return p == INET_PROT_MAILTO || p == INET_PROT_PRIVATE || p == INET_PROT_BUGDOC || p == INET_PROT_SLOT ||
           p == INET_PROT_MACRO;
}

// Decides whether a byte may stand unescaped under the given mask. "%" is not kept under any mask,
// so text must be escaped only once: a second pass would turn "%20" into "%2520".
bool Kept(unsigned char c, USHORT mask)
{
    if (c < 0x20 || c >= 0x7F)
        return false;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c)
    {
    case '&':
    case '*':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case '=':
    case '_':
    case '~':
        return true;
    case ':':
    case '\\':
        return (mask & (INET_ENCODE_PATH | INET_ENCODE_URL)) != 0;
    case '|':
        return (mask & INET_ENCODE_PATH) != 0;
    case '#':
    case '@':
        return (mask & INET_ENCODE_URL) != 0;
    default:
        return false;
    }
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Works on a copy, so callers can pass a member and assign the result back to it.
std::string Escaped(const String& s, USHORT mask)
{
    String t = s;
    INetURLObject::_EscapeStr(t, static_cast<_EncodingMask>(mask));
    return Std(t);
}

// Digits from the start, wrapping in 16 bits like the String conversions.
USHORT PortNumber(const std::string& s)
{
    USHORT n = 0;
    for (char c : s)
    {
        if (c < '0' || c > '9')
            break;
        n = static_cast<USHORT>(n * 10 + (c - '0'));
    }
    return n;
}

// A local file or directory named by text: its full absolute path, directories with "/" behind.
bool LocalToAbs(std::string& text)
{
    DirEntry entry(Str(text));
    if (entry.GetError() || !entry.Exists())
        return false;
    // The kind is asked for before ToAbs changes the entry.
    const bool dir = FileStat(entry).IsKind(FSYS_KIND_DIR);
    entry.ToAbs();
    text = Std(entry.GetFull(FSYS_STYLE_HOST, FALSE, FSYS_MAXFULL));
    const std::string delim = Std(DirEntry::GetAccessDelimiter());
    // The "/" is added only if the path does not already end in the system's delimiter. Other
    // delimiters stay as they are here, because _PathCorrection converts them once the text is
    // parsed as a file URL.
    if (dir && (text.empty() || text.compare(text.size() - delim.size(), delim.size(), delim) != 0))
        text += '/';
    return true;
}
} // namespace

INetURLObject::INetURLObject() = default;

INetURLObject::INetURLObject(const String& text, unsigned char mode)
{
    SetURLText(text, mode);
}

INetURLObject::~INetURLObject() = default;

String INetURLObject::GetScheme(INetProtocol protocol)
{
    // A value outside the table gives an empty text instead of reading past its end.
    return protocol < kProtocols ? String(kPrefixes[protocol]) : String();
}

BOOL INetURLObject::SetURL(const String& text, unsigned char mode)
{
    return SetURLText(text, mode);
}

// Replaces each byte that Kept refuses by "%" and two uppercase hex digits, high half first: 0xE4
// becomes "%E4". The byte is taken as unsigned so that the shift gives an index from 0 to 15.
void INetURLObject::_EscapeStr(String& text, _EncodingMask mask)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.Len());
    for (USHORT i = 0; i < text.Len(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (Kept(c, mask))
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    text = Str(out);
}

// The caller must pass a hex digit, as _UnEscapeStr makes sure with IsHex. The last line serves
// "a" to "f": "a" is 97, and 97 - 87 is 10.
BYTE INetURLObject::_FromHex(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<BYTE>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<BYTE>(c - 'A' + 10);
    return static_cast<BYTE>(c - 87);
}

// Decodes in a single pass and does not look at its own output again, so "%2541" becomes "%41" and
// not "A".
void INetURLObject::_UnEscapeStr(String& text)
{
    const std::string in = Std(text);
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        // Only a complete pair of hex digits is an escape; any other "%" is text.
        if (in[i] == '%' && i + 2 < in.size() && IsHex(in[i + 1]) && IsHex(in[i + 2]))
        {
            out += static_cast<char>(_FromHex(in[i + 1]) * 16 + _FromHex(in[i + 2]));
            i += 2;
        }
        else
            out += in[i];
    }
    text = Str(out);
}

// Turns the system's path delimiters into "/" and trims spaces at both ends; spaces inside stay.
void INetURLObject::_PathCorrection(String& text)
{
    std::string t = Std(text);
    const std::string delim = Std(DirEntry::GetAccessDelimiter());
    if (delim != "/")
        for (size_t at = t.find(delim); at != std::string::npos; at = t.find(delim, at + 1))
            t.replace(at, delim.size(), "/");
    const size_t first = t.find_first_not_of(' ');
    // A text of spaces only has no first character to start from, and substr would throw for npos,
    // so that case gives an empty text. For "  a b " the positions are 2 and 4, which makes 3
    // characters.
    t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(' ') + 1 - first);
    text = Str(t);
}

void INetURLObject::_PathSimpleOptimize(String& text)
{
    std::string t = Std(text);
    if (t.compare(0, 2, "./") == 0)
        t.erase(0, 2);
    // The search goes on at the same position because removing "/." can bring up the next match
    // there: "a/././b" becomes "a/./b" and then "a/b".
    for (size_t at = t.find("/./"); at != std::string::npos; at = t.find("/./", at))
        t.erase(at, 2);
    text = Str(t);
}

// Decoding the text here is what lets RebuildURLText escape it again without doubling the escapes.
// The realm and its flag go too, so SetRealm has to follow any call that sets the URL or one of
// its parts through Recompose.
void INetURLObject::ResetURLText(const String& text)
{
    m_text = text;
    _UnEscapeStr(m_text);
    m_user = m_pass = m_realm = m_host = m_path = m_mark = m_param = String();
    m_port = 0;
    m_flags = 0;
    m_protocol = INET_PROT_NOT_VALID;
}

BOOL INetURLObject::SetURLText(const String& text, unsigned char mode)
{
    // The file lookup has to see the text as given, before ResetURLText decodes it. Text with
    // "://" in it is taken as a complete URL and not looked up.
    std::string t = Std(text);
    if (m_defaultProtocol == INET_PROT_FILE && t.find("://") == std::string::npos)
        LocalToAbs(t);
    ResetURLText(Str(t));
    if (!ParseURLText(mode))
        return FALSE;
    RebuildURLText();
    return TRUE;
}

// Works in stages: the loop settles the protocol, user information and host, and then path,
// parameter and mark are cut off in turn, with next naming the stage to enter and p the position
// reached. A nonzero mode demands a scheme in the text, while mode 0 may put the default one in
// front.
BOOL INetURLObject::ParseURLText(unsigned char mode)
{
    constexpr size_t npos = std::string::npos;
    m_flags &= ~INET_FLAG_PREENCODED;
    m_parseMode = mode;
    std::string t = Std(m_text);
    std::string user, pass, host, path, mark, param;
    USHORT port = 0;
    ULONG flags = 0;
    INetProtocol protocol = INET_PROT_NOT_VALID;
    bool inserted = false;
    // Together with inserted this lets each rewrite of the text happen once, so the loop cannot
    // run forever.
    bool retried = false;

    enum class Next
    {
        Done,
        Path,
        Param,
        Mark
    };
    Next next = Next::Done;
    size_t p = 0;
    // Runs again from the top only after the text itself was changed, by a default prefix or by
    // turning a file URL into an ftp one.
    for (;;)
    {
        protocol = MatchScheme(t);
        if (protocol == INET_PROT_NOT_VALID)
        {
            if (mode != 0 || inserted || m_defaultProtocol == INET_PROT_NOT_VALID ||
                m_defaultProtocol >= kProtocols)
                return FALSE;
            if (m_defaultProtocol == INET_PROT_FILE)
            {
                // A bare file name may hold "#", "?" or "%" as ordinary characters. Escaping them
                // before the prefix goes in front keeps the later stages from splitting there, and
                // the flag keeps RebuildURLText from turning "%23" into "%2523".
                t = Escaped(Str(t), INET_ENCODE_PATH);
                flags |= INET_FLAG_PREENCODED;
            }
            t.insert(0, kPrefixes[m_defaultProtocol]);
            inserted = true;
            continue;
        }
        if (protocol == INET_PROT_FILE)
        {
            String corrected = Str(t);
            _PathCorrection(corrected);
            t = Std(corrected);
        }
        const size_t slashes = t.find("//");
        p = slashes == npos ? 1 : slashes + 2;

        if (IsOpaque(protocol))
        {
            const size_t colon = t.find(':');
            if (colon == npos)
                return FALSE;
            path = t.substr(colon + 1);
            flags |= INET_FLAG_PATH;
            next = Next::Done;
            break;
        }
        if (protocol == INET_PROT_NEWS)
        {
            size_t i = t.find(':') + 1;
            while (i < t.size() && t[i] == '/')
                ++i;
            const size_t slash = t.find('/', i);
            if (slash != npos)
            {
                flags |= INET_FLAG_NEWSHOST;
                host = t.substr(i, slash - i);
                i = slash + 1;
            }
            path = t.substr(i);
            flags |= INET_FLAG_PATH;
            next = Next::Done;
            break;
        }

        // User information. File URLs carry none, so an "@" in a file name stays in the path;
        // in http URLs the user information ends before the first "/" behind the host.
        const size_t firstAt = protocol == INET_PROT_FILE ? npos : t.find('@', p);
        if (firstAt != npos)
        {
            size_t at = npos;
            if (protocol == INET_PROT_HTTP || protocol == INET_PROT_HTTPS)
            {
                const size_t slash = t.find('/', p);
                if (slash == npos || slash > firstAt)
                    at = slash == npos ? t.rfind('@') : t.rfind('@', slash);
            }
            else
                at = t.rfind('@');
            if (at != npos)
            {
                flags |= INET_FLAG_USERINFO;
                // Only a colon in front of the "@" parts user and password; one behind it belongs
                // to the port.
                const size_t colon = t.find(':', p);
                if (colon != npos && colon < at)
                {
                    user = t.substr(p, colon - p);
                    pass = t.substr(colon + 1, at - colon - 1);
                    if (user.empty())
                        flags |= INET_FLAG_NOUSER;
                    if (pass.empty())
                        flags |= INET_FLAG_NOPASS;
                }
                else
                {
                    user = t.substr(p, at - p);
                    if (user.empty())
                        flags |= INET_FLAG_NOUSER;
                    flags |= INET_FLAG_NOPASS;
                }
                p = at + 1;
            }
        }

        if (protocol == INET_PROT_FILE)
        {
            if (mode != 0 && (p >= t.size() || t[p] != '/'))
            {
                // "file://name.domain/..." names a host: that is an ftp URL.
                const size_t slash = t.find('/', p);
                const size_t dot = t.find('.', p);
                if (!retried && dot != npos && dot < slash)
                {
                    t.replace(0, 7, "ftp://");
                    retried = true;
                    continue;
                }
                t.insert(p, "/");
                ++p;
            }
            if (p < t.size() && t[p] == '/')
                ++p;
            const size_t slash = t.find('/', p);
            const size_t colon = t.find(':', p);
            if (colon != npos && colon < slash)
                t[colon] = '|';
            next = Next::Path;
            break;
        }

        size_t end = t.find('/', p);
        if (end == npos)
            end = t.find('#', p);
        if (end == npos)
            end = t.size();
        const size_t colon = t.find(':', p);
        // A colon beyond the end of the host belongs to the path and is no port.
        if (colon != npos && colon < end)
        {
            flags |= INET_FLAG_PORT;
            port = PortNumber(t.substr(colon + 1, end - colon - 1));
            host = t.substr(p, colon - p);
        }
        else
            host = t.substr(p, end - p);
        p = end;
        next = p >= t.size() ? Next::Done : Next::Path;
        break;
    }

    if (next == Next::Path)
    {
        size_t hash = t.find('#', p);
        const size_t query = t.find('?', p);
        size_t start = p;
        // p stands behind the slash for file URLs, so one step back makes the path "/home/x". With
        // a drive, as in "c|/x", the path starts at the letter and ComposeURL supplies the slash.
        if (protocol == INET_PROT_FILE && !(start + 1 < t.size() && t[start + 1] == '|') && start > 0)
            --start;
        size_t end = t.size();
        next = Next::Done;
        if (hash != npos || query != npos)
        {
            bool hashInPath = false;
            if (protocol == INET_PROT_FILE && hash != npos)
            {
                // Directory names may hold "#", so for files just the last one can start a mark,
                // and only with no "/" behind it: "/a#b/c" is all path, while "/a#b/c#m" has the
                // mark "m".
                hash = t.rfind('#');
                hashInPath = t.find('/', hash) != npos;
            }
            if (hashInPath)
            {
                if (query != npos)
                {
                    end = query;
                    next = Next::Param;
                }
            }
            else if (query != npos && (hash == npos || query < hash))
            {
                end = query;
                next = Next::Param;
            }
            else
            {
                end = hash;
                next = Next::Mark;
            }
        }
        path = t.substr(start, end - start);
        // The path "/~u" is stored as "~u"; ComposeURL puts the slash back for ftp.
        if (protocol == INET_PROT_FTP && path.compare(0, 2, "/~") == 0)
            path.erase(0, 1);
        if (!path.empty())
            flags |= INET_FLAG_PATH;
        // Steps over the "?", while a "#" is left for the mark stage to skip.
        p = next == Next::Param ? end + 1 : end;
    }
    if (next == Next::Param)
    {
        const size_t hash = t.find('#', p);
        const size_t end = hash == npos ? t.size() : hash;
        // Set even when nothing follows the "?", so that ComposeURL keeps the bare "?".
        flags |= INET_FLAG_PARAM;
        param = t.substr(p, end - p);
        p = end;
        next = hash == npos ? Next::Done : Next::Mark;
    }
    if (next == Next::Mark && p < t.size())
    {
        if (t[p] == '#')
            ++p;
        flags |= INET_FLAG_MARK;
        mark = t.substr(p);
    }

    // Nothing but the parse mode and a cleared flag has been stored until here, so a parse that
    // returned FALSE leaves the parts as ResetURLText emptied them.
    m_text = Str(t);
    m_protocol = protocol;
    m_flags = flags;
    m_user = Str(user);
    m_pass = Str(pass);
    m_host = Str(host);
    m_port = port;
    m_path = Str(path);
    m_mark = Str(mark);
    m_param = Str(param);
    return TRUE;
}

// Must run after a successful parse, while the parts are still unescaped. A path escaped
// beforehand as a whole is marked by INET_FLAG_PREENCODED and is left alone.
void INetURLObject::RebuildURLText()
{
    if (!(m_flags & INET_FLAG_PREENCODED))
    {
        const USHORT mask = m_protocol == INET_PROT_HTTP ? INET_ENCODE_HTTP : INET_ENCODE_PATH;
        if (m_protocol == INET_PROT_FTP && (m_flags & INET_FLAG_USERINFO))
        {
            m_user = Str(Escaped(m_user, mask));
            m_pass = Str(Escaped(m_pass, mask));
        }
        m_host = Str(Escaped(m_host, mask));
        if (m_protocol != INET_PROT_MAILTO)
            m_path = Str(Escaped(m_path, mask));
        if (m_flags & INET_FLAG_MARK)
            m_mark = Str(Escaped(m_mark, mask));
        if (m_flags & INET_FLAG_PARAM)
            m_param = Str(Escaped(m_param, mask));
    }
    if (!m_path.Len() && m_protocol != INET_PROT_FTP)
        m_path = "/";
    m_text = ComposeURL(m_protocol, m_flags, m_user, m_pass, m_host, m_port, m_path, m_mark, m_param);
}

String INetURLObject::ComposeURL(INetProtocol protocol, ULONG flags, const String& user, const String& pass,
                                 const String& host, USHORT port, const String& path, const String& mark,
                                 const String& param)
{
    const bool newsHost = protocol == INET_PROT_NEWS && (flags & INET_FLAG_NEWSHOST);
    const bool rooted = path.Len() && path[0] == '/';
    // The table holds "news:" without slashes, so the form with a host needs its own prefix.
    std::string s = newsHost ? "news://" : Std(GetScheme(protocol));
    if (protocol == INET_PROT_FILE && !rooted)
        s += '/';
    if (user.Len() || pass.Len())
    {
        s += Std(user);
        if (pass.Len())
            s += ':' + Std(pass);
        s += '@';
    }
    s += Std(host);
    if (port)
        s += ':' + std::to_string(port);
    // Without this slash a path such as "~u" or "group" would run into the host.
    if (!rooted && (protocol == INET_PROT_FTP || newsHost))
        s += '/';
    s += Std(path);
    if (param.Len() || (flags & INET_FLAG_PARAM))
        s += '?' + Std(param);
    if (mark.Len())
        s += '#' + Std(mark);
    return Str(s);
}

String INetURLObject::ComposeWith(const String& path, const String& mark, const String& param) const
{
    return ComposeURL(m_protocol, m_flags, m_user, m_pass, m_host, m_port, path, mark, param);
}

BOOL INetURLObject::SetFromParts(INetProtocol protocol, ULONG flags, const String& user, const String& pass,
                                 const String& host, USHORT port, const String& path, const String& mark,
                                 const String& param)
{
    // The references may be this object's own members. ComposeURL has built a new text from them
    // before SetURLText clears them.
    return SetURLText(ComposeURL(protocol, flags, user, pass, host, port, path, mark, param), 1);
}

BOOL INetURLObject::Recompose(const String& user, const String& pass, const String& host, USHORT port,
                              const String& path, const String& mark, const String& param)
{
    SetFromParts(m_protocol, m_flags, user, pass, host, port, path, mark, param);
    return m_protocol == INET_PROT_NOT_VALID;
}

BOOL INetURLObject::SetHost(const String& host)
{
    return Recompose(m_user, m_pass, host, m_port, m_path, m_mark, m_param);
}

BOOL INetURLObject::SetPort(unsigned short port)
{
    return Recompose(m_user, m_pass, m_host, port, m_path, m_mark, m_param);
}

BOOL INetURLObject::SetURLPath(const String& path)
{
    return Recompose(m_user, m_pass, m_host, m_port, path, m_mark, m_param);
}

BOOL INetURLObject::SetUser(const String& user)
{
    return Recompose(user, m_pass, m_host, m_port, m_path, m_mark, m_param);
}

BOOL INetURLObject::SetPass(const String& pass)
{
    return Recompose(m_user, pass, m_host, m_port, m_path, m_mark, m_param);
}

BOOL INetURLObject::SetUserAndPass(const String& user, const String& pass)
{
    return Recompose(user, pass, m_host, m_port, m_path, m_mark, m_param);
}

BOOL INetURLObject::SetMark(const String& mark)
{
    return Recompose(m_user, m_pass, m_host, m_port, m_path, mark, m_param);
}

BOOL INetURLObject::SetParam(const String& param)
{
    // The flag would keep a "?" that an empty parameter text is meant to remove.
    m_flags &= ~INET_FLAG_PARAM;
    return Recompose(m_user, m_pass, m_host, m_port, m_path, m_mark, param);
}

// The realm is not part of the URL text, so nothing is parsed again; the flag just follows whether
// the text is empty.
void INetURLObject::SetRealm(const String& realm)
{
    m_realm = realm;
    if (realm.Len())
        m_flags |= INET_FLAG_REALM;
    else
        m_flags &= ~INET_FLAG_REALM;
}

String INetURLObject::GetUser() const
{
    String s = m_user;
    _UnEscapeStr(s);
    return s;
}

String INetURLObject::GetPass() const
{
    String s = m_pass;
    _UnEscapeStr(s);
    return s;
}

String INetURLObject::GetURLPathUnEsc() const
{
    String s = m_path;
    _UnEscapeStr(s);
    return s;
}

String INetURLObject::GetMarkUnEsc() const
{
    String s = m_mark;
    _UnEscapeStr(s);
    return s;
}

String INetURLObject::GetURLUnEncoded() const
{
    String s = m_text;
    _UnEscapeStr(s);
    return s;
}

// Passing an empty mark is enough, since ComposeURL writes "#" only in front of a nonempty one.
String INetURLObject::GetURLNoMark() const
{
    if (!(m_flags & INET_FLAG_MARK) || m_protocol == INET_PROT_NOT_VALID)
        return m_text;
    return ComposeWith(m_path, String(), m_param);
}

String INetURLObject::GetURLNoPass() const
{
    // The text is the composition of the parts, so leaving the user information out of the
    // composition removes exactly that part, whatever "@" or ":" the rest of the text holds.
    String s = m_flags & INET_FLAG_USERINFO ? ComposeURL(m_protocol, m_flags, String(), String(), m_host,
                                                         m_port, m_path, m_mark, m_param)
                                            : m_text;
    _UnEscapeStr(s);
    return s;
}

// Gives path and parameter in their stored form, without decoding. An empty parameter whose flag
// is set still yields the "?".
String INetURLObject::GetTarget() const
{
    return m_flags & INET_FLAG_PARAM ? m_path + "?" + m_param : m_path;
}

String INetURLObject::PathToFileName() const
{
    std::string p = Decoded(Std(m_path));
    if (p.size() > 3 && p[0] == '/' && p[3] == '|')
        p.erase(0, 1);
    const char delim = DirEntry::GetAccessDelimiter()[0];
    ReplaceAll(p, '/', delim);
    ReplaceAll(p, '|', ':');
    return Str(p);
}

// User and password are compared decoded, so different escapes of the same name are equal. The
// host ignores case, and the path does so only where the file system does. Mark and realm do not
// count, but "x?" and "x" differ through the parameter flag.
bool INetURLObject::operator==(const INetURLObject& other) const
{
    if (m_protocol != other.m_protocol || !(GetUser() == other.GetUser()) || !(GetPass() == other.GetPass()))
        return false;
    if (m_host.ICompare(other.m_host) != 0 || m_port != other.m_port)
        return false;
    const bool pathsEqual =
        DirEntry::IsCaseSensitive() ? m_path == other.m_path : m_path.ICompare(other.m_path) == 0;
    if (!pathsEqual)
        return false;
    if ((m_flags & INET_FLAG_PARAM) != (other.m_flags & INET_FLAG_PARAM))
        return false;
    return m_param == other.m_param;
}

// Writes text and parse mode in the order in which operator>> reads them. The parts are not
// written because parsing the text restores them; the realm is not part of it.
LuStream& operator<<(LuStream& stream, INetURLObject& url)
{
    stream << url.m_text;
    stream << url.m_parseMode;
    return stream;
}

LuStream& operator>>(LuStream& stream, INetURLObject& url)
{
    String text;
    unsigned char mode = 1;
    stream >> text;
    stream >> mode;
    // The outcome of the parse is not passed on through the stream, so a caller has to look at the
    // url itself.
    url.SetURLText(text, mode);
    return stream;
}
