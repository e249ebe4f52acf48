/*
 * Drives a multimedia device by command messages sent through a module loaded at run time. Each
 * Sound owns a SoundData with its device id, flags and play range, plus a hidden object window;
 * the shared MciModule hangs on the library data. Play opens the device when needed and starts it,
 * and the device's answer comes back as MM_MCINOTIFY to that window, whose procedure passes it to
 * ImplNotification for looping and the user's handler. Failing commands are turned into lastError
 * by Check. Sounds hold a plain pointer to the module, so they must be gone before ImplDeInit.
 */
#include "gui/app/Sound.h"

#include "gui/base/LuData.h"
#include "gui/base/LuOwned.h"
#include "os2/DosModules.h"
#include "os2/Mci.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinWindows.h"

namespace
{
// MapError turns this into SOUNDERR_NOTSUPPORTED, so a missing module takes the same error path as
// a failing command.
constexpr ULONG kNoMultimedia = 5010;
} // namespace

// The multimedia module and its one entry, shared by all sounds.
struct MciModule
{
    HMODULE module = 0;
    PFNMCISENDCOMMAND send = nullptr;

    MciModule()
    {
        char fail[16] = {};
        if (DosLoadModule(fail, sizeof fail, "MDM", &module) != 0)
        {
            // Zero tells the destructor that there is nothing to free.
            module = 0;
            return;
        }
        // If the entry is not found the module stays loaded but send stays null, and every command
        // answers kNoMultimedia.
        PFN entry = nullptr;
        if (DosQueryProcAddr(module, 0, "mciSendCommand", &entry) == 0)
            send = reinterpret_cast<PFNMCISENDCOMMAND>(entry);
    }
    ~MciModule()
    {
        if (module)
            DosFreeModule(module);
    }
    MciModule(const MciModule&) = delete;
    MciModule& operator=(const MciModule&) = delete;

    ULONG SendCommand(USHORT device, USHORT message, ULONG flags, void* params, USHORT user) const
    {
        return send ? send(device, message, flags, params, user) : kNoMultimedia;
    }
};

namespace
{
MciModule* Module()
{
    // Loaded with the first Sound, not at program start; a failed load is kept too and not
    // repeated.
    LUDATA* d = GetLUData();
    if (!d->soundData)
        d->soundData.reset(new MciModule);
    return d->soundData.get();
}

MRESULT SoundWinProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

bool g_classRegistered = false; // until library shut-down

bool RegisterSoundClass()
{
    // The 4 extra bytes hold each window's SoundData pointer at offset 0.
    if (!g_classRegistered)
        g_classRegistered = WinRegisterClass(GetLUData()->hab, "SoundWin", &SoundWinProc, 0, 4) != FALSE;
    return g_classRegistered;
}

ULONG ToMs(const Time& time)
{
    // 1:02:03.45 gives 3600000 + 120000 + 3000 + 450 = 3723450.
    return time.GetHour() * 3600000u + time.GetMin() * 60000u + time.GetSec() * 1000u +
           time.Get100Sec() * 10u;
}
} // namespace

struct SoundData
{
    MciModule* mci = nullptr;
    Sound* owner = nullptr;
    // Zero means that no device is open.
    USHORT device = 0;
    HWND notifyWindow = 0;
    SoundError lastError = SOUNDERR_NONE;
    String name;
    BYTE paused = 0, opened = 0, nameChanged = 0, playing = 0, notifyArg = 0, loop = 0;
    ULONG lastNotification = 0;
    ULONG start = 0;
    // Stands for no end limit; a start of 0 likewise means no start limit.
    ULONG end = 0xFFFFFFFF;

