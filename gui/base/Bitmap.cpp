#include "gui/base/Bitmap.h"

#include "gui/base/BmpData.h"
#include "os2/gpi/Gpi.h"

namespace
{
// Frees what a dying record owns: the system bitmap when it is the record's, and the cached
// device-independent form with its two blocks.
void FreeBitmapRecord(BitmapData* data)
{
    if (data->owns && data->handle)
        GpiDeleteBitmap(data->handle);
    if (auto* dib = static_cast<BmpDataOS2*>(data->dib))
    {
        bmp::FreeBmpData(*dib);
        delete dib;
    }
    delete data;
}
} // namespace

Size Bitmap::GetSizePixel() const
{
    if (!m_data)
        return Size();
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    if (!GpiQueryBitmapInfoHeader(m_data->handle, &h))
        return Size();
    return Size(static_cast<LONG>(h.cx), static_cast<LONG>(h.cy));
}

USHORT Bitmap::GetBitCount() const
{
    if (!m_data)
        return 0;
    BITMAPINFOHEADER2 h{};
    h.cbFix = sizeof h;
    return GpiQueryBitmapInfoHeader(m_data->handle, &h) ? h.cBitCount : 0;
}

Bitmap::Bitmap(const Bitmap& other) : m_data(other.m_data)
{
    if (m_data)
        ++m_data->refCount;
}

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    if (other.m_data)
        ++other.m_data->refCount;
    Release();
    m_data = other.m_data;
    return *this;
}

Bitmap::~Bitmap()
{
    Release();
}

void Bitmap::Release()
{
    if (!m_data)
        return;
    if (m_data->refCount > 1)
        --m_data->refCount;
    else
        FreeBitmapRecord(m_data);
    m_data = nullptr;
}

void Bitmap::ImplSetData(BitmapData* data)
{
    Release();
    m_data = data;
}

bool Bitmap::operator==(const Bitmap& other) const
{
    if (m_data == other.m_data)
        return true;
    if (!m_data || !other.m_data)
        return false;
    return m_data->handle == other.m_data->handle;
}
