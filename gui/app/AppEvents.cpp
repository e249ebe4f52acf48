/*
 * Carries user events, as records posted to the message queue, and application events, which are
 * queued from the command line or exchanged between programs by DDE. A user event's record enters
 * the pending set before its message is posted, and whoever takes it out again frees it.
 * PostAppEvent is the sending half of an exchange: initiate, poke, wait for the acknowledgement,
 * terminate. HandleDdeMessage is the receiving half and also notes the partner's window in LUDATA,
 * where PostAppEvent looks for it. ReadDdeBlock checks the offsets of a received block before its
 * text reaches AppEvent.
 */
#include "gui/app/AppEvents.h"

#include "gui/app/Application.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/base/System.h"
#include "os2/DosMemory.h"
#include "os2/DosNls.h"
#include "os2/DosSystem.h"
#include "os2/DosThreads.h"
#include "os2/Os2Errors.h"
#include "os2/pm/DosSessions.h"
#include "os2/pm/WinDde.h"
#include "os2/pm/WinQueue.h"
#include "os2/pm/WinWindows.h"
#include "tools/fs/DirEntry.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// The record owns `handler`; when that is null the event goes to Application::UserEvent with `id`
// instead. With `active` 0 the record is still held and freed, but not delivered.
struct UserEventRecord
{
    ULONG id;
    void* data;
    Link* handler;
    BYTE active;
};

const char kTopic[] = "LUAppEvent";

// User events may be posted from other threads (the print thread): the set of records held is
// guarded, and a record is held before its message can arrive.
std::mutex g_pendingMutex;

std::unordered_set<void*>& Pending()
{
    LUDATA* d = GetLUData();
    if (!d->pendingUserEvents)
        d->pendingUserEvents.reset(new std::unordered_set<void*>);
    return *d->pendingUserEvents;
}

ULONG Post(UserEventRecord* record)
{
    LUDATA* d = GetLUData();
    {
        std::lock_guard lock(g_pendingMutex);
        Pending().insert(record);
    }
    const HWND app = d->appWindow ? d->appWindow->Impl().GetClientHandle() : 0;
    const BOOL posted = app ? WinPostMsg(app, WM_LU_USEREVENT, nullptr, MPFROMP(record))
                            : WinPostQueueMsg(d->hmq, WM_LU_USEREVENT, nullptr, MPFROMP(record));
    // A failed post leaves no message to claim the record, so it is taken back and freed here, and
    // 0 tells the caller so.
    if (!posted)
    {
        {
            std::lock_guard lock(g_pendingMutex);
            Pending().erase(record);
        }
        delete record->handler;
        delete record;
        return 0;
    }
    return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(record));
}

CONVCONTEXT CountryContext()
{
    CONVCONTEXT ctx{};
    ctx.cb = sizeof ctx;
    // The stand-in has no country query yet: the country stays 0 (the current one).
    ULONG cp[1] = {};
    ULONG got = 0;
    if (DosQueryCp(sizeof cp, cp, &got) == NO_ERROR && got)
        ctx.usCodepage = cp[0];
    return ctx;
}

// A DDESTRUCT block of `item` and `data` in giveable shared memory.
PDDESTRUCT MakeBlock(USHORT status, USHORT format, const String& item, const String* data)
{
    const ULONG itemLen = item.Len();
    const ULONG dataLen = data ? data->Len() : 0;
    // For the item "Open" and the data "a.txt" the item takes 5 bytes and the data 6, so the data
    // starts 5 bytes behind the header and the block is 11 bytes longer than the header.
    const ULONG size = sizeof(DDESTRUCT) + itemLen + 1 + (data ? dataLen + 1 : 0);
    if (sizeof(DDESTRUCT) + itemLen + 1 > 0xFFFF)
        return nullptr; // the data offset is a 16-bit field
    PVOID block = nullptr;
    if (DosAllocSharedMem(&block, nullptr, size, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE))
        return nullptr;
    auto* dde = static_cast<PDDESTRUCT>(block);
    char* base = static_cast<char*>(block);
    dde->fsStatus = status;
    dde->usFormat = format;
    dde->offszItemName = sizeof(DDESTRUCT);
    std::memcpy(base + dde->offszItemName, item.GetStr(), itemLen + 1);
    dde->offabData = static_cast<USHORT>(sizeof(DDESTRUCT) + itemLen + 1);
    dde->cbData = data ? dataLen + 1 : 0;
    if (data)
        std::memcpy(base + dde->offabData, data->GetStr(), dataLen + 1);
    return dde;
}

