// The URL object's per-process settings, smart completion, relative references and the
// operations on the last name of the path.
#include "tools/fs/DirEntry.h"
#include "tools/memory/AppData.h"
#include "tools/url/INetURLObject.h"
#include "tools/url/INetURLText.h"

#include <new>
#include <vector>

using namespace inet;

namespace
{
// Statics and ImplFreeURLStatics reach the same record through this index, so both must keep using
// it.
constexpr USHORT kURLSlot = 30;

// The record behind the static setters and getters. Statics creates it on first use and
// ImplFreeURLStatics deletes it; in between it is owned by the slot.
struct URLStatics
{
    String baseURL;
    Link checkHdl;
    // When non-zero, GetRelURL lowers both paths before comparing them, so the relative reference
    // it returns is in lower case too.
    BYTE toLower = 0;
};

// Null only when the record cannot be allocated; the settings then read as empty.
URLStatics* Statics()
{
    // A failed allocation leaves null in the slot, so the next call simply tries again.
    void** slot = GetAppData(kURLSlot);
    if (!*slot)
        *slot = new (std::nothrow) URLStatics;
    return static_cast<URLStatics*>(*slot);
}

bool LocalExists(const std::string& text)
{
    // An empty text counts as not existing, without asking DirEntry about it.
    if (text.empty())
        return false;
    const DirEntry entry(Str(text));
    return !entry.GetError() && entry.Exists();
}

std::string Trimmed(const std::string& s)
{
    // Strips spaces but not tabs or line ends; a text of nothing but spaces becomes empty. For "
    // ab " first is 2 and the last kept index is 3, giving a length of 2.
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') + 1 - first);
}

bool IsDriveSegment(const std::string& s)
{
    // File URLs write a drive as "C|", with the bar in place of the colon.
    return s.size() == 2 && s[1] == '|';
}

// Joins dir (ending in "/" or empty) and rel, resolving "." and ".." segments; ".." never climbs
// above the top or, in a file URL, above its drive.
std::string JoinPath(const std::string& dir, const std::string& rel, bool file)
{
    // Example: dir "/a/b/" and rel "../c" join to "/a/b/../c". The ".." removes "b" from the
    // segment list, and the result is "/a/c".
    const std::string joined = dir + rel;
    const bool rooted = !joined.empty() && joined[0] == '/';
    std::vector<std::string> segments;
    bool trailing = false;
    size_t i = rooted ? 1 : 0;
    // The "<=" is needed: when the text ends in "/", one more round sees the empty segment after
    // it and sets trailing.
    while (i <= joined.size())
    {
        size_t end = joined.find('/', i);
        if (end == std::string::npos)
            end = joined.size();
        const std::string seg = joined.substr(i, end - i);
        const bool last = end >= joined.size();
        // A final "." or ".." names a directory just as a final "/" does, so "/a/b/.." becomes
        // "/a/" and not "/a".
        trailing = last && (seg.empty() || seg == "." || seg == "..");
        if (seg == "..")
        {
            // A ".." with nothing left to remove is dropped. In a file URL the drive stays as
            // well, so "/C|/.." gives "/C|/". Empty segments are skipped below, which folds "a//b"
            // into "a/b".
            if (!segments.empty() && !(file && segments.size() == 1 && IsDriveSegment(segments[0])))
                segments.pop_back();
        }
        else if (!seg.empty() && seg != ".")
            segments.push_back(seg);
        i = end + 1;
    }
    std::string out = rooted ? "/" : "";
    for (size_t n = 0; n < segments.size(); ++n)
    {
        if (n)
            out += '/';
        out += segments[n];
    }
    if (trailing && !segments.empty())
        out += '/';
    // An unrooted join that resolves to nothing still yields "/", so the caller never gets an
    // empty path.
    return out.empty() ? "/" : out;
}

// The common last step of RelToAbs and SmartRelToAbs: they hand out decoded text, not the encoded
// form kept in the object.
String Result(const INetURLObject& url, unsigned char dropMark)
{
    String s = dropMark ? url.GetURLNoMark() : url.GetURL();
    INetURLObject::_UnEscapeStr(s);
    return s;
}

// absoluteOnly refuses names whose existence would depend on the current directory. SmartRelToAbs
// sets it for the raw text and clears it for one already resolved against the base.
bool NamesExistingFile(const INetURLObject& url, bool absoluteOnly)
{
    if (url.GetProtocol() != INET_PROT_FILE)
        return false;
    const DirEntry entry(url.PathToFileName());
    return !entry.GetError() && (!absoluteOnly || entry.IsAbs()) && entry.Exists();
}
} // namespace