    ULONG Send(USHORT message, ULONG flags, void* params) const
    {
        return mci->SendCommand(device, message, flags, params, 0);
    }
    // A failing command becomes the last error; TRUE when it succeeded.
    bool Check(ULONG answer)
    {
        // Success leaves an earlier error standing; Play and ClearError reset it.
        if (answer)
            lastError = Sound::MapError(answer);
        return answer == 0;
    }
    bool Close(bool notify)
    {
        if (!device)
            return true;
        MCI_GENERIC_PARMS p{notify ? notifyWindow : 0};
        const ULONG answer = Send(MCI_CLOSE, notify ? MCI_NOTIFY : MCI_WAIT, &p);
        // The id and flags are dropped whatever the answer, so after a failed close the sound
        // still counts as closed and the next Play opens afresh.
        device = 0;
        opened = paused = playing = 0;
        return Check(answer);
    }
    bool Open()
    {
        MCI_OPEN_PARMS open{};
        open.pszElementName = name.GetStr();
        // There is no device id yet, so the command goes out with 0 and the id comes back in the
        // parameters.
        if (!Check(mci->SendCommand(0, MCI_OPEN, MCI_READONLY | MCI_OPEN_ELEMENT | MCI_WAIT, &open, 0)))
            return false;
        device = open.usDeviceID;
        opened = 1;
        MCI_SET_PARMS set{};
        set.ulTimeFormat = MCI_FORMAT_MILLISECONDS;
        // Start, end and length are handled in milliseconds, hence this format. A refusal is
        // recorded in lastError but does not fail the open.
        Check(Send(MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &set));
        return true;
    }
};

namespace
{
MRESULT SoundWinProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == MM_MCINOTIFY)
    {
        // The pointer is null before the constructor sets it and after the destructor clears it;
        // notifications arriving then are dropped.
        if (auto* data = static_cast<SoundData*>(WinQueryWindowPtr(hwnd, 0)))
            data->owner->ImplNotification(SHORT1FROMMP(mp1));
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
} // namespace

Sound::Sound() : m_data(new SoundData)
{
    m_data->mci = Module();
    m_data->owner = this;
    if (RegisterSoundClass())
        m_data->notifyWindow = WinCreateWindow(HWND_OBJECT, "SoundWin", "Sound", 0, 0, 0, 0, 0, 0,
                                               HWND_BOTTOM, 0, nullptr, nullptr);
    if (m_data->notifyWindow)
        WinSetWindowPtr(m_data->notifyWindow, 0, m_data);
}

Sound::~Sound()
{
    // The device is closed first and waited for, then the window is detached from the data before
    // both go.
    m_data->Close(false);
    if (m_data->notifyWindow)
    {
        WinSetWindowPtr(m_data->notifyWindow, 0, nullptr);
        WinDestroyWindow(m_data->notifyWindow);
    }
    delete m_data;
}

void Sound::Notify()
{
    m_notifyHdl.Call(this);
}

void Sound::SetSoundName(const String& name)
{
    m_data->name = name;
    // The open device keeps the old file until the next Play or Len closes it.
    m_data->nameChanged = 1;
}

const String& Sound::GetSoundName() const
{
    return m_data->name;
}

BOOL Sound::Play(BYTE notify)
{
    SoundData& s = *m_data;
    if (s.nameChanged)
    {
        s.Close(false);
        s.nameChanged = 0;
    }
    // A sound already playing is left alone, not restarted.
    if (s.playing)
        return TRUE;
    s.lastError = SOUNDERR_NONE;
    // A device left open by an earlier play is rewound; a paused one keeps its position. A failed
    // seek is recorded but does not stop the play.
    if (s.device && !s.paused)
    {
        MCI_SEEK_PARMS seek{s.notifyWindow, 0};
        s.Check(s.Send(MCI_SEEK, MCI_TO | MCI_WAIT, &seek));
    }
    else if (!s.device && !s.Open())
        return FALSE;
    s.playing = s.paused = 0;
    MCI_PLAY_PARMS play{notify ? s.notifyWindow : 0, s.start, s.end};
    // Without notify the call returns when the sound has ended, which is why playing is set just
    // for the notifying case.
    ULONG flags = notify ? MCI_NOTIFY : MCI_WAIT;
    if (s.start != 0)
        flags |= MCI_FROM;
    if (s.end != 0xFFFFFFFF)
        flags |= MCI_TO;
    if (!s.Check(s.Send(MCI_PLAY, flags, &play)))
        return FALSE;
    s.notifyArg = notify;
    if (notify)
        s.playing = 1;
    return TRUE;
}

BOOL Sound::Stop(BYTE notify)
{
    // Stopping closes the device, so the next Play opens it again.
    return m_data->Close(notify != 0);
}

BOOL Sound::Pause(BYTE notify)
{
    SoundData& s = *m_data;
    if (s.device && s.playing)
    {
        MCI_GENERIC_PARMS p{s.notifyWindow};
        if (s.Check(s.Send(MCI_PAUSE, notify ? MCI_NOTIFY : MCI_NOTIFY | MCI_WAIT, &p)))
        {
            s.paused = 1;
            s.playing = 0;
        }
    }
    // An idle sound answers FALSE, one already paused answers TRUE.
    return s.paused;
}

