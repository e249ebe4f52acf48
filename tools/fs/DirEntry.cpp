/*
 * Keeps a path as a chain of levels, from the leaf, which is the entry itself, through m_parent up
 * to the root, each with a name and a flag. ImpParse turns text into a chain by the rules of one
 * path style, and GetFull turns it back; operator+ goes through both to resolve "..". Copies share
 * the levels above the leaf: a level is freed when its last holder lets go, and code that writes
 * to a level above the entry must call OwnChain first. A failed parse leaves an invalid entry with
 * an error code.
 */
#include "tools/fs/DirEntry.h"
#include "tools/fs/PathText.h"

#include "tools/fs/FSysOs.h"
#include "tools/url/INetURLObject.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

struct DirEntryAccess
{
    static const String& Name(const DirEntry& e) { return e.m_name; }
    static const DirEntry* Parent(const DirEntry& e) { return e.m_parent; }
};

namespace
{
using fsys::Std;
String Str(const std::string& s)
{
    return fsys::PathStr(s);
}

FSysPathStyle Effective(FSysPathStyle style)
{
    return style == FSYS_STYLE_HOST || style == FSYS_STYLE_DETECT ? FSYS_STYLE_HPFS : style;
}

char Delimiter(FSysPathStyle style)
{
    style = Effective(style);
    return style == FSYS_STYLE_MAC ? ':' : (style == FSYS_STYLE_SYSV || style == FSYS_STYLE_BSD) ? '/' : '\\';
}

// Names with these characters are patterns, or lists of them, and the DirEntry constructor leaves
// them uncut and in their case.
bool HasMeta(const std::string& s)
{
    return s.find_first_of("*?;") != std::string::npos;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct ParsedLevel
{
    String name;
    DirEntryFlag flag;
    ErrCode error;
};

// Sends the name through the DirEntry constructor, so that the length and case rules of the style
// apply to it, and keeps the result with its error.
ParsedLevel MakeLevel(const std::string& name, DirEntryFlag flag, FSysPathStyle style)
{
    DirEntry e(Str(name), flag, style);
    return ParsedLevel{DirEntryAccess::Name(e), flag, e.GetError()};
}

// Counts dots, starting again after each ';' (a FAT name may hold one dot per alternative).
bool TooManyDots(const std::string& name)
{
    int dots = 0;
    for (char c : name)
    {
        if (c == ';')
            dots = 0;
        else if (c == '.' && ++dots >= 2)
            return true;
    }
    return false;
}

// The first "://" in what is left of a text, searched again only once the front has passed
// the one found: each search is then over a new part of the text, and parsing stays linear.
class SchemeFinder
{
public:
    explicit SchemeFinder(std::string_view all) : m_end(all.data() + all.size()) { Search(all); }
    // The place of the first "://" in rest (a tail of the text), or npos.
    size_t In(std::string_view rest)
    {
        // Correct only if each call passes a tail of the same text that starts no earlier than the
        // one before.
        if (m_found && m_at < rest.data())
            Search(rest);
        return m_found ? static_cast<size_t>(m_at - rest.data()) : std::string_view::npos;
    }

private:
    void Search(std::string_view rest)
    {
        const size_t at = rest.find("://");
        m_found = at != std::string_view::npos;
        m_at = m_found ? rest.data() + at : m_end;
    }
    const char* m_end;
    const char* m_at = nullptr;
    bool m_found = false;
};

// Cuts one level at a time off the front of the text and appends it to list, so the root comes
// first and the leaf last. A drive may discard what was collected before it.
ErrCode ParseDos(std::string_view text, FSysPathStyle style, std::vector<ParsedLevel>& list)
{
    auto isDelim = [](char c) { return c == '\\' || c == '/'; };
    SchemeFinder schemes(text);
    while (!text.empty())
    {
        size_t consumed;
        const size_t scheme = schemes.In(text);
        if (scheme != std::string::npos)
        {
            list.push_back(ParsedLevel{Str(std::string(text.substr(0, scheme + 3))), FSYS_FLAG_ABSROOT, 0});
            consumed = scheme + 1;
        }
        else
        {
            size_t end = 0;
            while (end < text.size() && !isDelim(text[end]) && text[end] != ':')
                ++end;
            if (text.size() >= 2 && isDelim(text[0]) && text[1] == text[0])
            {
                size_t next = 2;
                while (next < text.size() && !isDelim(text[next]))
                    ++next;
                const size_t stop = next < text.size() ? next + 1 : next;
                // A doubled delimiter starts a host name, stored with the delimiter that follows
                // it: "\\srv\share" gives the root "srv\", to which GetName adds the two in front.
                list.push_back(ParsedLevel{Str(std::string(text.substr(2, stop - 2))), FSYS_FLAG_ABSROOT, 0});
                consumed = stop;
            }
            else if (isDelim(text[0]))
            {
                list.push_back(ParsedLevel{String(), FSYS_FLAG_ABSROOT, 0});
                consumed = 1;
            }
            else if (end < text.size() && text[end] == ':')
            {
                const std::string name(text.substr(0, end + 1));
                if (end + 1 < text.size() && isDelim(text[end + 1]))
                {
                    // A drive with a root starts the path afresh: "a\c:\b" is read as "c:\b".
                    list.clear();
                    list.push_back(MakeLevel(name, FSYS_FLAG_ABSROOT, style));
                }
                else
                {
                    // Another drive also discards what came before, but the same drive repeated
                    // does not: "c:a\d:b" becomes "d:b", while "c:a\c:b" becomes "c:a\b".
                    if (!list.empty() && !EqualNoCase(Std(list.front().name), name))
                        list.clear();
                    if (list.empty())
                        list.push_back(MakeLevel(name, FSYS_FLAG_RELROOT, style));
                }
                consumed = end + 1;
            }
            else
            {
                const std::string name(text.substr(0, end));
                if (name == ".")
                    ;
                else if (name == "..")
                {
                    // ".." cancels a named level, as in "a\..\b", which leaves "b". With nothing
                    // to cancel it is kept as a parent level, and directly below an absolute root
                    // it is an error.
                    if (list.empty() || list.back().flag == FSYS_FLAG_PARENT ||
                        list.back().flag == FSYS_FLAG_RELROOT)
                        list.push_back(ParsedLevel{String(), FSYS_FLAG_PARENT, 0});
                    else if (list.back().flag == FSYS_FLAG_ABSROOT)
                        return ERRCODE_FILE_NOT_FOUND;
                    else
                        list.pop_back();
                }
                else if (style == FSYS_STYLE_FAT && TooManyDots(name))
                    return ERRCODE_FSYS_MISPLACEDCHAR;
                else
                    list.push_back(MakeLevel(name, FSYS_FLAG_NORMAL, style));
                consumed = end < text.size() ? end + 1 : end;
            }
        }
        while (consumed < text.size() && isDelim(text[consumed]))
            ++consumed;
        text.remove_prefix(consumed);
    }
    // A drive with nothing behind it, as in "c:", becomes a volume; in "c:x" it stays a relative
    // root.
    if (list.size() == 1 && list[0].flag == FSYS_FLAG_RELROOT && list[0].name.Len())
        list[0].flag = FSYS_FLAG_VOLUME;
    return list.empty() ? ERRCODE_NONE : list.back().error;
}

// Works like ParseDos with '/' as the one delimiter: backslashes and single colons are ordinary
// characters of a name, and there are no drives to restart the path.
ErrCode ParseUnix(std::string_view text, FSysPathStyle style, std::vector<ParsedLevel>& list)
{
    SchemeFinder schemes(text);
    while (!text.empty())
    {
        size_t consumed;
        const size_t scheme = schemes.In(text);
        if (scheme != std::string::npos)
        {
            list.push_back(ParsedLevel{Str(std::string(text.substr(0, scheme + 3))), FSYS_FLAG_ABSROOT, 0});
            consumed = scheme + 1;
        }
        else if (text[0] == '/')
        {
            list.push_back(ParsedLevel{String(), FSYS_FLAG_ABSROOT, 0});
            consumed = 1;
        }
        else
        {
            const size_t end = std::min(text.find('/'), text.size());
            const std::string name(text.substr(0, end));
            if (name == ".")
                ;
            else if (name == "..")
            {
                if (list.empty() || list.back().flag == FSYS_FLAG_PARENT)
                    list.push_back(ParsedLevel{String(), FSYS_FLAG_PARENT, 0});
                else if (list.back().flag == FSYS_FLAG_ABSROOT)
                    return ERRCODE_FILE_NOT_FOUND;
                else
                    list.pop_back();
            }
            else
                list.push_back(MakeLevel(name, FSYS_FLAG_NORMAL, style));
            consumed = end < text.size() ? end + 1 : end;
        }
        while (consumed < text.size() && text[consumed] == '/')
            ++consumed;
        text.remove_prefix(consumed);
    }
    return ERRCODE_NONE;
}

ErrCode ParseMac(std::string_view text, std::vector<ParsedLevel>& list)
{
    const size_t scheme = text.find("://");
    if (scheme != std::string::npos)
    {
        list.push_back(ParsedLevel{Str(std::string(text.substr(0, scheme + 3))), FSYS_FLAG_ABSROOT, 0});
        text.remove_prefix(scheme + 1);
        while (!text.empty() && text[0] == '/')
            text.remove_prefix(1);
    }
    // Text before the first colon is the volume: "Disk:dir:file" has the root "Disk" and two
    // levels below it. A leading colon marks a relative path and is dropped.
    const size_t colon = text.find(':');
    if (colon != std::string::npos && colon > 0)
    {
        list.push_back(MakeLevel(std::string(text.substr(0, colon)), FSYS_FLAG_ABSROOT, FSYS_STYLE_MAC));
        text.remove_prefix(colon + 1);
    }
    else if (!text.empty() && text[0] == ':')
        text.remove_prefix(1);
    while (!text.empty())
    {
        // A further colon goes up one level: ":a::b" reads a, cancels it at the second colon of
        // the pair and ends as b alone.
        if (text[0] == ':')
        {
            if (!list.empty() && list.back().flag == FSYS_FLAG_ABSROOT)
                return ERRCODE_FILE_NOT_FOUND;
            if (!list.empty() && list.back().flag != FSYS_FLAG_PARENT)
                list.pop_back();
            else
                list.push_back(ParsedLevel{String(), FSYS_FLAG_PARENT, 0});
            text.remove_prefix(1);
            continue;
        }
        const size_t end = std::min(text.find(':'), text.size());
        list.push_back(MakeLevel(std::string(text.substr(0, end)), FSYS_FLAG_NORMAL, FSYS_STYLE_MAC));
        text.remove_prefix(end < text.size() ? end + 1 : end);
    }
    return ERRCODE_NONE;
}

FSysPathStyle Detect(const std::string& t)
{
    // The order of the tests decides. The drive test comes before the slash test, so "c:/x" is
    // read by the HPFS rules; a second colon, as in "c:dir:file", makes the text a Mac path.
    if (t.size() == 2 && t[1] == ':' && std::tolower(static_cast<unsigned char>(t[0])) >= 'a' &&
        std::tolower(static_cast<unsigned char>(t[0])) <= 'z')
        return FSYS_STYLE_HPFS;
    if (t.size() > 2 && t[1] == ':')
        return t.find(':', 2) == std::string::npos ? FSYS_STYLE_HPFS : FSYS_STYLE_MAC;
    if (t.find('/') != std::string::npos)
        return FSYS_STYLE_BSD;
    if (t.find('\\') != std::string::npos)
        return FSYS_STYLE_HPFS;
    if (t.find(':') != std::string::npos)
        return FSYS_STYLE_MAC;
    return FSYS_STYLE_HPFS;
}

} // namespace

DirEntry::DirEntry(DirEntryFlag flag) : m_flag(flag)
{
    m_error = flag == FSYS_FLAG_INVALID ? ERRCODE_INVALID_PATH : 0;
}

DirEntry::DirEntry(const String& name, DirEntryFlag flag, FSysPathStyle style) : m_name(name), m_flag(flag)
{
    std::string n = Std(name);
    if (HasMeta(n))
        return;
    bool cut = false;
    switch (style)
    {
    case FSYS_STYLE_FAT:
    {
        // Eight characters before the first dot and three after it: "longfilename.text" becomes
        // "longfile.text", then "longfile.tex".
        const size_t dot = n.find('.');
        if (dot != std::string::npos && dot > 8)
        {
            n.erase(8, dot - 8);
            cut = true;
        }
        const size_t d2 = n.find('.');
        if (d2 != std::string::npos && n.size() - d2 - 1 > 3)
        {
            n.erase(d2 + 4);
            cut = true;
        }
        if (d2 == std::string::npos && n.size() > 8)
        {
            n.erase(8);
            cut = true;
        }
        m_name = Str(n);
        m_name.ToLower();
        break;
    }
    case FSYS_STYLE_HPFS:
    case FSYS_STYLE_DOS:
    case FSYS_STYLE_NWFS:
        // The name is kept as given (and shared) unless it must be cut.
        if (n.size() > 254)
        {
            n.erase(254);
            cut = true;
            m_name = Str(n);
        }
        // Drive names are put in upper case, so "c:\x" prints as "C:\x", while file names keep
        // their case.
        if (style == FSYS_STYLE_HPFS && (flag == FSYS_FLAG_ABSROOT || flag == FSYS_FLAG_RELROOT))
            m_name.ToUpper();
        break;
    case FSYS_STYLE_SYSV:
    case FSYS_STYLE_BSD:
    {
        const size_t limit = style == FSYS_STYLE_SYSV ? 14 : 250;
        if (n.size() > limit)
        {
            m_name = Str(n.substr(0, limit));
            cut = true;
        }
        break;
    }
    case FSYS_STYLE_MAC:
    {
        const size_t limit =
            flag == FSYS_FLAG_VOLUME || flag == FSYS_FLAG_ABSROOT || flag == FSYS_FLAG_RELROOT ? 27 : 32;
        if (n.size() > limit)
        {
            m_name = Str(n.substr(0, limit));
            cut = true;
        }
        break;
    }
    default:
        break;
    }
    if (cut)
        m_error = ERRCODE_FSYS_NAMETOOLONG;
}

DirEntry::DirEntry(const String& path, FSysPathStyle style)
{
    ImpParse(path, style);
}

void DirEntry::ImpParse(const String& path, FSysPathStyle style)
{
    std::string text = Std(path);
    m_flag = FSYS_FLAG_RELROOT;
    m_error = 0;
    m_name = String();
    if (text.empty())
        return;
    if (text.size() >= 5 && EqualNoCase(text.substr(0, 5), "file:"))
    {
        const INetURLObject url(path, 1);
        // A text that is not a file URL names no file; read as the empty path it would be the
        // current directory.
        if (url.GetProtocol() != INET_PROT_FILE)
        {
            m_flag = FSYS_FLAG_INVALID;
            m_error = ERRCODE_INVALID_PATH;
            m_name = path;
            return;
        }
        text = Std(url.PathToFileName());
    }
    FSysPathStyle rules = style == FSYS_STYLE_DETECT ? Detect(text) : Effective(style);
    std::vector<ParsedLevel> list;
    ErrCode result;
    // Relies on the enum placing the styles from FAT to NWFS next to each other.
    if (rules >= FSYS_STYLE_FAT && rules <= FSYS_STYLE_NWFS)
        result = ParseDos(text, rules, list);
    else if (rules == FSYS_STYLE_SYSV || rules == FSYS_STYLE_BSD)
        result = ParseUnix(text, rules, list);
    else if (rules == FSYS_STYLE_MAC)
        result = ParseMac(text, list);
    else
        result = ERRCODE_INVALID_PATH;
    if (result)
    {
        m_flag = FSYS_FLAG_INVALID;
        m_error = result;
        m_name = Str(Std(path));
        return;
    }
    // Text such as "." or "a\.." leaves no level, and the entry stays the unnamed current
    // directory set above.
    if (list.empty())
        return;
    DirEntry* parent = nullptr;
    // Each level becomes the parent of the next, and the last in the list is this entry itself.
    // For "c:\a\b" the root and a are allocated, and this entry becomes b below a.
    for (size_t i = 0; i + 1 < list.size(); ++i)
    {
        DirEntry* level = new DirEntry(FSYS_FLAG_NORMAL);
        level->m_name = list[i].name;
        level->m_flag = list[i].flag;
        level->m_error = list[i].error;
        level->m_parent = parent;
        parent = level;
    }
    ImpSetParent(parent);
    m_name = list.back().name;
    m_flag = list.back().flag;
}

// Copies the leaf and shares the levels above it, so the cost does not depend on the depth. The
// sharer count is not copied, as it belongs to the object.
DirEntry::DirEntry(const DirEntry& other)
    : m_name(other.m_name), m_parent(Share(other.m_parent)), m_error(other.m_error), m_flag(other.m_flag)
{
}

// m_sharers counts the holders beyond the first. Relaxed order is enough, because the caller
// reaches the level through a holder that already exists.
DirEntry* DirEntry::Share(DirEntry* level)
{
    if (level)
        level->m_sharers.fetch_add(1, std::memory_order_relaxed);
    return level;
}

void DirEntry::Release(DirEntry* level)
{
    // fetch_sub returns the count before the change, so 0 means that the last holder has let go.
    // With two holders the count is 1: the first Release sees 1 and leaves 0, the second sees 0
    // and deletes.
    if (level && level->m_sharers.fetch_sub(1, std::memory_order_acq_rel) == 0)
        delete level;
}

// Replaces shared levels above this one with copies, so that a write to them does not show in
// other entries. It has to go from the leaf upwards: each copy adds a holder to the level above
// it, which the next step then finds shared and copies as well.
void DirEntry::OwnChain()
{
    for (DirEntry* e = this; e->m_parent; e = e->m_parent)
        if (e->m_parent->m_sharers.load(std::memory_order_acquire) != 0)
        {
            DirEntry* own = new DirEntry(*e->m_parent); // shares the level above in turn
            Release(e->m_parent);
            e->m_parent = own;
        }
}

void DirEntry::BecomeCopyOf(const DirEntry& other)
{
    if (this == &other)
        return;
    DirEntry* parent = Share(other.m_parent);
    Release(m_parent);
    m_parent = parent;
    m_name = other.m_name;
    m_flag = other.m_flag;
}

DirEntry& DirEntry::operator=(const DirEntry& other)
{
    if (this == &other)
        return *this;
    // Assigning an entry with an error takes over just the error code; name, flag and parents stay
    // as they were.
    if (other.m_error)
    {
        m_error = other.m_error;
        return *this;
    }
    BecomeCopyOf(other);
    m_error = 0;
    return *this;
}

DirEntry::~DirEntry()
{
    // The levels that go with this one go one after the other, not each inside the destructor
    // of the level below: a chain is as deep as its path text allows.
    DirEntry* level = m_parent;
    while (level && level->m_sharers.fetch_sub(1, std::memory_order_acq_rel) == 0)
    {
        DirEntry* above = level->m_parent;
        level->m_parent = nullptr;
        delete level;
        level = above;
    }
}

const DirEntry* DirEntry::Top() const
{
    const DirEntry* e = this;
    while (e->m_parent)
        e = e->m_parent;
    return e;
}

DirEntry* DirEntry::Top()
{
    OwnChain();
    DirEntry* e = this;
    while (e->m_parent)
        e = e->m_parent;
    return e;
}

// Takes over the caller's hold on parent, so pass a new level or one obtained from Share.
void DirEntry::ImpSetParent(DirEntry* parent)
{
    Release(m_parent);
    m_parent = parent;
}

String DirEntry::GetName(FSysPathStyle style) const
{
    const FSysPathStyle s = Effective(style);
    const char d = Delimiter(style);
    switch (m_flag)
    {
    case FSYS_FLAG_ABSROOT:
    {
        std::string n = Std(m_name);
        if (n.find("://") != std::string::npos)
            return m_name;
        // The stored root name decides what is added: "C:" gives "C:\", an empty name gives "\",
        // and "srv\" gives "\\srv\".
        if (s == FSYS_STYLE_MAC || n.size() < 2 || n[1] == ':')
            return Str(n + d);
        return Str(std::string(2, d) + n);
    }
    case FSYS_FLAG_RELROOT:
        if (m_name.Len())
            return m_name;
        return s == FSYS_STYLE_MAC ? String() : String(".");
    case FSYS_FLAG_PARENT:
        return s == FSYS_STYLE_MAC ? String(":") : String("..");
    default:
        return m_name;
    }
}

namespace
{
// The text of the chain from the leaf e up, built from the top down in one pass: the levels
// below the first root, current-directory or drive level joined by the delimiter, behind that
// level's name (roots end in the delimiter already).
std::string ImpFull(const DirEntry& e, FSysPathStyle style)
{
    // For "C:\a\b" levels holds b and a, and s starts as "C:\"; the last loop then adds "a\" and
    // "b". A relative drive prints as "C:" with no delimiter, giving "C:a".
    std::vector<const DirEntry*> levels{&e};
    std::string s;
    for (const DirEntry* parent = DirEntryAccess::Parent(e); parent; parent = DirEntryAccess::Parent(*parent))
    {
        const DirEntryFlag pf = parent->GetFlag();
        if (pf == FSYS_FLAG_ABSROOT || pf == FSYS_FLAG_RELROOT || pf == FSYS_FLAG_VOLUME)
        {
            // The unnamed current directory adds nothing in front of a name.
            if (pf != FSYS_FLAG_RELROOT || DirEntryAccess::Name(*parent).Len() ||
                DirEntryAccess::Parent(*parent))
                s = Std(parent->GetName(style));
            break;
        }
        levels.push_back(parent);
    }
    const char d = Delimiter(style);
    for (std::size_t i = levels.size(); i-- > 0;)
    {
        s += Std(levels[i]->GetName(style));
        if (i != 0)
            s += d;
    }
    return s;
}

// Shortens s to about maxLen characters: whole levels after the first delimiter go, the first
// ones first, and "..." marks the place.
void Shorten(std::string& s, char d, USHORT maxLen)
{
    // With "C:\one\two\file.txt", '\' and 12, c is 2 and the limit 14. The 19 characters lose
    // "\one" and then "\two", which leaves 11, and the marker makes it "C:\...\file.txt". The
    // marker is added after the measuring, so the result, here 15, may exceed maxLen.
    size_t c = s.find(d);
    size_t limit;
    if (c != std::string::npos)
        limit = static_cast<size_t>(maxLen) + 2;
    else
    {
        c = 0;
        limit = maxLen;
    }
    // The text before the first delimiter is kept whole, however short the limit. The levels
    // are counted off first and cut in one go; the last one left loses characters from its end.
    size_t from = c;
    while (s.size() - (from - c) > limit)
    {
        const size_t next = s.find(d, from + 1);
        if (next == std::string::npos)
            break;
        from = next;
    }
    bool removed = from != c;
    s.erase(c, from - c);
    while (s.size() > limit && s.size() > c)
    {
        s.pop_back();
        removed = true;
    }
    if (removed)
        s.insert(c, std::string(1, d) + "...");
}
} // namespace

String DirEntry::GetFull(FSysPathStyle style, BOOL trailing, USHORT maxLen) const
{
    const char d = Delimiter(style);
    std::string s = ImpFull(*this, style);
    // A relative Mac path needs a leading colon, since ParseMac would take "a:b" for a volume a.
    if (Effective(style) == FSYS_STYLE_MAC)
    {
        const DirEntryFlag tf = Top()->m_flag;
        // The unnamed current directory alone prints as nothing at all.
        if (tf != FSYS_FLAG_VOLUME && tf != FSYS_FLAG_ABSROOT && !s.empty() && s[0] != ':')
            s.insert(0, 1, ':');
    }
    if (trailing && (s.empty() || s.back() != d))
        s += d;
    // Must follow the step above, so that an added trailing backslash is turned into a slash too.
    if (s.find("://") != std::string::npos)
        for (char& c : s)
            if (c == '\\')
                c = '/';
    if (maxLen < FSYS_MAXFULL)
        Shorten(s, d, maxLen);
    return Str(s);
}

DirEntry DirEntry::GetPath() const
{
    if (!m_parent)
        return DirEntry(FSYS_FLAG_RELROOT);
    return DirEntry(*m_parent);
}

DirEntry DirEntry::GetDevice() const
{
    const DirEntry* top = Top();
    if ((top->m_flag == FSYS_FLAG_ABSROOT || top->m_flag == FSYS_FLAG_RELROOT) && top->m_name.Len())
    {
        DirEntry device(FSYS_FLAG_VOLUME);
        device.m_name = top->m_name;
        return device;
    }
    // Without a named root the result carries the invalid flag but no error, so callers have to
    // test the flag.
    DirEntry none(FSYS_FLAG_INVALID);
    none.m_error = 0;
    return none;
}

BOOL DirEntry::IsAbs() const
{
    const DirEntry* top = Top();
    // A root without a drive, as in "\x", does not count, because it depends on the current drive.
    return top->m_flag == FSYS_FLAG_ABSROOT && top->m_name.Len() ? TRUE : FALSE;
}

// Removes the leaf and turns this entry into its own parent: "c:\a\b" returns "b" and becomes
// "c:\a". Without a parent it becomes the unnamed current directory.
String DirEntry::CutName(FSysPathStyle style)
{
    const String name = GetName(style);
    if (m_parent)
    {
        DirEntry* parent = m_parent;
        // The upper chain is shared and the fields are read before parent is released, since that
        // may delete it.
        m_parent = Share(parent->m_parent);
        m_name = parent->m_name;
        m_flag = parent->m_flag;
        m_error = parent->m_error;
        Release(parent);
    }
    else
    {
        m_name = String();
        m_flag = FSYS_FLAG_RELROOT;
        m_error = 0;
    }
    return name;
}

// Looks from the leaf up for the first ".." level, cuts it off with everything above it and
// returns how many ".." levels stood there in a row. "..\..\x" returns 2 and leaves "x"; with no
// such level the result is 0 and the path stays.
USHORT DirEntry::CutRelParents()
{
    OwnChain();
    DirEntry* below = nullptr;
    DirEntry* e = this;
    while (e && e->m_flag != FSYS_FLAG_PARENT)
    {
        below = e;
        e = e->m_parent;
    }
    if (!e)
        return 0;
    USHORT run = 0;
    for (DirEntry* p = e; p && p->m_flag == FSYS_FLAG_PARENT; p = p->m_parent)
        ++run;
    if (!below)
    {
        m_flag = FSYS_FLAG_RELROOT;
        ImpSetParent(nullptr);
    }
    else
        below->ImpSetParent(nullptr);
    return run;
}

DirEntry DirEntry::operator+(const DirEntry& other) const
{
    if (m_error)
        return *this;
    if (other.m_error)
        return other;
    const DirEntry* bTop = other.Top();
    const DirEntry* aTop = Top();
    if (bTop->m_flag != FSYS_FLAG_ABSROOT)
    {
        if (bTop->m_flag == FSYS_FLAG_RELROOT)
            return bTop->m_name.Len() ? other : *this;
        if (m_flag == FSYS_FLAG_RELROOT && !m_name.Len())
            return other;
        DirEntry joined(other);
        // The non-const Top first gives joined a chain of its own, so other is not touched.
        // Printing and parsing again resolves the "..": "C:\a" and "..\b" give "C:\a\..\b", then
        // "C:\b".
        joined.Top()->m_parent = new DirEntry(*this);
        return DirEntry(joined.GetFull(), FSYS_STYLE_HOST);
    }
    if (aTop->m_flag == FSYS_FLAG_ABSROOT || aTop->m_flag == FSYS_FLAG_VOLUME ||
        aTop->m_flag == FSYS_FLAG_RELROOT)
    {
        // An absolute right side wins outright if it names a drive; otherwise it takes the drive
        // of the left: "C:\a" and "\b" give "C:\b".
        if (bTop->m_name.Len())
            return other;
        DirEntry joined(other);
        joined.Top()->m_name = aTop->m_name;
        return DirEntry(joined.GetFull(), FSYS_STYLE_HOST);
    }
    // A relative path joined with a root of no drive: the root of the current drive.
    DirEntry joined(other);
    if (!bTop->m_name.Len())
    {
        DirEntry cwd(FSYS_FLAG_RELROOT);
        cwd.ToAbs();
        joined.Top()->m_name = cwd.Top()->m_name;
        return DirEntry(joined.GetFull(), FSYS_STYLE_HOST);
    }
    return joined;
}

DirEntry& DirEntry::operator+=(const DirEntry& other)
{
    const DirEntry joined = *this + other;
    BecomeCopyOf(joined);
    m_error = joined.m_error;
    return *this;
}

// Equal errors make two entries equal whatever their paths. An invalid entry without an error
// equals nothing, not even itself. Otherwise both chains must match in flags and lowered names up
// to the top: "a\b" and "b" agree at the leaf but end at different heights.
bool DirEntry::operator==(const DirEntry& other) const
{
    if (m_error && m_error == other.m_error)
        return true;
    if (m_error || other.m_error || m_flag == FSYS_FLAG_INVALID || other.m_flag == FSYS_FLAG_INVALID)
        return false;
    const DirEntry* a = this;
    const DirEntry* b = &other;
    while (a && b && a->m_flag == b->m_flag)
    {
        if (!(LowerFileName(a->m_name) == LowerFileName(b->m_name)))
            return false;
        a = a->m_parent;
        b = b->m_parent;
    }
    return !a && !b;
}

// The last separator counts: "x.tar.gz" gives "gz", and GetBase gives "x.tar". The separator is in
// neither, whereas CutExtension returns ".gz".
String DirEntry::GetExtension(char sep) const
{
    const std::string n = Std(m_name);
    const size_t p = n.rfind(sep);
    return p == std::string::npos ? String() : Str(n.substr(p + 1));
}

String DirEntry::GetBase(char sep) const
{
    const std::string n = Std(m_name);
    const size_t p = n.rfind(sep);
    return p == std::string::npos ? m_name : Str(n.substr(0, p));
}

void DirEntry::SetExtension(const String& ext, char sep)
{
    std::string n = Std(m_name);
    const size_t p = n.rfind(sep);
    if (p != std::string::npos)
        n = ext.Len() ? n.substr(0, p + 1) + Std(ext) : n.substr(0, p);
    else if (ext.Len())
        n += sep + Std(ext);
    m_name = Str(n);
}

String DirEntry::CutExtension(char sep)
{
    std::string n = Std(m_name);
    const size_t p = n.rfind(sep);
    if (p == std::string::npos)
        return String();
    const String cut = Str(n.substr(p));
    m_name = Str(n.substr(0, p));
    return cut;
}

void DirEntry::SetBase(const String& base, char sep)
{
    const std::string n = Std(m_name);
    const size_t p = n.rfind(sep);
    m_name = p == std::string::npos ? base : Str(Std(base) + n.substr(p));
}

void DirEntry::SetName(const String& name, FSysPathStyle style)
{
    const std::string n = Std(name);
    const FSysPathStyle s = Effective(style);
    const std::string access = Std(GetAccessDelimiter(s));
    int dots = 0;
    for (char c : n)
        dots += c == '.';
    // Only a plain name level can be renamed, and the new name must stay a single level: a colon
    // is refused in any style, as is the delimiter of the given one. On refusal the entry turns
    // invalid and keeps its old name.
    if (m_flag != FSYS_FLAG_NORMAL || n.find(':') != std::string::npos ||
        n.find(access) != std::string::npos || (s == FSYS_STYLE_FAT && dots > 1))
    {
        m_flag = FSYS_FLAG_INVALID;
        return;
    }
    m_name = name;
}

USHORT DirEntry::Level() const
{
    USHORT n = 0;
    for (const DirEntry* e = this; e; e = e->m_parent)
        ++n;
    return n;
}

const DirEntry* DirEntry::operator[](USHORT n) const
{
    const DirEntry* e = this;
    while (e && n--)
        e = e->m_parent;
    return e;
}

String DirEntry::GetAccessDelimiter(FSysPathStyle style)
{
    return String(Delimiter(style));
}

String DirEntry::GetSearchDelimiter(FSysPathStyle style)
{
    const FSysPathStyle s = Effective(style);
    // The Unix styles separate listed paths with ':'; the others use ';', as their paths contain
    // colons themselves.
    return String(s == FSYS_STYLE_SYSV || s == FSYS_STYLE_BSD ? ':' : ';');
}

BOOL DirEntry::IsCaseSensitive(FSysPathStyle style)
{
    const FSysPathStyle s = Effective(style);
    return s == FSYS_STYLE_SYSV || s == FSYS_STYLE_BSD ? TRUE : FALSE;
}

FSysPathStyle DirEntry::GetPathStyle(const String& device)
{
    // Accepts a drive with or without its colon, "c" or "c:"; a longer text with another second
    // character gets the unknown style.
    if (device.Len() > 1 && device.GetStr()[1] != ':')
        return FSYS_STYLE_UNKNOWN;
    if (!device.Len())
        return FSYS_STYLE_UNKNOWN;
    return GetDriveStyle(device.GetStr()[0]);
}
