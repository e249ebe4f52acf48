/*
 * Paints the disc in small steps from a timer and keeps one marker on it. Redraw requests, Paint
 * among them, only set a flag; the next Tick starts a full turn from the current sector, and the
 * marker goes on when the turn ends. Drawing is idle when m_currentSector equals m_startSector and
 * no redraw is pending. Clicks, drags and field edits write m_hsb, call the change link and then
 * move the marker at once, without waiting for the timer.
 */
#include "gui/dialogs/ColorWheel.h"

#include "gui/base/Brush.h"
#include "gui/base/Pen.h"
#include "gui/base/Polygon.h"
#include "gui/base/System.h"
#include "gui/controls/FixedCtrl.h"
#include "gui/controls/format/NumericField.h"
#include "gui/dialogs/ColorModel.h"

namespace
{
// The cross reaches 6 pixels each way and its 3-pixel pen adds one more, so 7 on each side of the
// centre, 2 * 7 + 1 = 15, covers it.
constexpr LONG kMarkerHalf = 7;
constexpr LONG kMarkerSize = 15;
// The degree sign of code page 850.
constexpr char kDegree[] = "\xF8";
} // namespace

ColorWheel::ColorWheel(Window& dialog, bool fine, USHORT language) : Window(&dialog, WB_BORDER)
{
    const char* const* texts = GetLanguageTexts(language);
    SetPen(Pen(PEN_NULL));
    ColorPlace(dialog, *this, 12, 12, 114, 122);
    m_hueLabel = new FixedText(&dialog, COLOR_LABEL_STYLE);
    m_hueField = new MetricField(&dialog, COLOR_FIELD_STYLE);
    m_satLabel = new FixedText(&dialog, COLOR_LABEL_STYLE);
    m_satField = new MetricField(&dialog, COLOR_FIELD_STYLE);
    ColorPlace(dialog, *m_hueLabel, 132, 41, 34, 8);
    ColorPlace(dialog, *m_hueField, 168, 39, 36, 12);
    ColorPlace(dialog, *m_satLabel, 132, 92, 34, 8);
    ColorPlace(dialog, *m_satField, 168, 90, 36, 12);
    m_hueLabel->SetText(String(texts[44]));
    m_satLabel->SetText(String(texts[45]));
    ColorSetupField(*m_hueField, 3600, kDegree);
    ColorSetupField(*m_satField, 1000, "%");
    m_hueField->SetModifyHdl(Link::Create<&ColorWheel::FieldHdl>(this));
    m_satField->SetModifyHdl(Link::Create<&ColorWheel::FieldHdl>(this));

    const Size size = GetOutputSizePixel();
    m_radius = std::min(size.Width(), size.Height()) / 2 - 1;
    m_centreX = size.Width() / 2;
    m_centreY = size.Height() / 2;
    m_saved.SetOutputSizePixel(Size(kMarkerSize, kMarkerSize));
    SetGeometry(fine);

    m_timer.SetTimeout(COLORWHEEL_TICK_MS);
    m_timer.SetTimeoutHdl(Link::Create<&ColorWheel::TimerHdl>(this));
    m_timer.Start();
}

ColorWheel::~ColorWheel()
{
    m_timer.Stop();
    delete m_satField;
    delete m_satLabel;
    delete m_hueField;
    delete m_hueLabel;
}

void ColorWheel::SetGeometry(bool fine)
{
    m_rings = fine ? 16 : 8;
    m_sectors = fine ? 48 : 24;
    // Angles count 65536 to the turn, so this is half a sector each way: 32768 / 24 = 1365, about
    // 7.5 degrees. Sector 0 is thus centred on hue 0.
    const FixVector plus = FixRotate(static_cast<USHORT>(0x8000 / m_sectors));
    const FixVector minus = FixRotate(static_cast<USHORT>(-(0x8000 / m_sectors)));
    m_templateA.assign(m_rings + 1u, FixVector{});
    m_templateB.assign(m_rings + 1u, FixVector{});
    for (USHORT k = 0; k <= m_rings; ++k)
    {
        const FixVector point{(k * m_radius / m_rings) << 14, 0};
        m_templateA[k] = FixComplexMul(point, plus);
        m_templateB[k] = FixComplexMul(point, minus);
    }
    m_p = m_templateA;
    m_q = m_templateB;
    // Two sector widths back: the array that led falls behind the one that trailed.
    m_rotation = FixRotate(static_cast<USHORT>(-131072 / m_sectors));
    m_currentSector %= m_sectors;
    m_startSector %= m_sectors;
    m_redraw = 1;
}

// The two arrays are the sector's edges and swap roles by parity: the second edge of one sector is
// the first of the next, so neighbours meet on the same points. After drawing, only the first is
// turned, by two widths, to become the next sector's second edge.
void ColorWheel::DrawSector()
{
    const bool even = (m_currentSector & 1) == 0;
    std::vector<FixVector>& first = even ? m_p : m_q;
    std::vector<FixVector>& second = even ? m_q : m_p;
    if (m_currentSector == 0)
    {
        // Starting again from the templates at sector 0 throws away the rounding that the repeated
        // rotations built up.
        first = m_templateA;
        second = m_templateB;
    }
    if (m_currentSector == m_sectors - 1)
        second = m_templateA; // the disc closes exactly
    const USHORT hue = static_cast<USHORT>(m_currentSector * 65536 / m_sectors);
    for (USHORT i = 0; i < m_rings; ++i)
    {
        const LONG q14[4][2] = {{first[i].x, first[i].y},
                                {first[i + 1].x, first[i + 1].y},
                                {second[i + 1].x, second[i + 1].y},
                                {second[i].x, second[i].y}};
        ColorPixel px[4];
        ColorWheelCell(q14, m_centreX, m_centreY, px);
        Point points[4];
        for (int c = 0; c < 4; ++c)
            points[c] = Point(px[c].x, px[c].y);
        // A cell takes the saturation of its outer edge: with 8 rings the innermost gets 8191 and
        // the outermost 65535. The hue is the sector's middle, 16384 for sector 6 of 24.
        const RgbValue rgb =
            HsbToRgb({hue, static_cast<USHORT>((i + 1) * 65535 / m_rings), m_hsb.brightness});
        SetFillInBrush(Brush(Color(rgb.red, rgb.green, rgb.blue)));
        DrawPolygon(Polygon(4, points));
    }
    for (FixVector& v : first)
        v = FixComplexMul(v, m_rotation);
    m_currentSector = static_cast<USHORT>((m_currentSector + 1) % m_sectors);
}