BOOL Sound::IsPlaying() const
{
    return m_data->playing;
}

BOOL Sound::SetLoopMode(BYTE loop)
{
    m_data->loop = loop;
    return TRUE;
}

BOOL Sound::IsLoopMode() const
{
    return m_data->loop;
}

BOOL Sound::SetStartTime(const Time& time)
{
    const ULONG ms = ToMs(time);
    // Equal times are allowed. To move a range of 1000 to 2000 up to 3000 to 4000, set the end
    // first, or this test refuses the new start.
    if (ms > m_data->end)
    {
        m_data->lastError = SOUNDERR_RANGE;
        return FALSE;
    }
    m_data->start = ms;
    return TRUE;
}

BOOL Sound::SetEndTime(const Time& time)
{
    const ULONG ms = ToMs(time);
    if (ms < m_data->start)
    {
        m_data->lastError = SOUNDERR_RANGE;
        return FALSE;
    }
    m_data->end = ms;
    return TRUE;
}

Time Sound::Len()
{
    SoundData& s = *m_data;
    // A pending name closes the old device, even while it plays, so that the length is that of the
    // new file.
    if (s.nameChanged)
    {
        s.Close(false);
        s.nameChanged = 0;
    }
    // A device opened just for the question is closed again; one already open is left as it is.
    const bool openedHere = !s.device;
    if (openedHere && !s.Open())
        return Time(0);
    MCI_STATUS_PARMS status{};
    status.ulItem = MCI_STATUS_LENGTH;
    const bool ok = s.Check(s.Send(MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, &status));
    if (openedHere)
        s.Close(false);
    Time length(0);
    if (ok)
        length.MakeTimeFromMS(static_cast<LONG>(status.ulReturn));
    return length;
}

ULONG Sound::GetLastNotification() const
{
    return m_data->lastNotification;
}

SoundError Sound::GetLastError() const
{
    return m_data->lastError;
}

void Sound::ClearError()
{
    m_data->lastError = SOUNDERR_NONE;
}

void Sound::ImplNotification(USHORT code)
{
    SoundData& s = *m_data;
    switch (code)
    {
    case MCI_NOTIFY_SUCCESSFUL:
        s.lastNotification = SOUND_NOTIFY_ENDED;
        if (s.playing)
        {
            // Cleared before the restart, since Play returns at once while it is set. Close clears
            // it as well, so the notification of a close does not start the loop again.
            s.playing = 0;
            if (s.loop && s.notifyArg)
                Play(s.notifyArg);
        }
        // Called after the restart, so the handler of a looping sound finds IsPlaying true.
        Notify();
        break;
    case MCI_NOTIFY_SUPERSEDED:
        // The handler is not called and lastNotification keeps its value.
        break;
    case MCI_NOTIFY_ABORTED:
        s.lastNotification = SOUND_NOTIFY_ABORTED;
        Notify();
        break;
    default:
        s.lastNotification = SOUND_NOTIFY_ERROR;
        Notify();
        break;
    }
}

void Sound::Beep(SoundType type)
{
    // Default, info and query sounds share the note tone.
    const ULONG tone = type == SOUND_WARNING ? WA_WARNING : type == SOUND_ERROR ? WA_ERROR : WA_NOTE;
    WinAlarm(HWND_DESKTOP, tone);
}

SoundError Sound::MapError(ULONG mciError)
{
    struct Row
    {
        ULONG mci;
        SoundError error;
    };
    static constexpr Row rows[] = {{0, 0},    {5010, 3}, {5032, 4}, {5020, 10}, {5031, 9},
                                   {5022, 3}, {5016, 3}, {5025, 5}, {5019, 5},  {5006, 6},
                                   {5007, 9}, {5008, 7}, {5026, 2}, {5018, 8}};
    // Example: 5010 gives 3, SOUNDERR_NOTSUPPORTED; a number without a row falls through to the
    // general error.
    for (const Row& r : rows)
        if (r.mci == mciError)
            return r.error;
    return SOUNDERR_GENERAL;
}

void Sound::ImplDeInit()
{
    LUDATA* d = GetLUData();
    d->soundData.reset();
    // Lets the next Sound register the window class again after a restart of the library.
    g_classRegistered = false;
}

void LuDeleter::operator()(MciModule* p) const
{
    // Defined here because MciModule is a complete type just in this file, and deleting it must
    // run its destructor to free the module.
    delete p;
}