String WindowNumber(HWND hwnd)
{
    return String(static_cast<ULONG>(hwnd));
}

// Waits (sleeping 100 ms between looks) for a message of `msg` to the window; TRUE when one came.
BOOL AwaitMessage(HWND window, ULONG msg, ULONG timeoutMs, QMSG& q)
{
    const ULONG start = GetSystemTicks();
    for (;;)
    {
        // The filter from `msg` to `msg` leaves other messages in the queue. The look comes before
        // the time check, so even a timeout of 0 looks once.
        if (WinPeekMsg(GetLUData()->hab, &q, window, msg, msg, PM_REMOVE))
            return TRUE;
        if (GetSystemTicks() - start >= timeoutMs)
            return FALSE;
        DosSleep(100);
    }
}

void FreeAckBlock(MPARAM mp2)
{
    if (PVOID block = PVOIDFROMMP(mp2))
        DosFreeMem(block);
}
} // namespace

ApplicationAddress::ApplicationAddress(const String& app) : m_host(System::GetHostName()), m_app(app) {}

ApplicationAddress::ApplicationAddress(const String& host, const String& second, const String& app)
    : m_host(host.Len() ? host : System::GetHostName()), m_second(second), m_app(app)
{
}

ApplicationAddress::ApplicationAddress(const String& host, int id)
    : m_host(host.Len() ? host : System::GetHostName()), m_connectionId(static_cast<ULONG>(id))
{
}

BOOL ApplicationAddress::IsConnectToSame(const ApplicationAddress& other) const
{
    return m_connectionId != 0 && m_connectionId == other.m_connectionId && m_host == other.m_host;
}

ApplicationEvent::ApplicationEvent(const String& appName, const ApplicationAddress& sender,
                                   const String& event, const String& data)
    : m_appName(appName), m_event(event), m_data(data), m_sender(sender)
{
}

// `out` is filled only after every check has passed. `blockSize` must be the readable size of the
// block, since it bounds each offset and search.
BOOL ReadDdeBlock(const void* block, ULONG blockSize, DdeBlockContents& out)
{
    if (!block || blockSize < sizeof(DDESTRUCT))
        return FALSE;
    DDESTRUCT head;
    // Working from one copy keeps the checked offsets and the used ones identical and does not
    // need an aligned block.
    std::memcpy(&head, block, sizeof head);
    const char* base = static_cast<const char*>(block);
    if (head.offszItemName < sizeof(DDESTRUCT) || head.offszItemName >= blockSize)
        return FALSE;
    const void* end = std::memchr(base + head.offszItemName, 0, blockSize - head.offszItemName);
    if (!end)
        return FALSE;
    const std::size_t itemLen = static_cast<const char*>(end) - (base + head.offszItemName);
    if (itemLen > STRING_MAXLEN)
        return FALSE;
    String data;
    if (head.cbData)
    {
        // The offset is tested first, so the subtraction cannot wrap: with a block of 100 and an
        // offset of 60, up to 40 bytes of data pass.
        if (head.offabData < sizeof(DDESTRUCT) || head.offabData > blockSize ||
            head.cbData > blockSize - head.offabData)
            return FALSE;
        // Text data ends at its 0 or at cbData, whichever comes first.
        const char* p = base + head.offabData;
        const void* zero = std::memchr(p, 0, head.cbData);
        const std::size_t len = zero ? static_cast<const char*>(zero) - p : head.cbData;
        if (len > STRING_MAXLEN)
            return FALSE;
        data = String(p, static_cast<USHORT>(len));
    }
    out.status = head.fsStatus;
    out.format = head.usFormat;
    out.item = String(base + head.offszItemName, static_cast<USHORT>(itemLen));
    out.data = data;
    return TRUE;
}

