/*
 * Plays a list of bitmap frames on one or more output devices, driven by a timer, and reads and
 * writes such lists as streams. Starting on a window adds a view and draws the first frame at
 * once; drawing a frame arms the timer, and each timer step moves on to the next frame and draws
 * it in the remaining views. All views share one frame index and one loop counter, so they run in
 * step. A frame is composed off screen: the device's content is fetched, the previous frame is
 * undone as its disposal asks, and the new one is drawn over it.
 */
#include "gui/dialogs/Animation.h"

#include "gui/base/OutputDevice.h"
#include "gui/base/VirtualDevice.h"
#include "tools/error/ErrCode.h"
#include "tools/stream/LuStream.h"

#include <algorithm>

namespace
{
// Frame geometry beyond this is taken as damage.
constexpr LONG MAX_EXTENT = 0x7FFF;

// A wait of 0 still waits a hundredth, so that a timer never spins.
ULONG TimeoutOf(ULONG wait)
{
    // Times ten turns hundredths of a second into milliseconds: a wait of 7 gives 70, while 0 and
    // 1 both give 10.
    return std::max<ULONG>(wait, 1) * 10;
}

LONG Scaled(LONG v, LONG num, LONG den)
{
    // The product is formed in long long so that it cannot overflow before the division. Fractions
    // are cut off: 5 scaled by 100/30 gives 16. An empty canvas as divisor gives 0 instead of a
    // division by zero.
    return den < 1 ? 0 : static_cast<LONG>(static_cast<long long>(v) * num / den);
}
} // namespace

// One place where the animation is showing. The device is not owned, so it has to outlive the view
// or be stopped first.
struct Animation::View
{
    Bitmap saved;      // what lay under the last frame
    Bitmap background; // the device under the whole animation
    // In pixels of the off-screen device, already scaled if the view is; outPos and outSize below
    // are in the device's logical units.
    Point lastPos;
    Size lastSize;
    Point outPos;
    Size outSize;
    OutputDevice* device = nullptr;
    BOOL scaled = FALSE;
    LONG id = 0;
};

// Expects the two markers to have been read already. Any kind other than the two tested gives an
// opaque bitmap.
BitmapEx ReadTransparency(LuStream& stream, const Bitmap& bitmap)
{
    BYTE kind = 0;
    stream >> kind;
    if (kind == TRANSPARENT_BITMAP)
    {
        Bitmap mask;
        stream >> mask;
        return BitmapEx(bitmap, mask);
    }
    if (kind == TRANSPARENT_COLOR)
    {
        Color colour;
        stream >> colour;
        return BitmapEx(bitmap, colour);
    }
    return BitmapEx(bitmap);
}

BOOL ReadBitmapEx(LuStream& stream, BitmapEx& bitmapEx)
{
    Bitmap bitmap;
    stream >> bitmap;
    if (stream.GetError() || !bitmap)
    {
        // A bitmap that came out empty without a stream error is turned into one, so that callers
        // checking only the stream notice it too.
        if (!stream.GetError())
            stream.SetError(ERRCODE_GENERAL);
        return FALSE;
    }
    // The markers are optional, so the place before them is kept. If something else follows, or
    // the stream ends here, the error is cleared and the position put back for the next reader.
    const ULONG behind = stream.Tell();
    ULONG m1 = 0, m2 = 0;
    stream >> m1 >> m2;
    if (!stream.GetError() && m1 == BITMAPEX_MARKER_1 && m2 == BITMAPEX_MARKER_2)
    {
        bitmapEx = ReadTransparency(stream, bitmap);
        return !stream.GetError();
    }
    stream.ResetError();
    stream.Seek(behind);
    bitmapEx = BitmapEx(bitmap);
    return TRUE;
}

Animation::Animation()
{
    // The copy constructor goes through here as well, which ties each object's timer to that
    // object and not to the one it was copied from.
    m_timer.SetTimeoutHdl(Link::Create<&Animation::StepHdl>(this));
}

