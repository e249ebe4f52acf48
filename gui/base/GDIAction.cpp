#include "gui/base/GDIAction.h"

#include "gui/base/GDIMetaFile.h"

#include <algorithm>
#include <new>

GDITextArrayAct::GDITextArrayAct(const Point& point, const String& text, const LONG* distances, USHORT index,
                                 USHORT length)
    : MetaAction(GDI_TEXTARRAY_ACTION), m_point(point), m_text(text), m_index(index), m_length(length)
{
    if (length > 1 && distances)
    {
        m_distances = new (std::nothrow) LONG[length - 1];
        if (m_distances)
            std::copy(distances, distances + (length - 1), m_distances);
    }
}

GDITextArrayAct::~GDITextArrayAct()
{
    delete[] m_distances;
}

GDIPlayAct::GDIPlayAct(const GDIMetaFile& metaFile)
    : MetaAction(GDI_PLAY_ACTION), m_metaFile(new (std::nothrow) GDIMetaFile(metaFile))
{
}

GDIPlayAct::GDIPlayAct(const GDIMetaFile& metaFile, const Point& position, const Size& size)
    : MetaAction(GDI_PLAY_ACTION), m_metaFile(new (std::nothrow) GDIMetaFile(metaFile)), m_position(position),
      m_size(size)
{
}

GDIPlayAct::~GDIPlayAct()
{
    delete m_metaFile;
}