void DeliverUserEvent(void* raw)
{
    LUDATA* d = GetLUData();
    auto* record = static_cast<UserEventRecord*>(raw);
    // Only records this library posted and still holds are touched.
    {
        std::lock_guard lock(g_pendingMutex);
        // Erasing the record is what claims it: the address is compared before anything behind it
        // is read, and a second message for it finds nothing. The lock ends with this block so
        // that the handler can post or remove events itself, which would otherwise block on the
        // mutex.
        if (!record || !d->pendingUserEvents || !d->pendingUserEvents->erase(record))
            return;
    }
    if (record->active)
    {
        if (record->handler)
            record->handler->Call(record->data);
        else if (d->application)
            d->application->UserEvent(record->id, record->data);
    }
    delete record->handler;
    delete record;
}

void DeliverAppEvent(ApplicationEvent* event)
{
    if (!event)
        return;
    if (Application* app = GetpApp())
        app->AppEvent(*event);
    delete event;
}

void FreePendingUserEvents()
{
    LUDATA* d = GetLUData();
    std::lock_guard lock(g_pendingMutex);
    if (!d->pendingUserEvents)
        return;
    for (void* raw : *d->pendingUserEvents)
    {
        auto* record = static_cast<UserEventRecord*>(raw);
        delete record->handler;
        delete record;
    }
    d->pendingUserEvents.reset();
    d->pendingUserEvents.reset();
}

ULONG Application::PostUserEvent(ULONG id, void* data)
{
    return Post(new UserEventRecord{id, data, nullptr, 1});
}

ULONG Application::PostUserEvent(const Link& link, void* data)
{
    return Post(new UserEventRecord{0, data, new Link(link), 1});
}

void Application::RemoveUserEvent(ULONG handle)
{
    LUDATA* d = GetLUData();
    std::lock_guard lock(g_pendingMutex);
    if (!d->pendingUserEvents)
        return;
    for (void* raw : *d->pendingUserEvents)
        if (static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(raw)) == handle)
        {
            // Only marked: the queued message still carries the address, and DeliverUserEvent
            // frees the record when it arrives. An unknown or already delivered handle changes
            // nothing.
            static_cast<UserEventRecord*>(raw)->active = 0;
            return;
        }
}

// From `prog a.txt b.txt -p c.txt -x d.txt` come Open with "a.txt" and "b.txt" separated by a
// newline and Print with "c.txt"; d.txt is dropped, as words after the first switch count only
// behind a -p one. The result tells which events were queued and whether an embedding switch was
// seen.
USHORT Application::DispatchAppEvents(int argc, char** argv)
{
    USHORT flags = 0;
    String open, print;
    bool switchSeen = false, collectPrint = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* word = argv[i];
        if (!word)
            continue;
        if (word[0] == '-' || word[0] == '/')
        {
            switchSeen = true;
            collectPrint = word[1] == 'p' || word[1] == 'P';
            if (String(word + 1).ICompare("EMBEDDING", 9) == 0 && std::strlen(word + 1) >= 9)
                flags |= APPEVENT_EMBEDDING;
            continue;
        }
        String* list = !switchSeen ? &open : (collectPrint ? &print : nullptr);
        if (!list)
            continue;
        if (list->Len())
            *list += '\n';
        *list += word;
    }
    LUDATA* d = GetLUData();
    auto post = [&](const String& list, const char* name, USHORT flag)
    {
        if (!list.Len())
            return;
        auto* event = new ApplicationEvent(String(), ApplicationAddress(String(), String(), String()),
                                           String(name), list);
        // Once queued the event belongs to the receiver of the message, so it is deleted here only
        // on failure.
        if (WinPostQueueMsg(d->hmq, WM_LU_APPEVENT, nullptr, MPFROMP(event)))
            flags |= flag;
        else
            delete event;
    };
    post(open, "Open", APPEVENT_OPEN);
    post(print, "Print", APPEVENT_PRINT);
    return flags;
}

