// The own fields of a control record, behind the window part.
#pragma once

#include "gui/app/Window.h"
#include "gui/base/ResMgr.h"
#include "gui/base/ResourceData.h"

// Reads count 16-bit words after the window part of the control's record; FALSE when the
// record is missing or ends before them.
BOOL ReadControlWords(const ResId& id, SHORT type, USHORT* words, USHORT count);

// A control's record opened for reading its own fields behind the window part; closed when it
// goes. IsOpen is FALSE when the record is missing or its window part is damaged.
class ControlRecord
{
public:
    ControlRecord(const ResId& id, SHORT type);
    BOOL IsOpen() const { return m_open; }
    gfx::ResourceReader& Reader() { return m_reader; }
    // The nested records behind the own fields.
    gfx::ResourceReader Children() const;
    // A record nested at the read position: TRUE, with its own part, when there is one of this
    // type (the position moves past it either way).
    BOOL Nested(USHORT type, const BYTE*& own, ULONG& size);
    ResMgr* GetResMgr() const { return m_scope.GetResMgr(); }
    // The window part read before the own fields.
    const WindowResFields& Fields() const { return m_fields; }

private:
    ResRecordScope m_scope;
    gfx::ResourceReader m_reader;
    WindowResFields m_fields;
    BOOL m_open = FALSE;
};
