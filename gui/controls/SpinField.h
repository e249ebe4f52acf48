// An entry field with optional spin arrows at its right edge and four steps (Up, Down, First,
// Last) reached by the arrows and the keys. With arrows it is two windows: the outer one draws
// the arrows and is the program's, the inner one holds the native entry field; the focus of the
// two counts as one.
#pragma once

#include "gui/controls/Edit.h"
#include "gui/controls/SpinButton.h"

inline constexpr WinBits WB_SPIN = 0x0800;

class SpinField : public Edit
{
public:
    SpinField(Window* parent, WinBits winBits = WB_BORDER) : SpinField(WINDOW_SPINFIELD, parent, winBits) {}
    SpinField(SHORT type, Window* parent, WinBits winBits);
    SpinField(Window* parent, const ResId& id);
    ~SpinField() override;

    virtual LONG Up();
    virtual LONG Down();
    virtual LONG First();
    virtual LONG Last();
    void SetUpHdl(const Link& link) { m_upHdl = link; }
    const Link& GetUpHdl() const { return m_upHdl; }
    void SetDownHdl(const Link& link) { m_downHdl = link; }
    const Link& GetDownHdl() const { return m_downHdl; }
    void SetFirstHdl(const Link& link) { m_firstHdl = link; }
    const Link& GetFirstHdl() const { return m_firstHdl; }
    void SetLastHdl(const Link& link) { m_lastHdl = link; }
    const Link& GetLastHdl() const { return m_lastHdl; }

    void MouseMove(const MouseEvent& event) override;
    void MouseButtonDown(const MouseEvent& event) override;
    void MouseButtonUp(const MouseEvent& event) override;
    void KeyInput(const KeyEvent& event) override;
    void Paint(const Rectangle& rect) override;
    void Resize() override;
    void GetFocus() override;
    void LoseFocus() override;
    void Modify() override;
    void Enable(BOOL enable = TRUE);

    BOOL HasArrows() const { return (m_flags & FLAG_ARROWS) != 0; }
    SpinField* GetInnerField() const;
    SpinField* GetSpinOwner() const { return m_spinOwner; }
    const Rectangle& GetUpperRect() const { return m_upperRect; }
    const Rectangle& GetLowerRect() const { return m_lowerRect; }

private:
    static constexpr USHORT FLAG_REPEAT = 0x0001;
    static constexpr USHORT FLAG_ARROWS = 0x0002;
    static constexpr USHORT FLAG_UPPERCAPTURED = 0x0004;
    static constexpr USHORT FLAG_LOWERCAPTURED = 0x0008;
    // The outer field handed the focus on, but the window system delivers it to the inner one
    // later (a focus change made during a focus change is deferred).
    static constexpr USHORT FLAG_TRANSFERPENDING = 0x0010;
    static constexpr USHORT FLAG_FORWARDING = 0x0020;
    static constexpr USHORT FLAG_UPPERPRESSED = 0x0040;
    static constexpr USHORT FLAG_LOWERPRESSED = 0x0080;

    void ImplInitOuter();
    LONG Step(void*);
    void SetFlag(USHORT flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    bool Flag(USHORT flag) const { return (m_flags & flag) != 0; }
    void ArrowChanged(const Rectangle& rect);
    void PassKeyOn(const KeyEvent& event);

    SpinRepeatTimer m_timer;
    Link m_upHdl;
    Link m_downHdl;
    Link m_firstHdl;
    Link m_lastHdl;
    Rectangle m_upperRect;
    Rectangle m_lowerRect;
    SpinField* m_spinOwner = nullptr;
    USHORT m_flags = 0;
};

// The inner entry field of a spin field with arrows, made by the native window creation.
Window* CreateSpinFieldInner(Window* outer, WinBits winBits);