// Tries a running program first and starts one only when nobody answers and `start` is set. The
// call blocks while it waits, and TRUE means that a partner was found, not that it acknowledged
// the event.
BOOL Application::PostAppEvent(const String& app, const ApplicationAddress&, const String& event,
                               const String& data, BOOL start, const String* args)
{
    LUDATA* d = GetLUData();
    const HWND self = d->appWindow ? d->appWindow->Impl().GetClientHandle() : 0;
    if (!self)
        return FALSE;
    // The program's base name: no directory, no drive, no extension.
    String base = app;
    // C:\APPS\EDIT.EXE becomes EDIT.EXE at its last backslash and EDIT at the dot; the colon step
    // serves names such as C:EDIT.EXE.
    for (char sep : {'/', '\\'})
    {
        USHORT last = STRING_NOTFOUND;
        for (USHORT i = 0; i < base.Len(); ++i)
            if (base[i] == sep)
                last = i;
        if (last != STRING_NOTFOUND)
            base.Erase(0, static_cast<USHORT>(last + 1));
    }
    if (USHORT colon = base.Search(':'); colon != STRING_NOTFOUND)
        base.Erase(0, static_cast<USHORT>(colon + 1));
    if (USHORT dot = base.Search('.'); dot != STRING_NOTFOUND)
        base.Erase(dot);

    CONVCONTEXT ctx = CountryContext();
    // Cleared so that a value left from an earlier exchange is not taken for an answer;
    // HandleDdeMessage sets it when WM_DDE_INITIATEACK comes in.
    d->ddePartner = 0;
    WinDdeInitiate(self, base.GetStr(), kTopic, &ctx);
    if (!d->ddePartner)
    {
        if (!start || !StartApplication(app, args ? *args : String(), String(), nullptr))
            return FALSE;
        const ULONG begin = GetSystemTicks();
        while (!d->ddePartner && GetSystemTicks() - begin < 60000)
        {
            DosSleep(100);
            // Asked again in each round, because a request reaches only windows that exist at that
            // moment, and the new program needs time to make its own.
            WinDdeInitiate(self, base.GetStr(), kTopic, &ctx);
        }
        if (!d->ddePartner)
            return FALSE;
    }
    const HWND partner = d->ddePartner;
    if (PDDESTRUCT poke = MakeBlock(DDE_FACKREQ, DDEFMT_TEXT, event, &data))
        WinDdePostMsg(partner, self, WM_DDE_POKE, poke, DDEPM_RETRY);
    QMSG q;
    // AwaitMessage takes the message from the queue, past HandleDdeMessage, so its block has to be
    // freed here.
    if (AwaitMessage(self, WM_DDE_ACK, 10000, q))
        FreeAckBlock(q.mp2);
    WinDdePostMsg(partner, self, WM_DDE_TERMINATE, nullptr, 0);
    // The partner's answering terminate is taken out here, as HandleDdeMessage would answer it
    // with yet another.
    AwaitMessage(self, WM_DDE_TERMINATE, 60000, q);
    d->ddePartner = 0;
    return TRUE;
}

BOOL Application::StartApplication(const String& program, const String& args, const String& mode,
                                   ApplicationAddress* started)
{
    String name = program;
    if (program.Search(':') != STRING_NOTFOUND)
    {
        DirEntry entry(program);
        entry.ToAbs();
        name = entry.GetFull();
    }
    else if (const char* path = std::getenv("PATH"))
    {
        DirEntry entry(program);
        // The current directory is searched ahead of PATH; when nothing is found the name is tried
        // as given.
        if (entry.Find(String(".;") + path))
            name = entry.GetFull();
    }
    String inputs = args;
    STARTDATA sd{};
    sd.Length = 60;
    // DosStartSession reports a process id only for a related session, so one is asked for when
    // `started` wants the id.
    sd.Related = started ? SSF_RELATED_CHILD : SSF_RELATED_INDEPENDENT;
    sd.FgBg = SSF_FGBG_FORE;
    String pgm = name;
    ULONG appType = 0;
    const bool known = DosQueryAppType(name.GetStr(), &appType) == NO_ERROR;
    const bool dos = known && (appType & FAPPTYP_DOS);
    if (known && (appType & (FAPPTYP_WINDOWSREAL | FAPPTYP_WINDOWSPROT | FAPPTYP_WINDOWSPROT31)))
    {
        pgm = "win.com";
        inputs = name;
        sd.SessionType = PROG_31_ENHSEAMLESSCOMMON;
    }
    else if (mode.Len() > 4)
    {
        // The first four characters are skipped and the next two read as a number, so "xxxx10"
        // selects the full-screen case.
        switch (static_cast<USHORT>(mode.Copy(4, 2)))
        {
        case 2:
            sd.PgmControl = SSF_CONTROL_MINIMIZE;
            sd.FgBg = SSF_FGBG_BACK;
            if (dos)
                sd.SessionType = SSF_TYPE_WINDOWEDVDM;
            break;
        case 3:
            sd.PgmControl = SSF_CONTROL_MAXIMIZE;
            if (dos)
                sd.SessionType = SSF_TYPE_WINDOWEDVDM;
            break;
        case 10:
            sd.SessionType = dos ? SSF_TYPE_VDM : SSF_TYPE_FULLSCREEN;
            break;
        default:
            break;
        }
    }
    // The pointers lead into the local strings, so they are taken after the last change to them.
    sd.PgmName = pgm.GetCharStr();
    sd.PgmInputs = reinterpret_cast<PBYTE>(inputs.GetCharStr());
    ULONG session = 0;
    PID pid = 0;
    const APIRET rc = DosStartSession(&sd, &session, &pid);
    // Being started in the background still counts as started.
    if (rc != NO_ERROR && rc != ERROR_SMG_START_IN_BACKGROUND)
        return FALSE;
    if (started)
        started->m_connectionId = pid;
    return TRUE;
}

