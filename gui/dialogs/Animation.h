// A sequence of bitmap frames placed in a common canvas, each shown for its own wait, played by
// a timer on one or several devices at once with frame disposal and a loop count; with its own
// stream form (the whole picture, the markers "VRAN" "IMI1", the frames).
#pragma once

#include "gui/app/Timer.h"
#include "gui/base/BitmapEx.h"
#include "tools/containers/Link.h"
#include "tools/containers/Pair.h"
#include "tools/containers/Rectangle.h"

#include <memory>
#include <vector>

class LuStream;
class OutputDevice;

inline constexpr ULONG ANIMATION_MARKER_1 = 0x5652414E;
inline constexpr ULONG ANIMATION_MARKER_2 = 0x494D4931;
inline constexpr ULONG BITMAPEX_MARKER_1 = 0x25091962;
inline constexpr ULONG BITMAPEX_MARKER_2 = 0xACB20201;

inline constexpr ULONG DISPOSE_NOT = 0;
inline constexpr ULONG DISPOSE_BACK = 1;
inline constexpr ULONG DISPOSE_PREVIOUS = 2;

struct AnimationBitmap
{
    BitmapEx bitmap;
    Point position;
    Size size;
    Size canvasSize;
    ULONG wait = 0; // hundredths of a second
    ULONG loopCount = 0;
    ULONG disposal = DISPOSE_NOT;
    BYTE flag = 0;
};

// Reads a bitmap and, when the BitmapEx markers follow, its transparency; without them the
// stream is left just behind the bitmap. FALSE (stream in error) when no bitmap could be read.
BOOL ReadBitmapEx(LuStream& stream, BitmapEx& bitmapEx);
// What follows the BitmapEx markers: the kind byte, then the mask or the colour.
BitmapEx ReadTransparency(LuStream& stream, const Bitmap& bitmap);

class Animation
{
public:
    Animation();
    Animation(const Animation& other);
    Animation& operator=(const Animation& other);
    ~Animation();

    BOOL InsertAnimationBitmap(const AnimationBitmap& frame);
    const AnimationBitmap& GetAnimationBitmap(USHORT index) const { return *m_frames[index]; }
    void ReplaceAnimationBitmap(const AnimationBitmap& frame, USHORT index);
    USHORT Count() const { return static_cast<USHORT>(m_frames.size()); }
    void Clear();

    BOOL Start(OutputDevice* device, const Point& pos, LONG id = 0);
    BOOL Start(OutputDevice* device, const Point& pos, const Size& size, LONG id = 0);
    void Stop(OutputDevice* device = nullptr, LONG id = 0);
    void Draw(OutputDevice* device, const Point& pos) const;
    void Draw(OutputDevice* device, const Point& pos, const Size& size) const;

    void SetNotifyHdl(const Link& link) { m_notifyHdl = link; }
    void SetBitmapEx(const BitmapEx& whole) { m_whole = whole; }
    const BitmapEx& GetBitmapEx() const { return m_whole; }
    const Size& GetDisplaySizePixel() const { return m_canvasSize; }
    ULONG GetLoopCount() const { return m_loopsLeft; }
    void SetLoopCount(ULONG loops) { m_loopsLeft = loops; }
    BOOL IsPlaying() const { return m_playing; }
    BOOL IsFinished() const { return m_finished; }
    ULONG GetCurrentFrame() const { return m_frameIndex; }
    USHORT GetViewCount() const { return static_cast<USHORT>(m_views.size()); }

    friend LuStream& operator<<(LuStream& stream, const Animation& animation);
    friend LuStream& operator>>(LuStream& stream, Animation& animation);

private:
    struct View;
    BOOL StartView(OutputDevice* device, const Point& pos, const Size* size, LONG id);
    void DrawFrame(View& view, const AnimationBitmap& frame);
    LONG StepHdl(Timer*);
    void CopyFrom(const Animation& other);

    std::vector<std::unique_ptr<AnimationBitmap>> m_frames;
    std::vector<std::unique_ptr<View>> m_views;
    Link m_notifyHdl;
    BitmapEx m_whole;
    Timer m_timer;
    Size m_canvasSize;
    std::unique_ptr<Rectangle> m_clip;
    ULONG m_loopsLeft = 1;
    ULONG m_frameIndex = 0;
    ULONG m_previousDisposal = DISPOSE_NOT;
    BYTE m_firstStep = FALSE;
    BYTE m_playing = FALSE;
    BYTE m_finished = FALSE;
};
