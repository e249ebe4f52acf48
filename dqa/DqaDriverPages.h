// The driver pages of the data-source dialog. Each control is bound to one item: Reset shows the
// item and remembers what it showed, FillItemSet puts an item for every control whose value
// differs from the remembered one, and only when the page was modified.
#pragma once

#include "dqa/DqaOptionLists.h"
#include "dqa/host/fw/FwTabPage.h"

#include <memory>
#include <utility>
#include <vector>

class CheckBox;
class ComboBox;
class DqaDataSourceTabDlg;
class Edit;
class ListBox;
class RadioButton;

class DqaDriverPage : public FwTabPage
{
public:
    DqaDriverPage(Window* parent, const FwItemSet& set);
    ~DqaDriverPage() override;

    void Reset(const FwItemSet& set) override;
    BOOL FillItemSet(FwItemSet& set) override;

    // The control bound to an item (none when the page has none); for the directory check box
    // the which-id of "isdir".
    Window* GetControl(USHORT which) const;
    RadioButton* GetDbase4Button(BOOL dbase4) const { return dbase4 ? m_dbase4.get() : m_dbase3.get(); }

    // Change handlers: any control marks the page modified; the directory box also tells the
    // dialog at once; "fetchall" decides whether "maxrows" takes input.
    LONG Changed(void*);
    LONG DirectoryClicked(CheckBox* box);
    LONG FetchAllClicked(CheckBox* box);

protected:
    enum class Kind
    {
        Text,      // an edit: the item's text
        Flag,      // a check box: the item's flag
        Charset,   // a list box of shown character sets: the stored value
        Directory, // a check box: the dialog's directory flag, stored as "isdir"
        Dbase4,    // two radio buttons: "dbase4" false and true
        DateOrder, // a list box of stored values: the entry equal to the item
        Character, // a combo box: a character code, by a list of named codes or the character
    };
    // One labelled row of the page (rows count from 0 at the top).
    void AddText(USHORT which, const char* label, LONG row);
    void AddFlag(USHORT which, const char* text, LONG row);
    void AddCharset(LONG row);
    void AddDirectory(LONG row);
    void AddDbase4(LONG row);
    void AddDateOrder(const char* entries, LONG row);
    // names: pairs "shown name<TAB>code" separated by ';' (none: the character itself).
    void AddCharacter(USHORT which, const char* label, const char* names, LONG row);
    void AddLabel(const char* text, LONG row);
    DqaDataSourceTabDlg* Dialog() const;
    LONG DropHeight(LONG row, LONG wanted) const;

private:
    struct Binding
    {
        Kind kind;
        USHORT which;
        Window* control;
        std::vector<std::pair<String, USHORT>> names;
        String shownText;
        BOOL shownFlag = FALSE;
    };
    String ShownText(const Binding& binding) const;
    void ShowValue(Binding& binding, const FwItemSet& set);
    void UpdateMaxRows();

    DqaOptionLists m_charsets;
    std::vector<Binding> m_bindings;
    std::vector<std::unique_ptr<Window>> m_windows;
    std::unique_ptr<RadioButton> m_dbase3, m_dbase4;
};

// ODBC: user, password, further options, character set, whether the password is kept.
class DqaOdbcPage : public DqaDriverPage
{
public:
    DqaOdbcPage(Window* parent, const FwItemSet& set);
    static FwTabPage* Create(Window* parent, const FwItemSet& set);
};

// dBASE: version III or IV, deleted rows, character set, a directory of files.
class DqaDbfPage : public DqaDriverPage
{
public:
    DqaDbfPage(Window* parent, const FwItemSet& set);
    static FwTabPage* Create(Window* parent, const FwItemSet& set);
};

// A driver without settings of its own.
class DqaPlainPage : public DqaDriverPage
{
public:
    DqaPlainPage(Window* parent, const FwItemSet& set);
    static FwTabPage* Create(Window* parent, const FwItemSet& set);
};

// Text files: fixed or delimited, header row, delimiters, dates, times and numbers.
class DqaTextPage : public DqaDriverPage
{
public:
    DqaTextPage(Window* parent, const FwItemSet& set);
    static FwTabPage* Create(Window* parent, const FwItemSet& set);
};

// Fetching all rows or up to a limit, with or without a character set.
class DqaFetchPage : public DqaDriverPage
{
public:
    DqaFetchPage(Window* parent, const FwItemSet& set, BOOL withCharset = FALSE);
    static FwTabPage* Create(Window* parent, const FwItemSet& set);
    static FwTabPage* CreateWithCharset(Window* parent, const FwItemSet& set);
};
