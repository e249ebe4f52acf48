/*
 * Creates, changes, finds and destroys desktop objects and keeps the list of registered classes.
 * The calls that touch the store take the one mutex, load the whole desktop into a local copy,
 * check and edit that copy, and save it if it changed. A return before the save therefore drops
 * the edits. Directories are made before the save and deleted after it, so the store should not
 * name a directory that is not there. Objects refer to their folder by its object id, not by its
 * handle.
 */
#include "os2/desktop/Wps.h"

#include "os2/DosFileOps.h"
#include "os2/DosPathInfo.h"
#include "os2/desktop/DesktopStore.h"
#include "os2/desktop/WinError.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
using os2::Desktop;
using os2::DesktopObject;

// Held by each exported call from load to save, so that two threads cannot overwrite each other's
// changes. It is not recursive: the helpers below must not lock it, and the exported calls must
// not call one another.
std::mutex g_mutex;

// These names cannot be registered or deregistered, and they come first when the classes are
// listed, each with kShellModule as its module.
const char* const kShellClasses[] = {"WPObject",  "WPAbstract", "WPFileSystem", "WPFolder",
                                     "WPDesktop", "WPProgram",  "WPShadow",     "WPDataFile"};
const char kShellModule[] = "PMWP";
const char kObjectIdKey[] = "OBJECTID";

bool SameNoCase(const std::string& a, const std::string& b)
{
    // The size test must come first, because std::equal reads as many characters from b as a has.
    // The casts keep negative char values away from toupper, where they would be undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  return std::toupper(static_cast<unsigned char>(x)) ==
                                                         std::toupper(static_cast<unsigned char>(y));
                                              });
}

bool IsShellClass(const std::string& name)
{
    return std::any_of(std::begin(kShellClasses), std::end(kShellClasses),
                       [&](const char* c) { return name == c; });
}

// Only these two classes get a directory. An object of another class, a registered one included,
// has none and so cannot serve as a location.
bool IsFolderClass(const std::string& name)
{
    return name == "WPFolder" || name == "WPDesktop";
}

// Class names are compared with their case, unlike object ids.
bool KnownClass(const Desktop& d, const std::string& name)
{
    return IsShellClass(name) || std::any_of(d.classes.begin(), d.classes.end(),
                                             [&](const os2::DesktopClass& c) { return c.name == name; });
}

bool IsObjectId(const std::string& id)
{
    // At least one character must stand between the brackets: "<Q>" passes, "<>" and "Q" do not.
    return id.size() > 2 && id.front() == '<' && id.back() == '>';
}

DesktopObject* ById(Desktop& d, const std::string& id)
{
    // Many objects may have no id, so an empty id must match none of them. WinCreateObject relies
    // on this to make a new object whenever the setup names no id.
    if (id.empty())
        return nullptr;
    for (DesktopObject& o : d.objects)
        if (SameNoCase(o.id, id))
            return &o;
    return nullptr;
}

// The pointer goes into d.objects and is good only until that vector grows or shrinks. Handle 0
// means no object and is never found.
DesktopObject* ByHandle(Desktop& d, HOBJECT handle)
{
    for (DesktopObject& o : d.objects)
        if (o.handle == handle && handle != 0)
            return &o;
    return nullptr;
}

bool Exists(const std::string& path)
{
    FILESTATUS3 status;
    // Any error of the query counts as "not there", not only a missing path.
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status) == 0;
}

// A folder's directory name from its title: no characters that file names cannot hold, the
// title's line breaks ('^') as blanks.
std::string DirectoryName(const std::string& title)
{
    std::string name;
    for (char c : title)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '^' || c == '\n' || c == '\r')
            name += ' ';
        else if (u < 0x20 || std::strchr("\\/:*?\"<>|", c))
            name += '_';
        else
            name += c;
    }
    // Trimming comes after the replacements, since a '^' at either end has become a blank by then.
    // "My: App^Tools" gives "My_ App Tools"; a title of only blanks or dots gives "Folder".
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(0, 1);
    return name.empty() ? "Folder" : name;
}

