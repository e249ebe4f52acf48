// The colour dialog's model pages: the abstract page and the RGB page of three component rows
// (two gradient bars, a scroll bar, a label and a percent field each).
#pragma once

#include "gui/app/Window.h"
#include "gui/base/Color.h"
#include "tools/containers/Link.h"

class ColorBar;
class FixedText;
class GroupBox;
class MetricField;
class ScrollBar;

// The styles of the pages' labels and spin fields with unit text.
inline constexpr WinBits COLOR_LABEL_STYLE = 0x0100;
inline constexpr WinBits COLOR_FIELD_STYLE = 0x4901;

// Placement in application-font units on the dialog.
void ColorPlace(Window& dialog, Window& control, LONG x, LONG y, LONG width, LONG height);
// A percent or degree field: 0..last with one decimal, spin step 10, the unit text.
void ColorSetupField(MetricField& field, LONG last, const char* unit);
// A scroll bar of 0..10000, page 500, line 100.
void ColorSetupScrollBar(ScrollBar& bar);
// While alive, windows created on the dialog stay out of its child list.
class ColorNoChildList
{
public:
    explicit ColorNoChildList(Window& dialog);
    ~ColorNoChildList();
    ColorNoChildList(const ColorNoChildList&) = delete;
    ColorNoChildList& operator=(const ColorNoChildList&) = delete;

private:
    Window& m_dialog;
    bool m_wasSet;
};

class ColorModel
{
public:
    virtual ~ColorModel();
    virtual void SetColor(const Color& color);
    virtual Color GetColor() const;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetFine(bool fine) = 0;

    void SetChangeHdl(const Link& link) { m_changeHdl = link; }
    GroupBox* GetGroup() const { return m_group; }

protected:
    Link m_changeHdl;
    Color m_color = Color(0, 0, 0);
    GroupBox* m_group = nullptr;
};

struct ColorComponentRow
{
    ColorComponentRow(Window& dialog, USHORT component, LONG top, const char* label, bool fine);
    ~ColorComponentRow();
    ColorComponentRow(const ColorComponentRow&) = delete;
    ColorComponentRow& operator=(const ColorComponentRow&) = delete;

    // The value shown everywhere but the upper bar's colour.
    void SetValue(USHORT value, const Color& color);
    void Show(bool show);
    void SetSteps(USHORT steps);

    LONG ScrollHdl(ScrollBar*);
    LONG FieldHdl(MetricField*);
    LONG BarHdl(ColorBar* bar);

    USHORT m_component;
    USHORT m_value = 0;
    Link m_changeHdl;
    ColorBar* m_upper;
    ColorBar* m_lower;
    ScrollBar* m_scroll;
    FixedText* m_label;
    MetricField* m_field;
};

class RgbColorModel : public ColorModel
{
public:
    RgbColorModel(Window& dialog, bool fine, USHORT language);
    ~RgbColorModel() override;

    void SetColor(const Color& color) override;
    Color GetColor() const override { return m_color; }
    void Show() override;
    void Hide() override;
    void SetFine(bool fine) override;

    ColorComponentRow& Row(USHORT component) { return *m_rows[component]; }

private:
    LONG RowHdl(ColorComponentRow* row);

    ColorComponentRow* m_rows[3] = {};
};

inline USHORT ColorSteps(bool fine)
{
    return fine ? 64 : 16;
}
