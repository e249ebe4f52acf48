// Library-drawn buttons: ImageButton shows an image or a drawn symbol and can repeat its click
// while held; MenuButton drops down a popup menu. Their faces and input are the look handler's.
#pragma once

#include "gui/app/Timer.h"
#include "gui/base/Image.h"
#include "gui/controls/Button.h"
#include "gui/controls/LookDraw.h"

class PopupMenu;

// Display modes of an ImageButton: text only, the image, or from 2 on a symbol number.
inline constexpr ULONG IMAGEBUTTON_TEXT = 0;
inline constexpr ULONG IMAGEBUTTON_IMAGE = 1;
using ImageButtonType = SymbolType;

inline constexpr WinBits WB_REPEAT = 0x4000;
inline constexpr WinBits WB_FACEVARIANT1 = 0x0400;
inline constexpr WinBits WB_FACEVARIANT2 = 0x0800;

class ImageButton : public PushButton
{
public:
    ImageButton(Window* parent, WinBits winBits = 0);
    ImageButton(Window* parent, const ResId& id);
    ~ImageButton() override;

    void SetImage(const Image& image);
    const Image& GetImage() const { return m_image; }
    void SetSymbol(ImageButtonType symbol);
    ULONG GetDisplayMode() const { return m_mode; }
    void Check(BOOL check = TRUE);
    BOOL IsChecked() const { return m_checked != 0; }

    static LONG GetWindowOverlapPixel() { return 1; }
    static LONG GetScrollBarOverlapPixel() { return 0; }

    BOOL IsPressed() const { return m_pressed != 0; }
    BOOL IsTracking() const { return m_tracking != 0; }
    WinBits ImplGetBits() const { return m_bits; }

    // The look handler's input: TRUE when the message was acted on.
    BOOL ImplInput(ULONG msg, MPARAM mp1, MPARAM mp2);

private:
    LONG RepeatTimeout(void*);
    BOOL IsRepeat() const { return (m_bits & WB_REPEAT) != 0; }
    void SetPressed(BYTE pressed);
    void ImplChanged();

    Image m_image;
    ULONG m_mode = IMAGEBUTTON_TEXT;
    BYTE m_checked = 0;
    AutoTimer m_repeatTimer;
    WinBits m_bits = 0;
    BYTE m_pressed = 0;
    BYTE m_tracking = 0;
};

class MenuButton : public Control
{
public:
    MenuButton(Window* parent, WinBits winBits = 0) : MenuButton(WINDOW_MENUBUTTON, parent, winBits) {}
    MenuButton(Window* parent, const ResId& id);
    MenuButton(SHORT type, Window* parent, WinBits winBits);
    ~MenuButton() override;

    virtual void Select();
    void SetSelectHdl(const Link& link) { m_selectHdl = link; }
    const Link& GetSelectHdl() const { return m_selectHdl; }
    void SetPopupMenu(PopupMenu* menu) { m_popup = menu; }
    PopupMenu* GetPopupMenu() const { return m_popup; }
    // The item just chosen, while Select runs; 0 otherwise.
    USHORT GetCurItemId() const { return m_curItemId; }

    // Shows the popup below the button and reports a choice through Select.
    void ImplExecuteMenu();
    BOOL ImplInput(ULONG msg, MPARAM mp1, MPARAM mp2);

private:
    PopupMenu* m_ownedPopup = nullptr;
    PopupMenu* m_popup = nullptr;
    Link m_selectHdl;
    USHORT m_curItemId = 0;
};
