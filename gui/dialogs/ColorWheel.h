// The HSB page's colour wheel: a disc of cells (sectors by hue, rings by saturation) drawn a few
// sectors per timer tick at the current brightness, with a cross marker at the chosen point that
// moves by saving and restoring the pixels under it. Its hue and saturation fields sit beside it.
#pragma once

#include "gui/app/Timer.h"
#include "gui/app/Window.h"
#include "gui/base/FixMath.h"
#include "gui/base/VirtualDevice.h"
#include "gui/dialogs/ColorConversion.h"
#include "tools/containers/Link.h"

#include <vector>

class FixedText;
class MetricField;

inline constexpr USHORT COLORWHEEL_SECTORS_PER_TICK = 4;
inline constexpr ULONG COLORWHEEL_TICK_MS = 30;

class ColorWheel : public Window
{
public:
    ColorWheel(Window& dialog, bool fine, USHORT language);
    ~ColorWheel() override;

    // Takes the value and shows hue and saturation in the fields.
    void SetHsb(const HsbValue& hsb);
    const HsbValue& GetHsb() const { return m_hsb; }
    void SetGeometry(bool fine);
    void RequestRedraw() { m_redraw = 1; }
    void RequestMarkerMove() { m_markerMove = 1; }
    void ShowAll();
    void HideAll();
    void SetChangeHdl(const Link& link) { m_changeHdl = link; }
    // The drawing timer; it runs only while the wheel can be seen.
    void StartDrawing() { m_timer.Start(); }
    void StopDrawing() { m_timer.Stop(); }
    BOOL IsDrawing() const { return m_timer.IsActive(); }

    BOOL IsComplete() const { return m_currentSector == m_startSector && !m_redraw; }
    USHORT GetSectorCount() const { return m_sectors; }
    USHORT GetRingCount() const { return m_rings; }
    USHORT GetCurrentSector() const { return m_currentSector; }
    LONG GetRadius() const { return m_radius; }
    Point GetCentre() const { return Point(m_centreX, m_centreY); }
    const ColorPixel& GetMarker() const { return m_marker; }
    MetricField& HueField() { return *m_hueField; }
    MetricField& SaturationField() { return *m_satField; }
    // One timer tick (the timer calls it every 30 ms).
    void Tick();

    void MouseMove(const MouseEvent& event) override;
    void MouseButtonDown(const MouseEvent& event) override;
    void Paint(const Rectangle& rect) override;

private:
    LONG TimerHdl(Timer*);
    LONG FieldHdl(MetricField*);
    void Pick(const Point& pos);
    void DrawSector();
    void RemoveMarker();
    void SaveAndDrawMarker();
    void MoveMarker();
    void ShowFields();

    HsbValue m_hsb;
    Link m_changeHdl;
    ColorPixel m_marker; // 0, 0: none drawn yet
    LONG m_radius = 0;
    LONG m_centreX = 0;
    LONG m_centreY = 0;
    VirtualDevice m_saved;
    FixedText* m_hueLabel;
    MetricField* m_hueField;
    FixedText* m_satLabel;
    MetricField* m_satField;
    USHORT m_rings = 8;
    USHORT m_sectors = 24;
    USHORT m_currentSector = 0;
    USHORT m_startSector = 0;
    BYTE m_redraw = 1;
    BYTE m_markerMove = 0;
    BYTE m_markerShown = 0;
    BYTE m_inFieldUpdate = 0;
    std::vector<FixVector> m_templateA, m_templateB, m_p, m_q;
    FixVector m_rotation;
    AutoTimer m_timer;
};
