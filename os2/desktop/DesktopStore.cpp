/*
 * Turns the desktop into text and back: a header with the next free handle, then a section of
 * key=value lines for each class and object. LoadDesktop parses the whole file into a plain
 * Desktop value, or builds the standard folders when there is no file yet. The caller changes that
 * value, and the change lasts only once SaveDesktop has formatted it and replaced the file. A step
 * counter runs beside this, so that tests can end the process at a chosen point of a save.
 */
#include "os2/desktop/DesktopStore.h"

#include "os2/DosFileOps.h"
#include "os2/Drives.h"
#include "os2/Os2Root.h"
#include "os2/WholeFile.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace os2
{
namespace
{
// Starts with ';', so Parse passes over it like any other comment line; the text is not checked on
// reading.
const char kMagic[] = "; OS/2 stand-in desktop store";

std::atomic<ULONG> g_stepsTaken{0};
std::atomic<ULONG> g_killAtStep{0};

// Keeps a value on one line. '%' is escaped too, or Unescape could not tell a literal "%0A" from a
// line break: "100%" is stored as "100%25". '=' stays as it is, since Parse cuts a line at its
// first one.
std::string Escape(const std::string& s)
{
    std::string out;
    for (char c : s)
    {
        if (c == '%' || c == '\n' || c == '\r')
        {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        }
        else
            out += c;
    }
    return out;
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
    {
        // A '%' without two hex digits after it is kept as text, so "5%" and "%4" come back
        // unchanged. The length test runs first and keeps both look-aheads inside the string.
        if (s[i] == '%' && s.size() - i >= 3 && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0)
        {
            out += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
            i += 2;
        }
        else
            out += s[i];
    }
    return out;
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: toupper is undefined for a negative char, which letters beyond ASCII can
    // be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string DesktopDirectory()
{
    return std::string(1, BootDrive()) + ":\\DESKTOP";
}

DesktopObject Folder(ULONG handle, const char* id, const char* className, const char* title,
                     const char* location, const std::string& directory)
{
    DesktopObject folder;
    folder.handle = handle;
    folder.id = id;
    folder.className = className;
    folder.title = title;
    folder.location = location;
    folder.directory = directory;
    // The id goes into both the setup text and the parsed settings, so that Setting("OBJECTID")
    // finds it without parsing the setup string again.
    folder.setup = std::string("OBJECTID=") + id;
    folder.settings = {{"OBJECTID", id}};
    return folder;
}

DesktopObject DesktopFolder()
{
    return Folder(1, "<WP_DESKTOP>", "WPDesktop", "Desktop", "", DesktopDirectory());
}

// The folders a machine's desktop has from its first start, after the desktop itself.
std::vector<DesktopObject> StandardFolders()
{
    const std::string desk = DesktopDirectory() + "\\";
    const std::string system = desk + "OS_2 System";
    // The order counts twice in LoadDesktop: directories are made in this order, so a parent must
    // precede its children, and the next handle is taken from the last entry, so that one must
    // have the highest.
    return {
        Folder(2, "<WP_OS2SYS>", "WPFolder", "OS/2 System", "<WP_DESKTOP>", system),
        Folder(3, "<WP_CONFIG>", "WPFolder", "System Setup", "<WP_OS2SYS>", system + "\\System Setup"),
        Folder(4, "<WP_PROMPTS>", "WPFolder", "Command Prompts", "<WP_OS2SYS>", system + "\\Command Prompts"),
        Folder(5, "<WP_START>", "WPFolder", "Startup", "<WP_OS2SYS>", system + "\\Startup"),
        Folder(6, "<WP_TEMPS>", "WPFolder", "Templates", "<WP_DESKTOP>", desk + "Templates"),
    };
}

std::string Format(const Desktop& d)
{
    // "next" has to come before the first section, because Parse accepts it only there.
    std::string out = std::string(kMagic) + "\nnext=" + std::to_string(d.nextHandle) + "\n";
    for (const DesktopClass& c : d.classes)
        out += "\n[class]\nname=" + Escape(c.name) + "\nmodule=" + Escape(c.module) + "\n";
    for (const DesktopObject& o : d.objects)
    {
        out += "\n[object]\nhandle=" + std::to_string(o.handle) + "\nid=" + Escape(o.id) +
               "\nclass=" + Escape(o.className) + "\ntitle=" + Escape(o.title) +
               "\nlocation=" + Escape(o.location) + "\nsetup=" + Escape(o.setup) +
               "\ndirectory=" + Escape(o.directory) + "\n";
        // Written as set=KEY=VALUE, one line for each setting; the order is kept, which matters to
        // Setting when a key occurs twice.
        for (const auto& [key, value] : o.settings)
            out += "set=" + Escape(key) + "=" + Escape(value) + "\n";
    }
    return out;
}

// Gives 0 for empty text, for a character that is no digit and for a value beyond 32 bits. The
// limit is tested after each digit, so the 64-bit sum cannot overflow however long the text is.
ULONG Number(const std::string& s)
{
    unsigned long long v = 0;
    for (char c : s)
    {
        if (c < '0' || c > '9')
            return 0;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (v > 0xFFFFFFFFull)
            return 0;
    }
    return static_cast<ULONG>(v);
}

// Lines the stand-in did not write are skipped; the desktop folder is always there.
Desktop Parse(const std::string& text)
{
    Desktop d;
    enum class Section
    {
        None,
        Class,
        Object
    } section = Section::None;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        // A last line without a line break runs to the end of the text; `pos` then passes the size
        // and the loop ends.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line == "[class]")
        {
            // A section line opens a fresh entry, and the keys that follow go to the last one in
            // the list; back() is therefore valid whenever `section` says Class.
            d.classes.emplace_back();
            section = Section::Class;
            continue;
        }
        if (line == "[object]")
        {
            d.objects.emplace_back();
            section = Section::Object;
            continue;
        }
        const size_t eq = line.find('=');
        // An '=' was found by the time line[0] is read, so the line is not empty.
        if (eq == std::string::npos || line[0] == ';')
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = Unescape(line.substr(eq + 1));
        if (section == Section::None && key == "next")
            d.nextHandle = Number(value);
        else if (section == Section::Class)
        {
            DesktopClass& c = d.classes.back();
            if (key == "name")
                c.name = value;
            else if (key == "module")
                c.module = value;
        }
        else if (section == Section::Object)
        {
            DesktopObject& o = d.objects.back();
            if (key == "handle")
                o.handle = Number(value);
            else if (key == "id")
                o.id = value;
            else if (key == "class")
                o.className = value;
            else if (key == "title")
                o.title = value;
            else if (key == "location")
                o.location = value;
            else if (key == "setup")
                o.setup = value;
            else if (key == "directory")
                o.directory = value;
            else if (key == "set")
            {
                // Split while still escaped, so a "%3D" in a key stays part of it: "A%3DB=1" gives
                // the key "A=B" and the value "1".
                const std::string raw = line.substr(eq + 1);
                const size_t split = raw.find('=');
                if (split != std::string::npos)
                    o.settings.emplace_back(Unescape(raw.substr(0, split)), Unescape(raw.substr(split + 1)));
            }
        }
    }
    // Handle 0 stands for a missing or unreadable number, so such an object could not be told from
    // others and is dropped.
    std::erase_if(d.objects, [](const DesktopObject& o) { return o.handle == 0; });
    std::erase_if(d.classes, [](const DesktopClass& c) { return c.name.empty(); });
    // Starts at 1, the desktop's handle, so new handles begin at 2 even without objects. A stored
    // next=3 beside an object with handle 9 is raised to 10, which keeps a handle from being given
    // out twice.
    ULONG highest = 1;
    for (const DesktopObject& o : d.objects)
        highest = o.handle > highest ? o.handle : highest;
    if (d.nextHandle <= highest)
        d.nextHandle = highest + 1;
    return d;
}
} // namespace

std::string DesktopObject::Setting(const std::string& key) const
{
    // The first match wins when a key was set more than once.
    for (const auto& [k, v] : settings)
        if (SameNoCase(k, key))
            return v;
    return std::string();
}

void DesktopStep()
{
    // The incremented value is this call's own number, so with several threads stepping just one
    // can match the armed step.
    const ULONG taken = ++g_stepsTaken;
    // SIGKILL cannot be caught, so no destructor or exit handler tidies up, as in a real crash.
    if (g_killAtStep != 0 && taken == g_killAtStep)
        ::kill(::getpid(), SIGKILL);
}

void EndProcessAtDesktopStep(ULONG step)
{
    // Turns the relative step into an absolute count: with 5 steps taken, 1 arms step 6.
    g_killAtStep = step == 0 ? 0 : g_stepsTaken + step;
}

ULONG DesktopStepsTaken()
{
    return g_stepsTaken;
}

std::string DesktopStorePath()
{
    return RootDir() + "/desktop.ini";
}

Desktop LoadDesktop()
{
    Desktop d;
    std::FILE* f = std::fopen(DesktopStorePath().c_str(), "rb");
    // Only a file that does not exist counts as a first start; errno is read before another call
    // can change it.
    const bool firstStart = !f && errno == ENOENT;
    if (firstStart)
    {
        // The first start: the desktop and its standard folders.
        d.objects.push_back(DesktopFolder());
        for (DesktopObject& folder : StandardFolders())
            d.objects.push_back(std::move(folder));
        // The last standard folder has handle 6, so the first object created gets 7.
        d.nextHandle = d.objects.back().handle + 1;
    }
    if (f)
    {
        std::string text;
        char chunk[8192];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            text.append(chunk, n);
        std::fclose(f);
        d = Parse(text);
    }
    bool hasDesktop = false;
    for (const DesktopObject& o : d.objects)
        hasDesktop = hasDesktop || o.id == "<WP_DESKTOP>";
    if (!hasDesktop)
    {
        DesktopObject desk = DesktopFolder();
        // Handle 1 belongs to the desktop; a store that gave it away keeps its objects.
        for (const DesktopObject& o : d.objects)
            if (o.handle == desk.handle)
                desk.handle = d.nextHandle++;
        // Put in front, where a first start has it too.
        d.objects.insert(d.objects.begin(), desk);
        // Needed when nothing was parsed: nextHandle is then still 1, the handle the desktop has
        // just taken, and becomes 2.
        if (d.nextHandle <= desk.handle)
            d.nextHandle = desk.handle + 1;
    }
    ::mkdir((BootDriveHostRoot() + "/DESKTOP").c_str(), 0777);
    // Done on the first start alone, so a standard folder's directory that is removed later is not
    // made again by a load.
    if (firstStart)
        for (const DesktopObject& o : d.objects)
            DosCreateDir(o.directory.c_str(), nullptr); // parents come first; existing ones stay
    return d;
}

bool SaveDesktop(const Desktop& desktop)
{
    return WriteWholeFile(DesktopStorePath(), Format(desktop), &DesktopStep);
}

std::vector<std::pair<std::string, std::string>> ParseSetupString(const std::string& setup)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::string item;
    auto flush = [&]
    {
        // Only the first '=' divides: "A=B=C" gives the key "A" and the value "B=C".
        const size_t eq = item.find('=');
        if (eq != std::string::npos && eq > 0)
            out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
        item.clear();
    };
    for (size_t i = 0; i < setup.size(); ++i)
    {
        // The '^' is dropped only before a ';' and is otherwise plain text: "A=1^;2;B=3" gives A
        // as "1;2" and B as "3".
        if (setup[i] == '^' && i + 1 < setup.size() && setup[i + 1] == ';')
        {
            item += ';';
            ++i;
        }
        else if (setup[i] == ';')
            flush();
        else
            item += setup[i];
    }
    // The last item has no ';' of its own to end it; after a trailing ';' the item is empty and
    // nothing is added.
    flush();
    return out;
}
} // namespace os2