void ImplFreeURLStatics()
{
    void** slot = GetAppData(kURLSlot);
    // Deleting null is harmless, so this may run when no setting was ever touched. Clearing the
    // slot makes a later Statics call build a new record instead of using the freed one.
    delete static_cast<URLStatics*>(*slot);
    *slot = nullptr;
}

void INetURLObject::SetBaseURL(const String& base)
{
    if (URLStatics* s = Statics())
        s->baseURL = base;
}

String INetURLObject::GetBaseURL()
{
    URLStatics* s = Statics();
    return s ? s->baseURL : String();
}

void INetURLObject::SetCheckURLHdl(const Link& link)
{
    if (URLStatics* s = Statics())
        s->checkHdl = link;
}

Link INetURLObject::GetCheckURLHdl()
{
    URLStatics* s = Statics();
    return s ? s->checkHdl : Link();
}

void INetURLObject::SetToLower(unsigned char toLower)
{
    if (URLStatics* s = Statics())
        s->toLower = toLower;
}

BOOL INetURLObject::IsToLower()
{
    URLStatics* s = Statics();
    return s && s->toLower;
}

// Tries the text strictly first, with its own scheme. If that fails, it guesses a default protocol
// from the text's form and parses again in mode 0. The guess stays in m_defaultProtocol
// afterwards, even when the second parse fails too.
BOOL INetURLObject::SetSmartURL(const String& text)
{
    ResetURLText(text);
    if (!ParseURLText(1))
    {
        std::string t = Std(text);
        // The query is left out of the file check, so "a.htm?x" is looked up as "a.htm". Searching
        // from index 1 keeps a leading "?" from producing an empty head.
        const size_t query = t.size() > 1 ? t.find('?', 1) : std::string::npos;
        const std::string head = t.substr(0, query);
        // These can exist as directories on the host, which says nothing about the text being
        // meant as a file, so they skip the lookup.
        const bool special = head == "." || head == "/" || head == "//" || head == "\\";
        const std::string delim = Std(DirEntry::GetAccessDelimiter());
        if (!special && LocalExists(head))
        {
            m_defaultProtocol = INET_PROT_FILE;
            // A relative name must not be read as one below the root of the drive.
            if (head == t)
            {
                DirEntry entry(Str(t));
                entry.ToAbs();
                t = Std(entry.GetFull(FSYS_STYLE_HOST, FALSE, FSYS_MAXFULL));
            }
        }
        else if (StartsNoCase(t, "ftp"))
            m_defaultProtocol = INET_PROT_FTP;
        else
        {
            // A leading delimiter is skipped, so for "/usr/x" the search finds the one after
            // "usr".
            const size_t from = t.compare(0, delim.size(), delim) == 0 ? 1 : 0;
            const size_t at = t.find(delim, from);
            if (at == std::string::npos)
                m_defaultProtocol = t.find('@') != std::string::npos ? INET_PROT_MAILTO : INET_PROT_HTTP;
            else
            {
                size_t dots = 0;
                for (size_t i = 0; i < at; ++i)
                    dots += t[i] == '.';
                m_defaultProtocol = dots < 2 ? INET_PROT_FILE : INET_PROT_HTTP;
            }
        }
        ResetURLText(Str(t));
        if (!ParseURLText(0))
            return FALSE;
    }
    RebuildURLText();
    return TRUE;
}

