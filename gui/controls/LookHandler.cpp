/*
 * Routes window messages for library-drawn controls and paints the faces of image and menu
 * buttons. WM_PAINT goes through TranslatePaint, which is given AfterLookPaint to put the face on
 * top; a focus message paints the face directly, while enabling, resizing or changed window
 * parameters only invalidate. Both face painters follow one sequence: hide the focus rectangle,
 * draw the button, place text and symbol in the rectangle LuDrawButton returns, and show the focus
 * again around what was drawn.
 */
#include "gui/controls/LookHandler.h"

#include "gui/app/WinTranslate.h"
#include "gui/app/Window.h"
#include "gui/app/WindowImpl.h"
#include "gui/controls/ImageButton.h"
#include "gui/controls/LookDraw.h"

#include <algorithm>

namespace
{
const Point kOrigin(0, 0);

// The kind bit is tested first, so the cast runs only for flagged windows; other windows give
// null. The window itself must not be null.
ImageButton* AsImageButton(Window* window)
{
    return (window->Impl().GetKind() & WINKIND_IMAGEBUTTON) ? dynamic_cast<ImageButton*>(window) : nullptr;
}

MenuButton* AsMenuButton(Window* window)
{
    return (window->Impl().GetKind() & WINKIND_MENUBUTTON) ? dynamic_cast<MenuButton*>(window) : nullptr;
}

void PaintFace(Window* window)
{
    if (ImageButton* image = AsImageButton(window))
        PaintLookButton(image);
    else if (MenuButton* menu = AsMenuButton(window))
        PaintLookButtonPlain(menu);
}

// The focus inversion applies to every Control and comes before the face, because the face
// painters begin with HideFocus and finish with a focus rectangle of their own.
void AfterLookPaint(Window* window)
{
    if (auto* control = dynamic_cast<Control*>(window))
        control->InvertFocusRect(window->GetForeignPS());
    // Window::Paint sets the default-paint bit: a program's Paint that does not call it keeps
    // its own face.
    if (window->Impl().GetState() & WINSTATE_DEFPAINT)
        PaintFace(window);
}

// Does not check the size: insets larger than half the rectangle turn it inside out.
Rectangle Shrunk(const Rectangle& r, LONG dx, LONG dy)
{
    return Rectangle(r.Left() + dx, r.Top() + dy, r.Right() - dx, r.Bottom() - dy);
}

// A 30 by 20 rectangle at the origin gives side 20 and columns 5 to 24, the spare width split
// between both sides.
Rectangle CentredSquare(const Rectangle& r)
{
    const LONG side = std::min(r.GetWidth(), r.GetHeight());
    const LONG l = r.Left() + (r.GetWidth() - side) / 2, t = r.Top() + (r.GetHeight() - side) / 2;
    return Rectangle(l, t, l + side - 1, t + side - 1);
}

USHORT SymbolStyle(const Window* window)
{
    return static_cast<USHORT>((window->IsLULook() ? SYMBOL_DRAW_LOOK : 0) |
                               (window->IsEnabled() ? 0 : SYMBOL_DRAW_DISABLED));
}
} // namespace

// Runs both from the paint cycle and directly on a focus change, so it reads its whole state from
// the button each time.
void PaintLookButton(ImageButton* button)
{
    button->HideFocus();
    const Size size = button->GetOutputSizePixel();
    const WinBits bits = button->ImplGetBits();
    USHORT style = 0;
    if (button->HasFocus())
        style |= BUTTON_DRAW_DEFAULT;
    if (bits & WB_FACEVARIANT1)
        style |= BUTTON_DRAW_SQUARE;
    if (bits & WB_FACEVARIANT2)
        style |= BUTTON_DRAW_VARIANT;
    if (button->IsPressed())
        style |= BUTTON_DRAW_PRESSED;
    if (button->IsChecked())
        style |= BUTTON_DRAW_CHECKED;
    if (button->IsLULook())
        style |= BUTTON_DRAW_LULOOK;
    // Rectangles are inclusive, hence the size minus one.
    Rectangle content =
        LuDrawButton(button, Rectangle(kOrigin, Point(size.Width() - 1, size.Height() - 1)), style);
    const ULONG mode = button->GetDisplayMode();
    Rectangle focus;
    const String text = button->GetText();
    if (text.Len())
    {
        const Size ts = button->GetCtrlTextSize(text);
        const LONG x = content.Left() + (content.GetWidth() - ts.Width()) / 2;
        LONG y;
        if (mode != IMAGEBUTTON_TEXT)
        {
            // Beside an image or symbol the text takes the bottom rows and the content shrinks
            // above it. With content rows 0 to 39 and text 12 high, the text starts at 28 and the
            // content ends at 27.
            y = content.Bottom() - ts.Height() + 1;
            content.Bottom() -= ts.Height();
        }
        else
            y = content.Top() + (content.GetHeight() - ts.Height()) / 2;
        button->DrawCtrlText(Point(x, y), text);
        focus = Rectangle(Point(x, y), ts);
    }
    Rectangle area;
    if (mode == IMAGEBUTTON_IMAGE)
    {
        const Image& image = button->GetImage();
        const Size is = image.GetSizePixel();
        // An image may exceed the content by two pixels in each direction; a larger one is not
        // drawn at all.
        if (content.GetWidth() >= is.Width() - 2 && content.GetHeight() >= is.Height() - 2)
        {
            const Point at(content.Left() + (content.GetWidth() - is.Width()) / 2,
                           content.Top() + (content.GetHeight() - is.Height()) / 2);
            const USHORT imageStyle =
                static_cast<USHORT>((button->IsLULook() ? 6 : 4) + (button->IsEnabled() ? 0 : 1));
            LuDrawImage(button, at, image, imageStyle);
            area = Rectangle(at, is);
        }
    }
    else if (mode >= 2)
    {
        const LONG w = content.GetWidth(), h = content.GetHeight();
        // The margin grows in steps up to 22 pixels and then by about an eleventh. A width of 40
        // gives 48 / 11 = 4, and with the extra pixel 5 on each side, leaving 30.
        const LONG dx = w > 22 ? (w + 8) / 11 : (w > 16 ? 2 : (w > 11 ? 1 : 0));
        const LONG dy = h >= 23 ? (h + 8) / 11 : (h > 16 ? 2 : (h > 11 ? 1 : 0));
        const Rectangle r = Shrunk(content, dx + 1, dy + 1);
        DrawButtonSymbol(button, r, static_cast<SymbolType>(mode), SymbolStyle(button));
        // SymbolPainter fits its shape to the shorter side, so the focus goes around the centred
        // square, not all of r.
        area = CentredSquare(r);
    }
    if (button->HasFocus())
    {
        // With text the focus frames the text, even if a symbol is shown as well.
        Rectangle r =
            text.Len() ? focus : Rectangle(area.Left(), area.Top() - 1, area.Right(), area.Bottom() + 1);
        if (!r.IsEmpty())
            button->ShowFocus(Rectangle(r.Left() - 1, r.Top(), r.Right() + 1, r.Bottom()));
    }
}

