// The selection shells of the record browse window: a framework shell over the document's
// attribute pool and the window. The column and row shells answer only their debug slot; the
// edit shell, the view's sub-shell, also opens the column format dialog.
#pragma once

#include "dqa/host/fw/FwShell.h"

class DqaBrowseWin;
class DqaQueryDocSh;

class DqaBrowseSelectShell : public FwShell
{
public:
    DqaBrowseSelectShell(DqaBrowseWin& window, FwItemPool* pool, USHORT interfaceId);
    FwInterface* GetInterface() const override;
    DqaBrowseWin& GetWindow() const { return m_window; }

    static void Execute(FwShell* shell, FwRequest& request);
    static void GetState(FwShell* shell, FwSlotStateSet& states);

protected:
    virtual void ExecuteSlot(FwRequest& request);
    virtual void GetSlotState(FwSlotStateSet& states);

private:
    DqaBrowseWin& m_window;
    USHORT m_interfaceId;
};

class DqaBrowseColSelectShell : public DqaBrowseSelectShell
{
public:
    DqaBrowseColSelectShell(DqaBrowseWin& window, FwItemPool* pool) : DqaBrowseSelectShell(window, pool, 122)
    {
    }
};

class DqaBrowseRowSelectShell : public DqaBrowseSelectShell
{
public:
    DqaBrowseRowSelectShell(DqaBrowseWin& window, FwItemPool* pool) : DqaBrowseSelectShell(window, pool, 123)
    {
    }
};

// The pages of the column format dialog by flag: 1 characters, 2 number format, 4 alignment.
inline constexpr USHORT DQA_FORMAT_PAGE_FONT = 1;
inline constexpr USHORT DQA_FORMAT_PAGE_NUMBER = 2;
inline constexpr USHORT DQA_FORMAT_PAGE_ALIGN = 4;

class DqaBrowseEditSelectShell : public DqaBrowseSelectShell
{
public:
    DqaBrowseEditSelectShell(DqaBrowseWin& window, FwItemPool* pool, DqaQueryDocSh& document)
        : DqaBrowseSelectShell(window, pool, 124), m_document(document)
    {
    }
    // The pages for a column of that kind (item 232): the number page unless it holds no
    // numbers.
    static USHORT GetFormatPages(USHORT columnKind);
    // The column format dialog over a copy of the attribute column's set; OK applies it.
    void FormatColumn();

protected:
    void ExecuteSlot(FwRequest& request) override;
    void GetSlotState(FwSlotStateSet& states) override;

private:
    DqaQueryDocSh& m_document;
};