// The handles of an object and of everything inside it, the innermost first.
void Subtree(Desktop& d, const DesktopObject& top, std::vector<ULONG>& out, int depth = 0)
{
    // Contents are found by comparing locations with the top's id, so an object without an id has
    // none. The depth limit ends the recursion if locations form a ring.
    if (!top.id.empty() && depth < 64)
        for (const DesktopObject& o : d.objects)
            if (SameNoCase(o.location, top.id) && &o != &top &&
                std::find(out.begin(), out.end(), o.handle) == out.end())
                Subtree(d, o, out, depth + 1);
    // Added after its contents: with D in C and C in A, the list is D, C, A.
    out.push_back(top.handle);
}

// Removes the objects (innermost first); the directories of the folders among them, innermost
// first, are for RemoveDirectories once the store no longer has them.
std::vector<std::string> RemoveObjects(Desktop& d, const std::vector<ULONG>& handles)
{
    std::vector<std::string> directories;
    for (ULONG handle : handles)
    {
        DesktopObject* o = ByHandle(d, handle);
        if (!o)
            continue;
        // The directory is copied before the erase, which moves the later objects down and leaves
        // o pointing at another one. For the same reason each handle is looked up afresh.
        if (!o->directory.empty())
            directories.push_back(o->directory);
        d.objects.erase(d.objects.begin() + (o - d.objects.data()));
    }
    return directories;
}

void RemoveDirectories(const std::vector<std::string>& directories)
{
    // The order of the list matters, as OS/2 deletes a directory only when it is empty.
    for (const std::string& directory : directories)
        DosDeleteDir(directory.c_str());
}

// Whether an object of the store has the directory.
bool Claimed(const Desktop& d, const std::string& directory)
{
    return std::any_of(d.objects.begin(), d.objects.end(),
                       [&](const DesktopObject& o) { return SameNoCase(o.directory, directory); });
}

// Settings hold one value per key, while the raw setup text keeps growing. Merging "EXENAME=b.exe"
// into "EXENAME=a.exe" leaves the single setting b.exe in its old place and the text
// "EXENAME=a.exe;EXENAME=b.exe".
void Merge(DesktopObject& o, const std::string& setup)
{
    for (const auto& setting : os2::ParseSetupString(setup))
    {
        auto it = std::find_if(o.settings.begin(), o.settings.end(),
                               [&](const auto& s) { return SameNoCase(s.first, setting.first); });
        if (it != o.settings.end())
            it->second = setting.second;
        else
            o.settings.push_back(setting);
    }
    if (!setup.empty())
        o.setup = o.setup.empty() || o.setup.back() == ';' ? o.setup + setup : o.setup + ";" + setup;
}

// The FALSE also serves as the 0 handle in the calls that return an HOBJECT.
BOOL Fail(USHORT error)
{
    os2::SetLastWinError(error);
    return FALSE;
}

bool Save(const Desktop& d)
{
    if (os2::SaveDesktop(d))
        return true;
    os2::SetLastWinError(WPERR_INI_FILE_WRITE);
    return false;
}
} // namespace