// Handles the special spellings first, then tries rel as a complete URL, and resolves it against
// this object's path only if that fails. out must be another object than this one, because the
// trial parse writes to it before the base's parts are read.
BOOL INetURLObject::GetNewAbsURL(const String& relText, INetURLObject* out) const
{
    if (!out)
        return FALSE;
    std::string rel = Trimmed(Std(relText));
    // "http:page.htm" has a scheme but no host, so it is treated as the relative reference
    // "page.htm".
    if (StartsNoCase(rel, "http:") && rel.compare(5, 2, "//") != 0)
        rel.erase(0, 5);
    // A reference starting with two slashes names its own host and borrows just the scheme from
    // this base.
    if (rel.compare(0, 2, "//") == 0)
        rel.replace(0, 2, Std(GetScheme(m_protocol)));

    // A DOS path with a drive is absolute whatever the base is. The shortest match is four
    // characters, such as "C:\a". out keeps file as its default protocol afterwards.
    if (rel.size() >= 4 && rel[1] == ':' && (rel[2] == '\\' || rel[2] == '/'))
    {
        out->m_defaultProtocol = INET_PROT_FILE;
        return out->SetURLText(Str(rel), 0);
    }
    // Removes one matching pair of quotes. The size test keeps a single quote character from being
    // matched with itself.
    if (rel.size() >= 2 && (rel.front() == '"' || rel.front() == '\'') && rel.back() == rel.front())
        rel = rel.substr(1, rel.size() - 2);
    String optimized = Str(rel);
    _PathSimpleOptimize(optimized);
    rel = Std(optimized);

    // A bare mark points into the base document itself, so the base keeps its whole path and only
    // its mark is exchanged.
    if (!rel.empty() && rel[0] == '#')
        return out->SetURLText(GetURLNoMark() + Str(rel), 1);
    // Mode 1 demands a scheme, so success means rel was already absolute and the base is not
    // needed. Failure is the normal case for a relative reference.
    if (out->SetURLText(optimized, 1))
    {
        if (!(out->m_flags & INET_FLAG_PATH))
            out->SetURLPath("/");
        return out->m_protocol != INET_PROT_NOT_VALID;
    }

    std::string mark;
    // The mark must go before the query, since a "?" behind "#" belongs to the mark: "a?x#b?c"
    // splits into "a", "?x" and "b?c". The mark loses its "#", while the query keeps its "?"
    // because it is appended to the path again.
    const size_t hash = rel.find('#');
    if (hash != std::string::npos)
    {
        mark = rel.substr(hash + 1);
        rel.erase(hash);
    }
    // The query takes no part in resolving segments; it is parsed off again from the result.
    std::string query;
    const size_t q = rel.find('?');
    if (q != std::string::npos)
    {
        query = rel.substr(q);
        rel.erase(q);
    }
    std::string dir;
    if (rel.empty() || rel[0] != '/')
    {
        // The base's last name is replaced, not extended: "/a/b.htm" contributes "/a/".
        const std::string basePath = Std(m_path);
        const size_t slash = basePath.rfind('/');
        dir = slash == std::string::npos ? std::string() : basePath.substr(0, slash + 1);
        // For file, news and ftp an empty directory stays empty, so the joined path gets no
        // leading "/" there; other protocols are rooted.
        if (dir.empty() && m_protocol != INET_PROT_FILE && m_protocol != INET_PROT_NEWS &&
            m_protocol != INET_PROT_FTP)
            dir = "/";
    }
    const std::string path = JoinPath(dir, rel, m_protocol == INET_PROT_FILE) + query;
    return out->SetFromParts(m_protocol, m_flags & INET_FLAG_NEWSHOST, GetUser(), GetPass(), m_host, m_port,
                             Str(path), Str(mark), String());
}