void ColorWheel::RemoveMarker()
{
    if (!m_markerShown)
        return;
    const Size area(kMarkerSize, kMarkerSize);
    DrawOutDev(Point(m_marker.x - kMarkerHalf, m_marker.y - kMarkerHalf), area, Point(0, 0), area, m_saved);
    m_markerShown = 0;
}

// The pixels are copied before the cross is drawn, and no marker may be on the disc by then, or
// its pixels would be saved and later put back as if they were disc.
void ColorWheel::SaveAndDrawMarker()
{
    const ColorPixel at = ColorWheelMarker(m_hsb.hue, m_hsb.saturation, m_radius, m_centreX, m_centreY);
    const Size area(kMarkerSize, kMarkerSize);
    m_saved.DrawOutDev(Point(0, 0), area, Point(at.x - kMarkerHalf, at.y - kMarkerHalf), area, *this);
    for (const Pen& pen : {Pen(Color(0, 0, 0), 3), Pen(Color(65535, 65535, 65535), 1)})
    {
        SetPen(pen);
        DrawLine(Point(at.x - 6, at.y), Point(at.x + 6, at.y));
        DrawLine(Point(at.x, at.y - 6), Point(at.x, at.y + 6));
    }
    SetPen(Pen(PEN_NULL));
    m_marker = at;
    m_markerShown = 1;
}

void ColorWheel::MoveMarker()
{
    RemoveMarker();
    SaveAndDrawMarker();
}

void ColorWheel::Tick()
{
    // The marker is lifted only when the disc is complete; in the middle of a turn the sectors
    // still to come paint over it.
    if (m_redraw)
    {
        m_redraw = 0;
        if (m_currentSector == m_startSector)
            RemoveMarker();
        // A redraw restarts the full turn from wherever drawing stands.
        m_startSector = m_currentSector;
    }
    else if (m_currentSector == m_startSector)
    {
        if (m_markerMove)
        {
            MoveMarker();
            m_markerMove = 0;
        }
        return;
    }
    // The test comes after a sector is drawn, so a turn that begins with both indexes equal still
    // runs all the way round: 6 ticks for 24 sectors, 12 for 48.
    for (USHORT i = 0; i < COLORWHEEL_SECTORS_PER_TICK; ++i)
    {
        DrawSector();
        if (m_currentSector == m_startSector)
            break;
    }
    if (m_currentSector == m_startSector)
    {
        m_markerShown = 0; // the old marker was painted over
        m_markerMove = 0;
        SaveAndDrawMarker();
    }
}

LONG ColorWheel::TimerHdl(Timer*)
{
    Tick();
    return 0;
}

void ColorWheel::ShowFields()
{
    // FieldHdl reads both fields, so a call set off by the first SetValue would take the old
    // saturation back into m_hsb; the flag makes it return instead.
    m_inFieldUpdate = 1;
    m_hueField->SetValue(ColorValueToScale(m_hsb.hue, 3600));
    m_satField->SetValue(ColorValueToScale(m_hsb.saturation, 1000));
    m_inFieldUpdate = 0;
}

void ColorWheel::SetHsb(const HsbValue& hsb)
{
    // Nothing on the disc changes here: a new brightness also needs RequestRedraw, a new hue or
    // saturation RequestMarkerMove.
    m_hsb = hsb;
    ShowFields();
}

void ColorWheel::Pick(const Point& pos)
{
    ColorWheelPick(pos.X(), pos.Y(), m_radius, m_centreX, m_centreY, m_hsb.hue, m_hsb.saturation);
    ShowFields();
    m_changeHdl.Call(this);
    MoveMarker();
}

LONG ColorWheel::FieldHdl(MetricField*)
{
    if (m_inFieldUpdate)
        return 0;
    m_hsb.hue = ColorScaleToValue(m_hueField->GetValue(), 3600);
    m_hsb.saturation = ColorScaleToValue(m_satField->GetValue(), 1000);
    m_changeHdl.Call(this);
    MoveMarker();
    return 0;
}

void ColorWheel::MouseButtonDown(const MouseEvent& event)
{
    Pick(event.GetPosPixel());
}

void ColorWheel::MouseMove(const MouseEvent& event)
{
    if (event.IsLeft())
        Pick(event.GetPosPixel());
}

void ColorWheel::Paint(const Rectangle&)
{
    m_redraw = 1;
}

void ColorWheel::ShowAll()
{
    // The labels and fields are created on the dialog, not on the wheel, so each is shown by
    // itself. The drawing timer is not touched.
    Show();
    m_hueLabel->Show();
    m_hueField->Show();
    m_satLabel->Show();
    m_satField->Show();
}

void ColorWheel::HideAll()
{
    Hide();
    m_hueLabel->Hide();
    m_hueField->Hide();
    m_satLabel->Hide();
    m_satField->Hide();
}
