// Sound: plays a sound file through the multimedia module "MDM" (reached at run time) and tells
// the end of a play through Notify; Beep gives the system alarm tones. Without the module every
// sound operation fails with SOUNDERR_NOTSUPPORTED and the program runs on.
#pragma once

#include "tools/containers/Link.h"
#include "tools/intl/Time.h"
#include "tools/text/String.h"

using SoundError = USHORT;
inline constexpr SoundError SOUNDERR_NONE = 0;
inline constexpr SoundError SOUNDERR_GENERAL = 1;      // any multimedia error not listed
inline constexpr SoundError SOUNDERR_RANGE = 2;        // an impossible start or end time
inline constexpr SoundError SOUNDERR_NOTSUPPORTED = 3; // no multimedia support (or no device for it)

using SoundType = USHORT;
inline constexpr SoundType SOUND_DEFAULT = 0;
inline constexpr SoundType SOUND_INFO = 1;
inline constexpr SoundType SOUND_WARNING = 2;
inline constexpr SoundType SOUND_ERROR = 3;
inline constexpr SoundType SOUND_QUERY = 4;

// How the last play ended (GetLastNotification).
inline constexpr ULONG SOUND_NOTIFY_ENDED = 1;
inline constexpr ULONG SOUND_NOTIFY_ABORTED = 2;
inline constexpr ULONG SOUND_NOTIFY_ERROR = 3;

struct SoundData;

class Sound
{
public:
    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Calls the notify handler with the sound.
    virtual void Notify();

    void SetSoundName(const String& name);
    const String& GetSoundName() const;
    BOOL Play(BYTE notify = TRUE);
    BOOL Stop(BYTE notify = FALSE);
    BOOL Pause(BYTE notify = FALSE);
    BOOL IsPlaying() const;
    BOOL SetLoopMode(BYTE loop);
    BOOL IsLoopMode() const;
    BOOL SetStartTime(const Time& time);
    BOOL SetEndTime(const Time& time);
    Time Len();
    ULONG GetLastNotification() const;
    SoundError GetLastError() const;
    void ClearError();
    void SetNotifyHdl(const Link& link) { m_notifyHdl = link; }
    const Link& GetNotifyHdl() const { return m_notifyHdl; }

    static void Beep(SoundType type = SOUND_DEFAULT);
    // The multimedia error as a SoundError.
    static SoundError MapError(ULONG mciError);
    // Library shut-down: the multimedia module is let go.
    static void ImplDeInit();

    // What the notify window hands on: the notification code of MM_MCINOTIFY.
    void ImplNotification(USHORT code);

private:
    SoundData* m_data;
    Link m_notifyHdl;
};
