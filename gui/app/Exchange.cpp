/*
 * Keeps the table that links format names, the library's format ids and the native clipboard
 * formats. Table builds it on first use and stores it in LUDATA, and the lookups search it from
 * the front, so the first matching row decides. Names registered later are appended.
 */
#include "gui/app/Exchange.h"

#include "gui/base/LuData.h"
#include "os2/pm/WinAtoms.h"
#include "os2/pm/WinClipboard.h"
#include "tools/containers/Container.h"

namespace
{
Container* Table()
{
    LUDATA* d = GetLUData();
    if (d->clipboard.exchangeTable)
        return d->clipboard.exchangeTable.get();
    const HATOMTBL atoms = WinQuerySystemAtomTable();
    // A missing or empty name gives 0 and adds no atom.
    auto atom = [&](const char* name) -> ULONG { return name && *name ? WinAddAtom(atoms, name) : 0; };
    auto* table = new Container(1024, 16, 16);
    auto add = [&](const char* name, const char* nativeName, ULONG id, ULONG native) {
        table->Insert(new ExchangeFormat{String(name), String(nativeName), id, native}, table->Count());
    };
    // The order matters. FORMAT_GDIMETAFILE occurs in several rows, and ImplToNative returns
    // CF_METAFILE because that row comes first; ImplLUMetaFileFormat relies on LUMetaFile being at
    // index 3.
    add("Text", "Text", FORMAT_STRING, CF_TEXT);
    add("Bitmap", "Bitmap", FORMAT_BITMAP, CF_BITMAP);
    add("GDIMetaFile", "MetaFile", FORMAT_GDIMETAFILE, CF_METAFILE);
    add("LUMetaFile", "LUMetaFile", FORMAT_GDIMETAFILE, atom("LUMetaFile"));
    // Private data is this program's own: its format is the atom of the program's path.
    add("Private", "Private", FORMAT_PRIVATE, atom(d->programFileName));
    add("File", "File", FORMAT_FILE, atom("File"));
    add("Rich Text Format", "Rich Text Format", FORMAT_RTF, atom("Rich Text Format"));
    add("DSPText", "", FORMAT_STRING, CF_DSPTEXT);
    add("DSPBitmap", "", FORMAT_BITMAP, CF_DSPBITMAP);
    add("DSPMetafile", "", FORMAT_GDIMETAFILE, CF_DSPMETAFILE);
    add("Palette", "", FORMAT_PALETTE, CF_PALETTE);
    d->clipboard.exchangeTable.reset(table);
    return table;
}

const ExchangeFormat* Row(ULONG i)
{
    return static_cast<const ExchangeFormat*>(Table()->GetObject(i));
}
} // namespace

void Exchange::Request()
{
    m_requestHdl.Call(this);
}

// A known name returns its existing id, so registering twice adds no second row. A new name uses
// its system atom as both id and native format; 0 means that no atom could be made.
ULONG Exchange::RegisterFormatName(const String& name)
{
    Container* table = Table();
    for (ULONG i = 0; i < table->Count(); ++i)
        if (Row(i)->name == name)
            return Row(i)->id;
    const ULONG atom = WinAddAtom(WinQuerySystemAtomTable(), name.GetStr());
    if (!atom)
        return 0;
    table->Insert(new ExchangeFormat{name, name, atom, atom}, table->Count());
    return atom;
}

String Exchange::GetFormatName(ULONG id)
{
    Container* table = Table();
    for (ULONG i = 0; i < table->Count(); ++i)
        if (Row(i)->id == id)
            return Row(i)->name;
    char name[257] = {};
    // Ids without a row are looked up as atoms. One above 0xFFFF cannot be an atom, and the cast
    // would cut it down to a different one.
    if (id > 0xFFFF || !WinQueryAtomName(WinQuerySystemAtomTable(), static_cast<ATOM>(id), name, sizeof name))
        return String();
    return String(name);
}

ULONG Exchange::ImplToNative(ULONG id)
{
    Container* table = Table();
    for (ULONG i = 0; i < table->Count(); ++i)
        if (Row(i)->id == id)
            return Row(i)->nativeFormat;
    // An id without a row is passed on as its own native format, and ImplFromNative does the same
    // in reverse.
    return id;
}

ULONG Exchange::ImplFromNative(ULONG nativeFormat)
{
    Container* table = Table();
    for (ULONG i = 0; i < table->Count(); ++i)
        if (Row(i)->nativeFormat == nativeFormat)
            return Row(i)->id;
    return nativeFormat;
}

ULONG Exchange::ImplLUMetaFileFormat()
{
    return Row(3)->nativeFormat;
}

void Exchange::ImplDeleteTable()
{
    LUDATA* d = GetLUData();
    Container* table = d->clipboard.exchangeTable.get();
    if (!table)
        return;
    // The container holds plain pointers, so the rows are deleted one by one before it goes. A
    // later Table call builds a new table.
    for (ULONG i = 0; i < table->Count(); ++i)
        delete static_cast<ExchangeFormat*>(table->GetObject(i));
    d->clipboard.exchangeTable.reset();
}
