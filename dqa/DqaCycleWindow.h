// A floating window that moves the focus through its controls with Tab and Shift+Tab, which a
// floating window of the GUI library does not do itself, and the controls that take part: each
// registers with the window when made and reports its focus and the user's changes to it.
#pragma once

#include "gui/app/Accelerator.h"
#include "gui/app/FloatingWindow.h"
#include "gui/controls/Button.h"
#include "gui/controls/Edit.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/ListBox.h"
#include "tools/containers/Link.h"

#include <vector>

inline constexpr USHORT DQA_KEY_TAB = 0x0502;
inline constexpr USHORT DQA_KEY_BACKTAB = 0x1502;

class DqaCycleWindow : public FloatingWindow
{
public:
    DqaCycleWindow(Window* parent, WinBits winBits);
    ~DqaCycleWindow() override;

    virtual void ControlGotFocus(Control* control);
    virtual void ControlLostFocus(Control* control);
    virtual void ControlModified(Control* control);

    void Register(Control* control) { m_controls.push_back(control); }
    void Unregister(Control* control);
    Control* GetCurrentControl() const { return m_current; }
    const std::vector<Control*>& GetControls() const { return m_controls; }
    // Tab and Shift+Tab: the next or previous control, wrapping at the ends.
    void FocusNext(BOOL backward);

private:
    LONG TabSelected(Accelerator* accel);
    void InstallAccels(BOOL on);

    std::vector<Control*> m_controls;
    Control* m_current = nullptr;
    Accelerator m_tab;
    Accelerator m_backTab;
    BOOL m_installed = FALSE;
};

class DqaCycleEdit : public Edit
{
public:
    DqaCycleEdit(DqaCycleWindow* window);
    ~DqaCycleEdit() override;
    void GetFocus() override;
    void LoseFocus() override;
    void Modify() override;

protected:
    DqaCycleWindow* m_window;
};

class DqaCycleComboBox : public ComboBox
{
public:
    DqaCycleComboBox(DqaCycleWindow* window);
    ~DqaCycleComboBox() override;
    void GetFocus() override;
    void LoseFocus() override;
    void Modify() override;

private:
    DqaCycleWindow* m_window;
};

class DqaCyclePushButton : public PushButton
{
public:
    DqaCyclePushButton(DqaCycleWindow* window);
    ~DqaCyclePushButton() override;
    void GetFocus() override;
    void LoseFocus() override;

private:
    DqaCycleWindow* m_window;
};

class DqaCycleImageButton : public ImageButton
{
public:
    DqaCycleImageButton(DqaCycleWindow* window);
    ~DqaCycleImageButton() override;
    void GetFocus() override;
    void LoseFocus() override;

private:
    DqaCycleWindow* m_window;
};

// The record number field: Return goes to the record; letters are refused.
class DqaRecordNumberEdit : public DqaCycleEdit
{
public:
    explicit DqaRecordNumberEdit(DqaCycleWindow* window) : DqaCycleEdit(window) {}
    void KeyInput(const KeyEvent& event) override;
    void SetReturnHdl(const Link& link) { m_returnHdl = link; }

private:
    Link m_returnHdl;
};