MRESULT HandleDdeMessage(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    LUDATA* d = GetLUData();
    switch (msg)
    {
    case WM_DDE_INITIATE:
    {
        const auto* init = static_cast<const DDEINIT*>(PVOIDFROMMP(mp2));
        const HWND initiator = HWNDFROMMP(mp1);
        // Only the application window answers, and never to an initiate from itself or its frame,
        // so the program does not converse with itself.
        if (!init || !window || window != d->appWindow || initiator == hwnd ||
            initiator == d->appWindow->Impl().GetFrameHandle() || !init->pszAppName || !init->pszTopic)
            return nullptr;
        const String app(init->pszAppName);
        if (app.Upper() != Application::GetAppName().Upper() ||
            String(init->pszTopic).Upper() != "LUAPPEVENT")
            return nullptr;
        std::strncpy(d->eventSender, init->pszAppName, sizeof d->eventSender - 1);
        d->eventSender[sizeof d->eventSender - 1] = 0;
        CONVCONTEXT ctx = CountryContext();
        WinDdeRespond(initiator, hwnd, Application::GetAppName().GetStr(), kTopic, &ctx);
        return nullptr;
    }
    case WM_DDE_POKE:
    {
        void* block = PVOIDFROMMP(mp2);
        const HWND sender = HWNDFROMMP(mp1);
        ULONG size = 0, flags = 0;
        DdeBlockContents contents;
        const bool good =
            block && DosQueryMem(block, &size, &flags) == NO_ERROR && ReadDdeBlock(block, size, contents);
        // The contents are Strings of their own by now, so the block goes back at once, readable
        // or not.
        if (block)
            DosFreeMem(block);
        if (!good)
            return nullptr;
        // The acknowledgement goes out before the event runs, because a sender in PostAppEvent
        // waits only 10 seconds for it and a handler may take longer.
        if (contents.status & DDE_FACKREQ)
            if (PDDESTRUCT ack = MakeBlock(DDE_FACK, contents.format, contents.item, nullptr))
                WinDdePostMsg(sender, hwnd, WM_DDE_ACK, ack, DDEPM_RETRY);
        if (Application* app = GetpApp())
            app->AppEvent(ApplicationEvent(String(d->eventSender),
                                           ApplicationAddress(String(), String(), WindowNumber(sender)),
                                           contents.item, contents.data));
        return nullptr;
    }
    case WM_DDE_ACK:
    {
        // An acknowledgement nobody waits for any more: checked like any block, then freed.
        void* block = PVOIDFROMMP(mp2);
        ULONG size = 0, flags = 0;
        DdeBlockContents contents;
        if (block && DosQueryMem(block, &size, &flags) == NO_ERROR)
            ReadDdeBlock(block, size, contents);
        FreeAckBlock(mp2);
        return nullptr;
    }
    case WM_DDE_TERMINATE:
        WinDdePostMsg(HWNDFROMMP(mp1), hwnd, WM_DDE_TERMINATE, nullptr, 0);
        return nullptr;
    case WM_DDE_INITIATEACK:
        // When several programs answer, the last one heard becomes the partner.
        d->ddePartner = HWNDFROMMP(mp1);
        if (PVOID init = PVOIDFROMMP(mp2))
            DosFreeMem(init);
        return nullptr;
    default:
        return nullptr;
    }
}
