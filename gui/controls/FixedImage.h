// Library-drawn pictures: a bitmap (centred, or stretched with WB_SCALE), an image and an icon,
// each drawn centred and repainted whole when the window is resized.
#pragma once

#include "gui/base/Bitmap.h"
#include "gui/base/Icon.h"
#include "gui/base/Image.h"
#include "gui/controls/Control.h"

// Read from the window style by FixedBitmap alone; the image and the icon have no stretch flag.
inline constexpr WinBits WB_SCALE = 0x0040;

class FixedBitmap : public Control
{
public:
    FixedBitmap(Window* parent, WinBits winBits = 0);
    FixedBitmap(Window* parent, const ResId& id);
    ~FixedBitmap() override;

    void SetBitmap(const Bitmap& bitmap);
    // Returns the member itself, not a copy, so the reference ends with the control and shows
    // later changes of m_bitmap.
    const Bitmap& GetBitmap() const { return m_bitmap; }
    void Paint(const Rectangle& rect) override;
    void Resize() override;

private:
    Bitmap m_bitmap;
    BYTE m_stretch = 0;
};

class FixedImage : public Control
{
public:
    FixedImage(Window* parent, WinBits winBits = 0) : Control(WINDOW_FIXEDIMAGE, parent, winBits) {}
    FixedImage(Window* parent, const ResId& id);
    ~FixedImage() override;

    void SetImage(const Image& image);
    const Image& GetImage() const { return m_image; }
    void Paint(const Rectangle& rect) override;
    void Resize() override;

private:
    Image m_image;
};

class FixedIcon : public Control
{
public:
    FixedIcon(Window* parent, WinBits winBits = 0) : Control(WINDOW_FIXEDICON, parent, winBits) {}
    FixedIcon(Window* parent, const ResId& id);
    ~FixedIcon() override;

    void SetIcon(const Icon& icon);
    const Icon& GetIcon() const { return m_icon; }
    void Paint(const Rectangle& rect) override;
    void Resize() override;

private:
    // Built from an IconStyle, unlike the default-constructed m_bitmap and m_image. A constructor
    // that does not name m_icon, such as the inline one above, starts with this icon until it is
    // replaced.
    Icon m_icon{IconStyle(5)};
};
