// List boxes and combo boxes: entries by 16-bit position. Select reports a selection the user
// made (by mouse or by keys), DoubleClick an entry chosen with a double click or Enter; what the
// program does itself calls neither.
#pragma once

#include "gui/base/Image.h"
#include "gui/controls/Control.h"
#include "gui/controls/Edit.h"
#include "tools/text/String.h"

#include <cstdint>
#include <memory>
#include <vector>

struct OWNERITEM;

inline constexpr WinBits WB_SORT = 0x0100;
inline constexpr WinBits WB_DROPDOWN = 0x0800;

class ListBox : public Control
{
public:
    ListBox(Window* parent, WinBits winBits = WB_BORDER) : ListBox(WINDOW_LISTBOX, parent, winBits) {}
    ListBox(Window* parent, const ResId& id);
    ListBox(SHORT type, Window* parent, WinBits winBits) : Control(type, parent, winBits) {}
    ~ListBox() override;

    virtual void Select();
    virtual void DoubleClick();
    void SetSelectHdl(const Link& link) { m_selectHdl = link; }
    const Link& GetSelectHdl() const { return m_selectHdl; }
    void SetDoubleClickHdl(const Link& link) { m_doubleClickHdl = link; }
    const Link& GetDoubleClickHdl() const { return m_doubleClickHdl; }

    // The position of the new entry (LISTBOX_ENTRY_NOTFOUND when it could not be inserted).
    USHORT InsertEntry(const String& text, USHORT pos = LISTBOX_APPEND);
    // Entries with an image are drawn by the library: the image, then the text.
    USHORT InsertEntry(const Image& image, USHORT pos = LISTBOX_APPEND);
    USHORT InsertEntry(const String& text, const Image& image, USHORT pos = LISTBOX_APPEND);
    void RemoveEntry(const String& text);
    void RemoveEntry(USHORT pos);
    void Clear();
    USHORT GetEntryCount() const;
    String GetEntry(USHORT pos) const;
    USHORT GetEntryPos(const String& text) const;
    // The first entry with this user data.
    USHORT GetEntryPos(const void* data) const;
    void SelectEntry(const String& text, BOOL select = TRUE);
    void SelectEntryPos(USHORT pos, BOOL select = TRUE);
    USHORT GetSelectEntryCount() const;
    // The n-th selected entry in position order (0xFFFF when fewer are selected).
    USHORT GetSelectEntryPos(USHORT n = 0) const;
    String GetSelectEntry(USHORT n = 0) const;
    BOOL IsEntrySelected(const String& text) const;
    BOOL IsEntryPosSelected(USHORT pos) const;
    void SetNoSelection();
    void SetEntryData(USHORT pos, void* data);
    void* GetEntryData(USHORT pos) const;
    void SetTopEntry(USHORT pos);
    USHORT GetTopEntry() const;
    // The pixel height of a box showing that many lines.
    Size CalcWindowSizePixel(USHORT lines) const;
    LONG GetEntryHeight() const { return m_entryHeight; }
    BOOL IsOwnerDraw() const { return (m_flags & FLAG_OWNERDRAW) != 0; }

    // The window system's owner drawing and the user's selection changes.
    BOOL ImplMeasureEntry(USHORT pos, MRESULT& result);
    BOOL ImplDrawEntry(const OWNERITEM& item);
    void ImplSelectionChanged() { m_selCacheValid = false; }

protected:
    HWND ImplListHandle() const;

private:
    // One per entry with an image or user data; its address is the entry's handle.
    struct Record
    {
        Image image;
        String text;
        std::uintptr_t data = 0; // an integer: resource data is a number, not an address
        Record* nextFree = nullptr;
    };
    // Records come in blocks, so an entry costs no allocation of its own.
    static constexpr USHORT RECORD_BLOCK = 256;
    static constexpr USHORT FLAG_OWNERDRAW = 0x0001;

    Record* ImplRecord(USHORT pos) const;
    Record* ImplNewRecord();
    void ImplDeleteRecord(Record* record);
    void ImplDeleteRecords();
    bool ImplHasRecords() const { return !m_recordBlocks.empty(); }
    LONG ImplImageHeight(const Image& image);
    void ImplSetEntryValue(USHORT pos, std::uintptr_t value);
    BOOL ImplIsMultiSel() const;
    void ImplSwitchOwnerDraw();

    std::vector<std::unique_ptr<Record[]>> m_recordBlocks;
    USHORT m_blockUsed = RECORD_BLOCK; // records handed out of the last block
    Record* m_freeRecords = nullptr;
    const void* m_lastImage = nullptr; // the image whose height was measured last
    LONG m_lastImageHeight = 0;
    LONG m_entryHeight = 0;
    USHORT m_flags = 0;
    Link m_selectHdl;
    Link m_doubleClickHdl;
    // The last n-th selected entry found: the next query of a higher n goes on from there.
    mutable USHORT m_selCacheN = 0;
    mutable USHORT m_selCachePos = 0;
    mutable bool m_selCacheValid = false;
};

class MultiListBox : public ListBox
{
public:
    MultiListBox(Window* parent, WinBits winBits = WB_BORDER) : ListBox(WINDOW_MULTILISTBOX, parent, winBits)
    {
    }
    MultiListBox(Window* parent, const ResId& id);
    ~MultiListBox() override;
};

class ComboBox : public Edit
{
public:
    ComboBox(Window* parent, WinBits winBits = WB_BORDER) : Edit(WINDOW_COMBOBOX, parent, winBits) {}
    ComboBox(Window* parent, const ResId& id);
    ~ComboBox() override;

    virtual void Select();
    virtual void DoubleClick();
    void SetSelectHdl(const Link& link) { m_selectHdl = link; }
    const Link& GetSelectHdl() const { return m_selectHdl; }
    void SetDoubleClickHdl(const Link& link) { m_doubleClickHdl = link; }
    const Link& GetDoubleClickHdl() const { return m_doubleClickHdl; }

    // A sorted box (WB_SORT) ignores the position.
    USHORT InsertEntry(const String& text, USHORT pos = LISTBOX_APPEND);
    void RemoveEntry(const String& text);
    void RemoveEntry(USHORT pos);
    void Clear();
    // Exact and case-sensitive.
    USHORT GetEntryPos(const String& text) const;
    USHORT GetEntryCount() const;
    String GetEntry(USHORT pos) const;
    void SelectEntryPos(USHORT pos, BOOL select = TRUE);
    USHORT GetSelectEntryPos() const;
    // While the selection changes by the Up or Down key.
    BOOL IsTravelSelect() const { return (m_ctlMarks & CTLMARK_TRAVELSELECT) != 0; }
    Size CalcWindowSizePixel(USHORT lines) const;

private:
    void ImplClearText();

    Link m_selectHdl;
    Link m_doubleClickHdl;
};