HOBJECT WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString, PCSZ pszLocation,
                        ULONG ulFlags)
{
    std::lock_guard lock(g_mutex);
    if (!pszClassName || !pszLocation)
        return Fail(WPERR_INVALID_CLASS);
    // The three flags are 0, 1 and 2, so one comparison rejects everything else.
    if (ulFlags > CO_UPDATEIFEXISTS)
        return Fail(WPERR_INVALID_FLAGS);
    Desktop d = os2::LoadDesktop();
    const std::string className = pszClassName;
    if (!KnownClass(d, className))
        return Fail(WPERR_INVALID_CLASS);
    const std::string setup = pszSetupString ? pszSetupString : "";
    // The setup is parsed into a blank object first, so that its OBJECTID can be checked before
    // the store's copy is changed.
    DesktopObject fresh;
    Merge(fresh, setup);
    const std::string id = fresh.Setting(kObjectIdKey);
    if (!id.empty() && !IsObjectId(id))
        return Fail(WPERR_INVALID_OBJECTID);
    DesktopObject* folder = ById(d, pszLocation);
    if (!folder || folder->directory.empty())
        return Fail(WPERR_INVALID_FOLDER);
    // Copied because RemoveObjects below erases from d.objects, after which folder no longer
    // points at the same object.
    const std::string location = folder->id;
    std::string parentDirectory = folder->directory;
    std::vector<std::string> replaced;
    if (DesktopObject* existing = ById(d, id))
    {
        if (ulFlags == CO_FAILIFEXISTS)
            return Fail(WPERR_ALREADY_EXISTS);
        // An update merges only the setup; the class, title and location passed in are checked or
        // ignored but not applied.
        if (ulFlags == CO_UPDATEIFEXISTS)
        {
            Merge(*existing, setup);
            return Save(d) ? existing->handle : 0;
        }
        if (existing->id == "<WP_DESKTOP>")
            return Fail(WPERR_INVALID_OBJECT);
        std::vector<ULONG> doomed;
        Subtree(d, *existing, doomed);
        // The new object cannot go into what it replaces.
        if (std::find(doomed.begin(), doomed.end(), folder->handle) != doomed.end())
            return Fail(WPERR_INVALID_FOLDER);
        // From here the local copy no longer has the old objects, so their directories count as
        // unclaimed further down and the new folder can take over the same one.
        replaced = RemoveObjects(d, doomed);
    }
    fresh.handle = d.nextHandle++;
    fresh.id = id;
    fresh.className = className;
    fresh.title = pszTitle ? pszTitle : "";
    fresh.location = location;
    bool made = false;
    if (IsFolderClass(className))
    {
        // A directory that no object has is what a run killed before its save left of a
        // folder: it is taken over, so that making the folder again gives the same directory.
        const std::string base = parentDirectory + "\\" + DirectoryName(fresh.title);
        std::string directory = base;
        // A number is added only while the name is both on disk and claimed. With "App" claimed,
        // the next folder of that title tries "App 2", then "App 3".
        for (int n = 2; Exists(directory) && Claimed(d, directory) && n < 10000; ++n)
            directory = base + " " + std::to_string(n);
        if (!Exists(directory))
        {
            if (DosCreateDir(directory.c_str(), nullptr) != 0)
                return Fail(WPERR_INVALID_FOLDER);
            made = true;
            // At this point the directory exists but the saved store does not know it yet.
            os2::DesktopStep();
        }
        fresh.directory = directory;
    }
    d.objects.push_back(fresh);
    if (!Save(d))
    {
        // Only a directory made by this call is taken back; one that was there before stays.
        if (made)
            DosDeleteDir(fresh.directory.c_str());
        return 0;
    }
    // The new folder may have reused the directory of the one it replaces, which must then not be
    // deleted. The rest goes only now that the save has succeeded.
    std::erase_if(replaced, [&](const std::string& r) { return SameNoCase(r, fresh.directory); });
    RemoveDirectories(replaced);
    return fresh.handle;
}

BOOL WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString)
{
    std::lock_guard lock(g_mutex);
    Desktop d = os2::LoadDesktop();
    DesktopObject* o = ByHandle(d, hObject);
    if (!o)
        return Fail(WPERR_INVALID_OBJECT);
    const std::string setup = pszSetupString ? pszSetupString : "";
    DesktopObject change;
    Merge(change, setup);
    const std::string id = change.Setting(kObjectIdKey);
    // An id that differs only in case is no renaming, so the object keeps the spelling it has.
    if (!id.empty() && !SameNoCase(id, o->id))
    {
        // The new id must be well formed and free, and the desktop keeps its own. This is tested
        // before any location is changed.
        if (!IsObjectId(id) || ById(d, id) || o->id == "<WP_DESKTOP>")
            return Fail(WPERR_INVALID_OBJECTID);
        // What lay in the object keeps lying in it under its new id.
        for (DesktopObject& inside : d.objects)
            if (!o->id.empty() && SameNoCase(inside.location, o->id))
                inside.location = id;
        o->id = id;
    }
    Merge(*o, setup);
    return Save(d) ? TRUE : FALSE;
}

BOOL WinDestroyObject(HOBJECT hObject)
{
    std::lock_guard lock(g_mutex);
    Desktop d = os2::LoadDesktop();
    DesktopObject* o = ByHandle(d, hObject);
    if (!o || o->id == "<WP_DESKTOP>")
        return Fail(WPERR_INVALID_OBJECT);
    std::vector<ULONG> doomed;
    Subtree(d, *o, doomed);
    // The directory names are collected now, because the objects that hold them are gone from the
    // copy afterwards.
    const std::vector<std::string> directories = RemoveObjects(d, doomed);
    if (!Save(d))
        return FALSE;
    RemoveDirectories(directories);
    return TRUE;
}

