// The spin arrows: DrawSpinButtons paints a pair of arrow buttons; SpinButton is a control of
// just the two arrows; SpinField (SpinField.h) is an entry field with them.
#pragma once

#include "gui/app/Timer.h"
#include "gui/controls/Control.h"

class OutputDevice;

void DrawSpinButtons(OutputDevice* device, const Rectangle& upper, const Rectangle& lower, bool upperPressed,
                     bool lowerPressed, bool upperEnabled, bool lowerEnabled, bool horizontal);

// The arrows' auto-repeat: the first expiry only turns 280 ms into 60 ms, every later one
// steps; so a held arrow steps after 340 ms and then every 60 ms.
class SpinRepeatTimer : public AutoTimer
{
public:
    static constexpr ULONG FIRST = 280;
    static constexpr ULONG NEXT = 60;
    SpinRepeatTimer() { SetTimeout(FIRST); }
    void SetStepHdl(const Link& link) { m_stepHdl = link; }
    LONG Timeout() override;
    // Stopped and back at the first stage.
    void Rewind();

private:
    Link m_stepHdl;
};

class SpinButton : public Control
{
public:
    SpinButton(Window* parent, WinBits winBits = 0);
    SpinButton(Window* parent, const ResId& id);
    ~SpinButton() override;

    virtual LONG Up();
    virtual LONG Down();
    void SetUpHdl(const Link& link) { m_upHdl = link; }
    const Link& GetUpHdl() const { return m_upHdl; }
    void SetDownHdl(const Link& link) { m_downHdl = link; }
    const Link& GetDownHdl() const { return m_downHdl; }

    void MouseMove(const MouseEvent& event) override;
    void MouseButtonDown(const MouseEvent& event) override;
    void MouseButtonUp(const MouseEvent& event) override;
    void KeyInput(const KeyEvent& event) override;
    void Paint(const Rectangle& rect) override;
    void Resize() override;

    const Rectangle& GetUpperRect() const { return m_upperRect; }
    const Rectangle& GetLowerRect() const { return m_lowerRect; }
    BOOL IsUpperPressed() const { return m_upperPressed; }
    BOOL IsLowerPressed() const { return m_lowerPressed; }

private:
    LONG Step(void*);
    void Changed(const Rectangle& rect);

    SpinRepeatTimer m_timer;
    Rectangle m_upperRect;
    Rectangle m_lowerRect;
    bool m_repeat = false;
    bool m_upperPressed = false;
    bool m_lowerPressed = false;
    bool m_upperCaptured = false;
    bool m_lowerCaptured = false;
    Link m_upHdl;
    Link m_downHdl;
};