// Returns the absolute text whenever no relative form is possible, so the result can be used as a
// reference either way. Both texts need their scheme, as they are parsed in mode 1.
String INetURLObject::GetRelURL(const String& baseText, const String& absText)
{
    if (!absText.Len())
        return absText;
    const INetURLObject base(baseText, 1);
    const INetURLObject abs(absText, 1);
    if (abs.m_protocol == INET_PROT_NOT_VALID)
        return absText;
    // Only a reference within the same scheme, server and account can be written relatively.
    if (base.m_protocol != abs.m_protocol || base.m_host.ICompare(abs.m_host) != 0 ||
        base.m_port != abs.m_port || !(base.GetUser() == abs.GetUser()) || !(base.GetPass() == abs.GetPass()))
        return abs.m_text;

    String basePathText = base.m_path;
    // The target's mark is appended so that it survives in the relative reference; the base's mark
    // plays no part.
    String absPathText = abs.GetTarget();
    if (abs.m_mark.Len())
        absPathText += "#" + abs.m_mark;
    _PathSimpleOptimize(basePathText);
    _PathSimpleOptimize(absPathText);
    std::string bp = Std(basePathText);
    std::string ap = Std(absPathText);
    if (IsToLower())
    {
        bp = LowerCopy(bp);
        ap = LowerCopy(ap);
    }
    // Case counts as it does in the host's file system, for paths of other protocols too.
    const bool exact = DirEntry::IsCaseSensitive();
    size_t i = 0;
    while (i < bp.size() && i < ap.size() && (exact ? bp[i] == ap[i] : Lower(bp[i]) == Lower(ap[i])))
        ++i;
    // Back to the start of the segment that differs.
    const size_t slash = i ? bp.rfind('/', i - 1) : std::string::npos;
    // For "/a/b/c.htm" and "/a/d/e.htm" the match ends at 3 and the last "/" before it is at 2, so
    // i is 3. The base's rest "b/c.htm" has one "/", giving "../d/e.htm".
    i = slash == std::string::npos ? 0 : slash + 1;
    // "C|/" takes three characters, so a smaller i means that not even the drive is shared.
    if (base.m_protocol == INET_PROT_FILE && i < 3 && bp.size() >= 2 && bp[1] == '|')
        return abs.m_text; // another drive
    std::string rel;
    for (size_t n = i; n < bp.size(); ++n)
        if (bp[n] == '/')
            rel += "../";
    rel += ap.substr(i);
    // Nothing is left when the target is the base's own directory, as with "/a/b" and "/a/"; the
    // absolute text stands in for the empty reference.
    return rel.empty() ? abs.m_text : Str(rel);
}

// Empty texts and bare marks come back untouched. If resolving fails, the caller gets its own text
// back, decoded.
String INetURLObject::RelToAbs(const String& rel, unsigned char dropMark)
{
    if (!rel.Len() || rel[0] == '#')
        return rel;
    const INetURLObject base(GetBaseURL(), 1);
    INetURLObject out;
    if (!base.GetNewAbsURL(rel, &out))
    {
        String s = rel;
        _UnEscapeStr(s);
        return s;
    }
    return Result(out, dropMark);
}

// Without a base URL the text is returned as it is, not decoded; otherwise the result is decoded.
String INetURLObject::AbsToRel(const String& abs)
{
    const String base = GetBaseURL();
    if (!base.Len() || (abs.Len() && abs[0] == '#'))
        return abs;
    String s = GetRelURL(base, abs);
    _UnEscapeStr(s);
    return s;
}

// Takes the first reading that holds: an existing absolute local file, an existing file below a
// file base, a URL the handler accepts, and finally the guess of SetSmartURL. That last result is
// returned even if SetSmartURL fails.
String INetURLObject::SmartRelToAbs(const String& rel, unsigned char useCheck, unsigned char dropMark)
{
    if (rel.Len() && rel[0] == '#')
        return rel;
    INetURLObject file;
    file.m_defaultProtocol = INET_PROT_FILE;
    if (file.SetURLText(rel, 0) && NamesExistingFile(file, true))
        return Result(file, dropMark);

    const INetURLObject base(GetBaseURL(), 1);
    if (base.m_protocol == INET_PROT_FILE)
    {
        INetURLObject out;
        if (base.GetNewAbsURL(rel, &out) && NamesExistingFile(out, false))
            return Result(out, dropMark);
    }
    const Link check = GetCheckURLHdl();
    if (useCheck && check.IsSet())
    {
        INetURLObject out;
        if (base.GetNewAbsURL(rel, &out))
        {
            // The handler gets a copy, so changes it makes to the text do not reach the returned
            // URL.
            String text = out.m_text;
            if (check.Call(&text))
                return Result(out, dropMark);
        }
    }
    INetURLObject smart;
    smart.SetSmartURL(rel);
    return Result(smart, dropMark);
}

// Index just behind the last "/": 3 for "/a/b", 0 for "b". For "/a/" it equals the length, meaning
// an empty last name. STRING_NOTFOUND marks an empty path or the bare root.
USHORT INetURLObject::LastNameStart() const
{
    if (!m_path.Len() || m_path == "/")
        return STRING_NOTFOUND;
    const USHORT len = m_path.Len();
    // Counting i down to 1 and reading at i - 1 keeps the unsigned index from wrapping below zero.
    for (USHORT i = len; i > 0; --i)
        if (m_path[static_cast<USHORT>(i - 1)] == '/')
            return i;
    return 0;
}

String INetURLObject::GetLastName() const
{
    const USHORT start = LastNameStart();
    return start == STRING_NOTFOUND ? String() : m_path.Copy(start);
}