Animation::Animation(const Animation& other) : Animation()
{
    CopyFrom(other);
}

Animation& Animation::operator=(const Animation& other)
{
    if (this != &other)
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

// Frames are duplicated, not shared. Views, timer, clip and notify handler are left out, so a copy
// of a running animation is not itself running.
void Animation::CopyFrom(const Animation& other)
{
    for (const auto& f : other.m_frames)
        m_frames.push_back(std::make_unique<AnimationBitmap>(*f));
    m_canvasSize = other.m_canvasSize;
    m_whole = other.m_whole;
    m_loopsLeft = other.m_loopsLeft;
    m_frameIndex = other.m_frameIndex;
    m_finished = other.m_finished;
}

Animation::~Animation()
{
    m_timer.Stop();
}

BOOL Animation::InsertAnimationBitmap(const AnimationBitmap& frame)
{
    if (m_playing)
        return FALSE;
    // The canvas grows to the largest extent on each axis separately: frames with canvases of 20 x
    // 10 and 10 x 30 make one of 20 x 30.
    m_canvasSize = Size(std::max(m_canvasSize.Width(), frame.canvasSize.Width()),
                        std::max(m_canvasSize.Height(), frame.canvasSize.Height()));
    m_frames.push_back(std::make_unique<AnimationBitmap>(frame));
    return TRUE;
}

void Animation::ReplaceAnimationBitmap(const AnimationBitmap& frame, USHORT index)
{
    if (index < m_frames.size())
        m_frames[index] = std::make_unique<AnimationBitmap>(frame);
}

void Animation::Clear()
{
    m_timer.Stop();
    m_playing = FALSE;
    m_canvasSize = Size(0, 0);
    m_frames.clear();
    m_views.clear();
    m_clip.reset();
}

BOOL Animation::Start(OutputDevice* device, const Point& pos, LONG id)
{
    return StartView(device, pos, nullptr, id);
}

BOOL Animation::Start(OutputDevice* device, const Point& pos, const Size& size, LONG id)
{
    return StartView(device, pos, &size, id);
}

BOOL Animation::StartView(OutputDevice* device, const Point& pos, const Size* size, LONG id)
{
    if (m_frames.empty() || !device)
        return FALSE;
    const AnimationBitmap& shown = m_finished ? *m_frames.back() : *m_frames.front();
    // Only windows are animated. Any other device gets a single still picture, with no view and no
    // timer.
    if (device->GetOutDevType() != OUTDEV_WINDOW)
    {
        if (size)
            shown.bitmap.Draw(device, pos, *size);
        else
            shown.bitmap.Draw(device, pos);
        return TRUE;
    }
    auto view = std::make_unique<View>();
    // Starting again with the same device and id replaces the old view. With id 0 this ends all
    // views on the device.
    Stop(device, id);
    m_firstStep = m_finished ? FALSE : TRUE;
    Point outPos = pos;
    Size outSize = size ? *size : device->PixelToLogic(m_canvasSize);
    if (size)
    {
        // A negative extent mirrors that axis: the area moves to its other side.
        if (outSize.Width() < 0)
        {
            // The given position stays the far edge: x 100 with width -20 becomes x 81 with width
            // 20, covering 81 to 100.
            outPos.X() += outSize.Width() + 1;
            outSize.Width() = -outSize.Width();
        }
        if (outSize.Height() < 0)
        {
            outPos.Y() += outSize.Height() + 1;
            outSize.Height() = -outSize.Height();
        }
    }
    // Has to be taken before the first frame is drawn, and is fetched only if some frame will ask
    // for the background back.
    if (std::any_of(m_frames.begin(), m_frames.end(),
                    [](const auto& f) { return f->disposal == DISPOSE_BACK; }))
        view->background = device->GetBitmap(outPos, outSize);
    view->device = device;
    view->outPos = outPos;
    view->outSize = outSize;
    view->scaled = size != nullptr;
    view->id = id;
    // The view object stays where it is when its owner moves into the list. DrawFrame may remove
    // it, so raw must not be used after that call.
    View* raw = view.get();
    m_views.push_back(std::move(view));
    m_loopsLeft = shown.loopCount;
    m_frameIndex = m_finished ? static_cast<ULONG>(m_frames.size() - 1) : 0;
    m_clip.reset();
    // Later frames are drawn from the timer, when the device may have another clip region, so the
    // present one is remembered, reduced to its bounding rectangle.
    if (device->IsClipRegion())
        m_clip = std::make_unique<Rectangle>(device->GetClipRegion().GetBoundRect());
    DrawFrame(*raw, shown);
    // A finished animation only shows its last frame again: the picture stays on the device, but
    // the view and the timer are dropped.
    if (m_finished)
    {
        m_timer.Stop();
        m_playing = FALSE;
        Stop(device, id);
    }
    return TRUE;
}

// A null device and an id of 0 each match everything: both together stop all views, an id alone
// stops that id on every device. The timer goes on while any view is left.
void Animation::Stop(OutputDevice* device, LONG id)
{
    m_views.erase(std::remove_if(m_views.begin(), m_views.end(),
                                 [&](const auto& v)
                                 {
                                     if (id)
                                         return v->id == id && (!device || v->device == device);
                                     return !device || v->device == device;
                                 }),
                  m_views.end());
    if (m_views.empty())
    {
        m_timer.Stop();
        m_playing = FALSE;
    }
}

void Animation::DrawFrame(View& view, const AnimationBitmap& frame)
{
    OutputDevice* device = view.device;
    if (m_firstStep)
        m_playing = TRUE;
    else
        m_timer.Stop();
    // A view that left the device's area stops itself.
    const Rectangle area(Point(0, 0), device->PixelToLogic(device->GetOutputSizePixel()));
    // Stop destroys the view that was passed in, so this has to return without touching it again.
    if (!Rectangle(view.outPos, view.outSize).IsOver(area))
    {
        const LONG id = view.id;
        Stop(device, id);
        return;
    }
    // The frame's place in canvas pixels, scaled into the view.
    Point fpos = frame.position;
    Size fsize = frame.size;
    Size canvas = m_canvasSize;
    const Size outPixel = device->LogicToPixel(view.outSize);
    if (view.scaled)
    {
        // With a canvas 100 pixels wide shown 200 wide, a frame at x 10 with width 30 lands at x
        // 20 with width 60.
        fpos = Point(Scaled(fpos.X(), outPixel.Width(), canvas.Width()),
                     Scaled(fpos.Y(), outPixel.Height(), canvas.Height()));
        fsize = Size(Scaled(fsize.Width(), outPixel.Width(), canvas.Width()),
                     Scaled(fsize.Height(), outPixel.Height(), canvas.Height()));
        canvas = outPixel;
    }
    VirtualDevice work(*device);
    if (!work.SetOutputSizePixel(canvas))
        return;
    // The starting point is what the device shows now, which still includes the previous frame;
    // that is why it is undone next.
    work.DrawOutDev(Point(0, 0), canvas, view.outPos, view.outSize, *device);
    if (!m_firstStep)
    {
        if (m_previousDisposal == DISPOSE_BACK && !!view.background)
        {
            work.Push();
            // Only the previous frame's area gets the background back. The clip is needed because
            // the background bitmap covers the whole canvas.
            work.IntersectClipRegion(Rectangle(view.lastPos, view.lastSize));
            work.DrawBitmap(Point(0, 0), canvas, view.background);
            work.Pop();
        }
        else if (m_previousDisposal != DISPOSE_NOT && !!view.saved)
            work.DrawBitmap(view.lastPos, view.lastSize, view.saved);
    }
    // A frame's disposal takes effect when the next one is drawn, so it is kept until then.
    m_previousDisposal = frame.disposal;
    // The order matters: the saved pixels must no longer contain the previous frame and not yet
    // contain this one.
    if (frame.disposal != DISPOSE_NOT && frame.disposal != DISPOSE_BACK)
        view.saved = work.GetBitmap(fpos, fsize);
    else
        view.saved = Bitmap();
    view.lastPos = fpos;
    view.lastSize = fsize;
    frame.bitmap.Draw(&work, fpos, fsize);
    if (m_clip)
    {
        device->Push();
        device->SetClipRegion(Region(*m_clip));
    }
    // The device is changed in one go from the finished picture, so the undoing is never visible
    // on it.
    device->DrawBitmap(view.outPos, view.outSize, work.GetBitmap(Point(0, 0), canvas));
    if (m_clip)
        device->Pop();
    m_timer.SetTimeout(TimeoutOf(frame.wait));
    m_timer.Start();
    m_firstStep = FALSE;
}

LONG Animation::StepHdl(Timer*)
{
    if (m_frames.empty())
    {
        Stop();
        return 0;
    }
    // The handler may stop or clear the animation, which empties the view list. The check after it
    // keeps the step from using frames that are gone.
    m_notifyHdl.Call(this);
    if (m_views.empty())
        return 0;
    if (++m_frameIndex >= m_frames.size())
    {
        // A count of 0 loops for ever. With 2, the first wrap lowers it to 1 and the second finds
        // 1 and stops, so the frames play twice.
        if (m_loopsLeft == 1)
        {
            Stop();
            // From now on Start and Draw show the last frame instead of the first.
            m_finished = TRUE;
            m_frameIndex = static_cast<ULONG>(m_frames.size() - 1);
            return 0;
        }
        if (m_loopsLeft != 0)
            --m_loopsLeft;
        m_frameIndex = 0;
    }
    const AnimationBitmap& frame = *m_frames[m_frameIndex];
    // Drawing may stop a view that left its device: walk a copy of the list.
    std::vector<View*> views;
    for (auto& v : m_views)
        views.push_back(v.get());
    // Looks each pointer up in the live list first; one that has been removed is only compared,
    // never followed.
    for (View* v : views)
        if (std::any_of(m_views.begin(), m_views.end(), [&](const auto& p) { return p.get() == v; }))
            DrawFrame(*v, frame);
    return 0;
}

void Animation::Draw(OutputDevice* device, const Point& pos) const
{
    if (m_frames.empty() || !device)
        return;
    const AnimationBitmap& f = m_finished ? *m_frames.back() : *m_frames.front();
    f.bitmap.Draw(device, pos + device->PixelToLogic(f.position), device->PixelToLogic(f.size));
}

void Animation::Draw(OutputDevice* device, const Point& pos, const Size& size) const
{
    // A canvas without extent would leave nothing to scale by, so it draws nothing.
    if (m_frames.empty() || !device || m_canvasSize.Width() < 1 || m_canvasSize.Height() < 1)
        return;
    const AnimationBitmap& f = m_finished ? *m_frames.back() : *m_frames.front();
    const Size px = device->LogicToPixel(size);
    const Point at(Scaled(f.position.X(), px.Width(), m_canvasSize.Width()),
                   Scaled(f.position.Y(), px.Height(), m_canvasSize.Height()));
    const Size sz(Scaled(f.size.Width(), px.Width(), m_canvasSize.Width()),
                  Scaled(f.size.Height(), px.Height(), m_canvasSize.Height()));
    f.bitmap.Draw(device, pos + device->PixelToLogic(at), device->PixelToLogic(sz));
}

// Writes a plain bitmap first, then the markers and the frames, so a reader that stops after the
// bitmap still has a still picture. An animation without frames writes nothing at all.
LuStream& operator<<(LuStream& stream, const Animation& a)
{
    if (a.m_frames.empty())
        return stream;
    const USHORT format = stream.GetNumberFormatInt();
    stream.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);
    if (!!a.m_whole.GetBitmap())
        stream << a.m_whole;
    else
        stream << a.m_frames.front()->bitmap;
    stream << ANIMATION_MARKER_1 << ANIMATION_MARKER_2;
    for (std::size_t i = 0; i < a.m_frames.size(); ++i)
    {
        const AnimationBitmap& f = *a.m_frames[i];
        stream << f.bitmap;
        stream << f.position << f.size << f.canvasSize;
        stream << static_cast<USHORT>(f.wait) << static_cast<USHORT>(f.disposal) << f.flag << f.loopCount;
        stream << ULONG(0) << ULONG(0) << ULONG(0);
        stream << USHORT(0); // an empty String
        // The number of frames still to come: three frames write 2, 1, 0, and the reader stops at
        // 0.
        stream << static_cast<USHORT>(a.m_frames.size() - 1 - i);
    }
    stream.SetNumberFormatInt(format);
    return stream;
}

