#include "gui/base/Bitmap.h"

#include "gui/base/BmpData.h"

namespace
{
// Frees what a dying record owns: its device-independent form (a BmpDataOS2, which metafiles read
// from their streams). No code makes a record that owns a system bitmap yet: that arrives with the
// bitmap and raster code, which frees it here.
void FreeBitmapRecord(BitmapData* data)
{
    if (auto* dib = static_cast<BmpDataOS2*>(data->dib))
    {
        bmp::FreeBmpData(*dib);
        delete dib;
    }
    delete data;
}
} // namespace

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
