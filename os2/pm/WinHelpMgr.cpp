/*
 * Keeps a table of help instances and a log of what they were asked, both in one state behind one
 * mutex. WinCreateHelpInstance checks the library and creates an object window; InstanceProc then
 * answers the messages sent to it and updates its table entry. Requests that fail are logged too,
 * with their error. File checks and window calls run with the mutex free, since it is not
 * recursive and InstanceProc takes it as well.
 */
#include "os2/pm/WinHelpMgr.h"
#include "os2/pm/PmServices.h"

#include "os2/DosPathInfo.h"
#include "os2/FileInfo.h"
#include "os2/Os2Errors.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"

#include <map>
#include <mutex>

namespace
{
constexpr const char* kInstanceClass = "PMHelpInstance";

struct Instance
{
    std::string library;
    std::string title;
};

struct HelpState
{
    std::mutex mutex;
    std::map<HWND, Instance> instances;
    std::vector<os2::pm::HelpRequest> requests;
};

HelpState& H()
{
    static HelpState state;
    return state;
}

void Record(os2::pm::HelpRequest request)
{
    std::lock_guard lock(H().mutex);
    H().requests.push_back(std::move(request));
}

// The library name without the double quotes around it.
std::string Unquoted(PCSZ name)
{
    std::string s = name ? name : "";
    // The size check keeps a lone quote from counting as both ends. "A.HLP" gives A.HLP, while a
    // name quoted at one end only stays as it is.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

// A help library must be a file the file layer finds.
bool LibraryExists(const std::string& name)
{
    if (name.empty())
        return false;
    FILESTATUS3 info{};
    return DosQueryPathInfo(name.c_str(), FIL_STANDARD, &info, sizeof info) == NO_ERROR &&
           !(info.attrFile & FILE_DIRECTORY);
}

std::string Text(MPARAM mp)
{
    const char* p = static_cast<const char*>(PVOIDFROMMP(mp));
    return p ? p : "";
}

MRESULT InstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg < HM_FIRST || msg > HM_LAST)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    os2::pm::HelpRequest r;
    r.kind = msg;
    r.instance = hwnd;
    switch (msg)
    {
    case HM_DISPLAY_HELP:
        r.form = SHORT1FROMMP(mp2);
        if (r.form == HM_PANELNAME)
            r.text = Text(mp1);
        else
            r.value = LONGFROMMP(mp1);
        break;
    case HM_SET_HELP_WINDOW_TITLE:
        r.text = Text(mp1);
        break;
    case HM_SET_HELP_LIBRARY_NAME:
    {
        r.text = Text(mp1);
        const std::string name = Unquoted(r.text.c_str());
        if (!LibraryExists(name))
            r.answer = HMERR_OPEN_LIB_FILE;
        break;
    }
    default:
        r.value = LONGFROMMP(mp1);
        break;
    }
    {
        // A window without a table entry answers HMERR_NO_MEMORY, even over an earlier
        // HMERR_OPEN_LIB_FILE. A library that failed the check leaves the stored one in place; the
        // log keeps the name as sent, quotes included.
        std::lock_guard lock(H().mutex);
        auto it = H().instances.find(hwnd);
        if (it != H().instances.end())
        {
            if (msg == HM_SET_HELP_WINDOW_TITLE)
                it->second.title = r.text;
            else if (msg == HM_SET_HELP_LIBRARY_NAME && r.answer == 0)
                it->second.library = Unquoted(r.text.c_str());
        }
        else
            r.answer = HMERR_NO_MEMORY;
        H().requests.push_back(r);
    }
    return MRFROMLONG(r.answer);
}

} // namespace

HWND WinCreateHelpInstance(HAB hab, PHELPINIT init)
{
    // Without a record there is nowhere to put a return code, and nothing is logged.
    if (!init)
        return 0;
    os2::pm::HelpRequest r;
    r.kind = 0;
    r.text = init->pszHelpLibraryName ? init->pszHelpLibraryName : "";
    const std::string library = Unquoted(init->pszHelpLibraryName);
    // Stays 0 unless the last test of the chain creates the window, so a failed creation is logged
    // with instance 0.
    HWND hwnd = 0;
    if (init->cb < sizeof(HELPINIT))
        init->ulReturnCode = HMERR_NO_MEMORY;
    else if (!LibraryExists(library))
        init->ulReturnCode = HMERR_OPEN_LIB_FILE;
    else if (!WinRegisterClass(hab, kInstanceClass, &InstanceProc, 0, 0) ||
             !(hwnd = WinCreateWindow(HWND_OBJECT, kInstanceClass, "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0,
                                      nullptr, nullptr)))
        init->ulReturnCode = HMERR_NO_MEMORY;
    else
    {
        init->ulReturnCode = 0;
        // The guard ends with this block; Record below locks the same mutex and would deadlock
        // inside it.
        std::lock_guard lock(H().mutex);
        H().instances[hwnd] = {library, init->pszHelpWindowTitle ? init->pszHelpWindowTitle : ""};
    }
    r.instance = hwnd;
    r.answer = init->ulReturnCode;
    Record(std::move(r));
    return hwnd;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance)
{
    {
        // Erasing comes first and decides the answer: a second call for the same handle finds no
        // entry, returns FALSE and logs nothing. The lock is gone before WinDestroyWindow, whose
        // messages may reach InstanceProc.
        std::lock_guard lock(H().mutex);
        if (!H().instances.erase(hwndHelpInstance))
            return FALSE;
    }
    Record({1, hwndHelpInstance, 0, 0, {}, 0});
    WinDestroyWindow(hwndHelpInstance);
    return TRUE;
}

namespace os2::pm
{
std::vector<HelpRequest> HelpRequests()
{
    std::lock_guard lock(H().mutex);
    return H().requests;
}

void ClearHelpRequests()
{
    std::lock_guard lock(H().mutex);
    H().requests.clear();
}

void ResetHelpManager()
{
    std::lock_guard lock(H().mutex);
    H().instances.clear();
    H().requests.clear();
}
} // namespace os2::pm

namespace
{
// Started and reset with the window manager (os2/pm/PmServices.h).
const bool g_service =
    os2::pm::RegisterService({os2::pm::RANK_HELP, nullptr, &os2::pm::ResetHelpManager, nullptr});
} // namespace