// The extension starts after the first dot of the last name and ends before a query: "a.tar.gz?x"
// gives "tar.gz". Dots inside the query are not considered.
String INetURLObject::GetFileExtension() const
{
    if (!(m_flags & INET_FLAG_PATH))
        return String();
    const std::string name = Std(GetLastName());
    for (size_t i = 0; i < name.size() && name[i] != '?'; ++i)
        if (name[i] == '.')
        {
            const size_t query = name.find('?', i);
            return Str(name.substr(i + 1, query == std::string::npos ? std::string::npos : query - i - 1));
        }
    return String();
}

// Unlike CutLastName, this leaves the object alone and keeps mark and parameters in the returned
// text.
String INetURLObject::GetPartBeforeLastName() const
{
    const USHORT start = LastNameStart();
    if (start == STRING_NOTFOUND)
        return String();
    return ComposeWith(m_path.Copy(0, start), m_mark, m_param);
}

// Shortens "/a/b" to "/a/" and drops mark and parameters. A path already ending in "/" keeps its
// path. An empty or one-character path is refused with FALSE.
BOOL INetURLObject::CutLastName()
{
    if (m_path.Len() <= 1)
        return FALSE;
    const USHORT start = LastNameStart();
    const String dir = m_path.Copy(0, start == STRING_NOTFOUND ? 0 : start);
    // INET_FLAG_PARAM is cleared along with the empty parameter text because ComposeURL looks at
    // that flag.
    return SetURLText(ComposeURL(m_protocol, m_flags & ~INET_FLAG_PARAM, m_user, m_pass, m_host, m_port, dir,
                                 String(), String()),
                      m_parseMode);
}

// Each call builds a new object from the decoded path, so edits to it reach the URL only through
// SetPathFromEntry.
DirEntry INetURLObject::PathEntry() const
{
    std::string p = Decoded(Std(m_path));
    ReplaceAll(p, '/', DirEntry::GetAccessDelimiter()[0]);
    return DirEntry(Str(p), FSYS_STYLE_DOS);
}

// Writes an edited path back with "/" as delimiter and leaves account, host, port, mark and
// parameters as stored. The outcome of Recompose is not reported to the setters.
void INetURLObject::SetPathFromEntry(const DirEntry& entry)
{
    std::string p = Std(entry.GetFull(FSYS_STYLE_DOS, FALSE, FSYS_MAXFULL));
    ReplaceAll(p, DirEntry::GetAccessDelimiter(FSYS_STYLE_DOS)[0], '/');
    Recompose(m_user, m_pass, m_host, m_port, Str(p), m_mark, m_param);
}

void INetURLObject::SetExtension(const String& ext, char sep)
{
    DirEntry entry = PathEntry();
    entry.SetExtension(ext, sep);
    SetPathFromEntry(entry);
}

void INetURLObject::SetName(const String& name)
{
    DirEntry entry = PathEntry();
    entry.SetName(name, FSYS_STYLE_DOS);
    SetPathFromEntry(entry);
}

void INetURLObject::SetBase(const String& base, char sep)
{
    DirEntry entry = PathEntry();
    entry.SetBase(base, sep);
    SetPathFromEntry(entry);
}

// Changes the URL and returns what was removed, whereas GetExtension just reads.
String INetURLObject::CutExtension(char sep)
{
    DirEntry entry = PathEntry();
    const String ext = entry.CutExtension(sep);
    SetPathFromEntry(entry);
    return ext;
}

String INetURLObject::CutName()
{
    DirEntry entry = PathEntry();
    const String name = entry.CutName(FSYS_STYLE_DOS);
    SetPathFromEntry(entry);
    return name;
}

String INetURLObject::GetExtension(char sep) const
{
    return PathEntry().GetExtension(sep);
}

String INetURLObject::GetName() const
{
    return PathEntry().GetName(FSYS_STYLE_DOS);
}

String INetURLObject::GetBase(char sep) const
{
    return PathEntry().GetBase(sep);
}

String INetURLObject::GetPath() const
{
    return PathEntry().GetPath().GetFull(FSYS_STYLE_DOS, FALSE, FSYS_MAXFULL);
}

String INetURLObject::GetFull() const
{
    return PathEntry().GetFull(FSYS_STYLE_DOS, FALSE, FSYS_MAXFULL);
}