void PaintLookButtonPlain(MenuButton* button)
{
    button->HideFocus();
    const Size size = button->GetOutputSizePixel();
    USHORT style = 0;
    if (button->HasFocus())
        style |= BUTTON_DRAW_DEFAULT;
    if (button->IsLULook())
        style |= BUTTON_DRAW_LULOOK;
    Rectangle content =
        LuDrawButton(button, Rectangle(kOrigin, Point(size.Width() - 1, size.Height() - 1)), style);
    Rectangle focus;
    Rectangle mark;
    const String text = button->GetText();
    if (text.Len())
    {
        const Size ts = button->GetCtrlTextSize(text);
        const LONG y = content.Top() + (content.GetHeight() - ts.Height()) / 2;
        button->DrawCtrlText(Point(5, y), text);
        focus = Rectangle(Point(5, y), ts);
        const LONG right = content.Right() - 3;
        // The mark is a square as high as the text, ending three pixels before the content's right
        // edge. With that edge at 96 and text 12 high, it covers columns 82 to 93.
        mark = Rectangle(right - ts.Height() + 1, y, right, y + ts.Height() - 1);
    }
    else
    {
        Rectangle r = content;
        // The sizes are taken once, before any shrinking, so the steps add up: a width of 40 loses
        // 1 and then 40 / 16 = 2 pixels per side, leaving 34.
        const LONG w = r.GetWidth(), h = r.GetHeight();
        if (w > 11)
            r = Shrunk(r, 1, 0);
        if (h > 11)
            r = Shrunk(r, 0, 1);
        if (w > 16)
            r = Shrunk(r, w / 16, 0);
        if (h > 16)
            r = Shrunk(r, 0, h / 16);
        mark = r;
        focus = CentredSquare(r);
    }
    DrawButtonSymbol(button, mark, SYMBOL_SPIN_DOWN,
                     static_cast<USHORT>(SymbolStyle(button) | SYMBOL_FLAG_COMPACT));
    if (button->HasFocus() && !focus.IsEmpty())
        button->ShowFocus(Rectangle(focus.Left() - 1, focus.Top(), focus.Right() + 1, focus.Bottom()));
}

// Input goes to the image or menu button's ImplInput, whose result is returned. The paint, focus
// and invalidating cases return FALSE even though they have done work.
BOOL HandleLookControlMessage(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg)
    {
    case WM_PAINT:
        TranslatePaint(window, hwnd, &AfterLookPaint);
        return FALSE;
    case WM_ENABLE:
    case WM_SIZE:
    case WM_SETWINDOWPARAMS:
        if (AsImageButton(window) || AsMenuButton(window))
            window->Invalidate();
        return FALSE;
    case WM_SETFOCUS:
        PaintFace(window);
        return FALSE;
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_CHAR:
    case BM_CLICK:
        if (ImageButton* image = AsImageButton(window))
            return image->ImplInput(msg, mp1, mp2);
        if (MenuButton* menu = AsMenuButton(window))
            return menu->ImplInput(msg, mp1, mp2);
        // For the remaining buttons only a BM_CLICK with nonzero mp1 calls Click; with mp1 zero it
        // returns FALSE.
        if (msg == BM_CLICK && mp1 && (window->Impl().GetKind() & WINKIND_LUBUTTON))
        {
            if (auto* button = dynamic_cast<Button*>(window))
            {
                button->Click();
                return TRUE;
            }
        }
        return FALSE;
    default:
        return FALSE;
    }
}
