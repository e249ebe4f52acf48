// The address book window: one address record at a time in 18 fields, paging through the
// records, a record number to go to, new, delete and undo, a search typed into the fields, and the
// current record sent to the host. The table model does the data work; the window decides when a
// record is saved and what is shown. Built in code; its texts come from the plug-in's resources.
#pragma once

#include "dqa/DqaAddressTable.h"
#include "dqa/DqaCycleWindow.h"

#include <memory>

class DqaObject;
class DqdbDatabase;
class FixedText;
class ToolBox;

inline constexpr USHORT DQA_RES_ADDRESS_WINDOW = 15511;

// Modes of the window.
enum DqaAddressMode : USHORT
{
    DQA_ADDRESS_BROWSING = 0,
    DQA_ADDRESS_ENTERING_SEARCH = 1,
    DQA_ADDRESS_FILTERED = 2
};

// Tool-box items: the two inserts, open the URL, write an e-mail.
inline constexpr USHORT DQA_ADDRESS_ITEM_INSERT = 21;
inline constexpr USHORT DQA_ADDRESS_ITEM_INSERT_TABLE = 22;
inline constexpr USHORT DQA_ADDRESS_ITEM_URL = 27;
inline constexpr USHORT DQA_ADDRESS_ITEM_MAIL = 28;

class DqaAddressDlg : public DqaCycleWindow
{
public:
    // usable tells whether the address table can be used (the caller destroys the window when
    // not).
    DqaAddressDlg(Window* parent, BOOL& usable, DqaObject* module, BYTE firstTarget, BYTE secondTarget);
    ~DqaAddressDlg() override;

    // Kind 1 the last name, 2 the company.
    void Search(const String& text, USHORT kind);
    void NewRecordWithText(const String& text, USHORT kind);
    // Stores the window state, leaves a search (saving a changed record), forgets itself at the
    // module object and is destroyed.
    BOOL Close() override;
    void ControlModified(Control* control) override;

    // The buttons' and the tool box's handlers.
    LONG FirstClicked(Button*);
    LONG PreviousClicked(Button*);
    LONG NextClicked(Button*);
    LONG LastClicked(Button*);
    LONG NewClicked(Button*);
    LONG DeleteClicked(Button*);
    LONG UndoClicked(Button*);
    LONG SearchClicked(Button*);
    LONG RecordNumberEntered(Edit*);
    LONG ToolBoxSelected(ToolBox* box);
    // Runs a tool-box item as a click on it does.
    void RunToolBoxItem(USHORT id);

    // By record index (9 is the form-of-address box).
    Edit& GetField(USHORT index) { return *m_fields[index]; }
    ComboBox& GetFormBox() { return *m_form; }
    DqaRecordNumberEdit& GetRecordNumberEdit() { return *m_recordNumber; }
    PushButton& GetSearchButton() { return *m_search; }
    PushButton& GetNewButton() { return *m_new; }
    PushButton& GetDeleteButton() { return *m_delete; }
    PushButton& GetUndoButton() { return *m_undo; }
    ImageButton& GetMoveButton(USHORT which) { return *m_moves[which]; } // first, previous, next, last
    ToolBox& GetToolBox() { return *m_toolBox; }
    DqaAddressTable* GetTable() const { return m_table.get(); }
    USHORT GetMode() const { return m_mode; }
    BOOL IsModified() const { return m_modified; }
    BOOL IsNewRecord() const { return m_newRecord; }
    ULONG GetTotal() const { return m_total; }

private:
    void BuildControls();
    // Saves, moves and shows the record the move reaches.
    void MoveBy(bool (DqaAddressTable::*move)());
    void ShowRecord();
    void ClearFields();
    void FillAddressForms();
    void SaveRecord();
    void ReadFields(DqaAddressRecord& record) const;
    void UpdateNavigation();
    void UpdateTitle();
    void UpdateDeleteButton();
    void NewRecord();
    void BeginSearch();
    void EndSearch();
    void LeaveSearch();
    void EnableControls(BOOL enable);
    void EnableTargets();
    void RestoreState();
    void StoreState();

    DqaObject* m_module;
    DqdbDatabase* m_database = nullptr;
    std::unique_ptr<DqaAddressTable> m_table;
    // Declared in the order they are made, which is the Tab order.
    Edit* m_fields[DQA_ADDRESS_COLUMNS] = {};
    std::vector<std::unique_ptr<Edit>> m_edits;
    std::unique_ptr<DqaCycleComboBox> m_form;
    std::unique_ptr<DqaCyclePushButton> m_search;
    std::unique_ptr<DqaCycleImageButton> m_moves[4];
    std::unique_ptr<DqaRecordNumberEdit> m_recordNumber;
    std::unique_ptr<DqaCyclePushButton> m_new;
    std::unique_ptr<DqaCyclePushButton> m_delete;
    std::unique_ptr<DqaCyclePushButton> m_undo;
    std::unique_ptr<ToolBox> m_toolBox;
    std::vector<std::unique_ptr<FixedText>> m_labels;
    String m_texts[4]; // search button while browsing, entering, filtered; the preset forms
    String m_baseTitle;
    String m_filter;
    ULONG m_total = 0;
    USHORT m_mode = DQA_ADDRESS_BROWSING;
    BOOL m_unusable = TRUE;
    BOOL m_modified = FALSE;
    BOOL m_newRecord = FALSE;
    BYTE m_firstTarget;
    BYTE m_secondTarget;
};
