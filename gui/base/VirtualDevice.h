// An off-screen output device: a memory device context with a bitmap in the screen's format.
#pragma once

#include "gui/base/OutputDevice.h"

class VirtualDevice : public OutputDevice
{
public:
    VirtualDevice();
    // The device given does not change the format: every virtual device is screen compatible.
    explicit VirtualDevice(const OutputDevice& compatible);
    ~VirtualDevice() override;

    // 0 x 0 gives 1 x 1. With `erase` the new size is filled with the background, otherwise the
    // old image keeps its place at the top left. FALSE without a PS or when no bitmap can be made.
    BOOL SetOutputSizePixel(const Size& size, BOOL erase = TRUE);
    Size GetOutputSizePixel() const override { return Size(m_width, m_height); }
    void Erase();

private:
    void InitDevice();
    void EraseArea(LONG width, LONG height);
    HBITMAP CreateCompatibleBitmap(LONG width, LONG height) const;
};