HOBJECT WinQueryObject(PCSZ pszObjectID)
{
    std::lock_guard lock(g_mutex);
    Desktop d = os2::LoadDesktop();
    DesktopObject* o = pszObjectID ? ById(d, pszObjectID) : nullptr;
    if (!o)
        return Fail(WPERR_OBJECT_NOT_FOUND);
    return o->handle;
}

BOOL WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName)
{
    std::lock_guard lock(g_mutex);
    if (!pszClassName || !*pszClassName)
        return Fail(WPERR_INVALID_CLASS);
    if (IsShellClass(pszClassName))
        return Fail(WPERR_PROTECTED_CLASS);
    const std::string module = pszModName ? pszModName : "";
    // The module is stored as given, without the ".DLL" that may have been needed to find it.
    if (module.empty() || (!Exists(module) && !Exists(module + ".DLL")))
        return Fail(WPERR_CLSLOADMOD_FAILED);
    Desktop d = os2::LoadDesktop();
    auto it = std::find_if(d.classes.begin(), d.classes.end(),
                           [&](const os2::DesktopClass& c) { return c.name == pszClassName; });
    if (it != d.classes.end())
        it->module = module;
    else
        d.classes.push_back({pszClassName, module});
    return Save(d) ? TRUE : FALSE;
}

BOOL WinDeregisterObjectClass(PCSZ pszClassName)
{
    std::lock_guard lock(g_mutex);
    if (!pszClassName)
        return Fail(WPERR_INVALID_CLASS);
    if (IsShellClass(pszClassName))
        return Fail(WPERR_PROTECTED_CLASS);
    Desktop d = os2::LoadDesktop();
    // The count tells whether the class was registered; with 0 the store is left unsaved.
    const auto removed =
        std::erase_if(d.classes, [&](const os2::DesktopClass& c) { return c.name == pszClassName; });
    if (removed == 0)
        return Fail(WPERR_INVALID_CLASS);
    return Save(d) ? TRUE : FALSE;
}

BOOL WinEnumObjectClasses(POBJCLASS pObjClass, PULONG pulSize)
{
    std::lock_guard lock(g_mutex);
    if (!pulSize)
        return Fail(PMERR_INVALID_PARAMETERS);
    std::vector<os2::DesktopClass> all;
    for (const char* c : kShellClasses)
        all.push_back({c, kShellModule});
    const Desktop d = os2::LoadDesktop();
    all.insert(all.end(), d.classes.begin(), d.classes.end());
    ULONG size = static_cast<ULONG>(all.size() * sizeof(OBJCLASS));
    // Each text takes its length and a terminator: "Mine" with "D:\CLS" adds 5 + 7 = 12 bytes to
    // its record.
    for (const os2::DesktopClass& c : all)
        size += static_cast<ULONG>(c.name.size() + 1 + c.module.size() + 1);
    if (!pObjClass)
    {
        *pulSize = size;
        return TRUE;
    }
    if (*pulSize < size)
    {
        *pulSize = size;
        return Fail(WPERR_BUFFER_TOO_SMALL);
    }
    // The records fill the front of the buffer as an array, and the texts follow right after the
    // last one. The pointers lead into the caller's buffer, so they last only as long as it does.
    char* text = reinterpret_cast<char*>(pObjClass + all.size());
    for (size_t i = 0; i < all.size(); ++i)
    {
        OBJCLASS& record = pObjClass[i];
        record.pNext = i + 1 < all.size() ? &pObjClass[i + 1] : nullptr;
        record.pszClassName = text;
        std::memcpy(text, all[i].name.c_str(), all[i].name.size() + 1);
        text += all[i].name.size() + 1;
        record.pszModName = text;
        std::memcpy(text, all[i].module.c_str(), all[i].module.size() + 1);
        text += all[i].module.size() + 1;
    }
    *pulSize = size;
    return TRUE;
}