LuStream& operator>>(LuStream& stream, Animation& a)
{
    a.Clear();
    const USHORT format = stream.GetNumberFormatInt();
    stream.SetNumberFormatInt(NUMBERFORMAT_INT_LITTLEENDIAN);
    const ULONG start = stream.Tell();
    ULONG m1 = 0, m2 = 0;
    stream >> m1 >> m2;
    // Two layouts are accepted: the markers at once, or a bitmap before them.
    bool framesFollow = !stream.GetError() && m1 == ANIMATION_MARKER_1 && m2 == ANIMATION_MARKER_2;
    if (!framesFollow)
    {
        stream.ResetError();
        stream.Seek(start);
        BitmapEx whole;
        if (ReadBitmapEx(stream, whole))
        {
            a.m_whole = whole;
            const ULONG behind = stream.Tell();
            stream >> m1 >> m2;
            framesFollow = !stream.GetError() && m1 == ANIMATION_MARKER_1 && m2 == ANIMATION_MARKER_2;
            if (!framesFollow)
            {
                // Just a bitmap, with no animation behind it: it is kept in m_whole, the frame
                // list stays empty, and the position returns to the bitmap's end.
                stream.ResetError();
                stream.Seek(behind);
            }
        }
    }
    bool first = true;
    while (framesFollow && !stream.GetError() && !stream.IsEof())
    {
        AnimationBitmap f;
        if (!ReadBitmapEx(stream, f.bitmap))
            break;
        USHORT wait = 0, disposal = 0, following = 0, nameLength = 0;
        ULONG reserved = 0;
        stream >> f.position >> f.size >> f.canvasSize;
        stream >> wait >> disposal >> f.flag >> f.loopCount;
        stream >> reserved >> reserved >> reserved >> nameLength;
        // Writing puts an empty name here; a longer one is skipped so that the next field is read
        // from the right place.
        if (nameLength)
            stream.SeekRel(nameLength);
        stream >> following;
        if (stream.GetError())
            break;
        const auto bad = [](LONG v) { return v < 0 || v > MAX_EXTENT; };
        if (bad(f.size.Width()) || bad(f.size.Height()) || bad(f.canvasSize.Width()) ||
            bad(f.canvasSize.Height()) || f.position.X() < -MAX_EXTENT || f.position.X() > MAX_EXTENT ||
            f.position.Y() < -MAX_EXTENT || f.position.Y() > MAX_EXTENT)
        {
            // Frames read before the damaged one stay in the list, while the error tells the
            // caller that the stream was bad.
            stream.SetError(ERRCODE_GENERAL);
            break;
        }
        f.wait = wait;
        f.disposal = disposal;
        a.InsertAnimationBitmap(f);
        if (first)
        {
            // The first frame's loop count stands for the whole animation, as it does when a view
            // is started.
            a.m_loopsLeft = f.loopCount;
            first = false;
        }
        if (following == 0)
            break;
    }
    // The breaks above all lead here, so the caller gets its own number format back after a failed
    // read too.
    stream.SetNumberFormatInt(format);
    return stream;
}
