/*
 * Connects the graphic design window to its query document and to the frame that shows it. The
 * constructor creates the window, listens to the document and registers an accelerator for
 * switching pages; the destructor takes these registrations back. Document hints arrive in Notify,
 * which either rebuilds the design from a new statement or has the window write its SQL back
 * before a save or a send. Execute and GetState serve the slots, and CreateDesignViewShell is the
 * entry that puts a view on a frame.
 */
#include "dqa/DqaQueryGraphicDesignViewSh.h"

#include "dqa/DqaQueryDesignWin.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/host/engine/DqdbDatabase.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwViewFrame.h"
#include "gui/app/Accelerator.h"
#include "gui/app/Application.h"
#include "gui/app/SysWin.h"

namespace
{
constexpr USHORT kSlotClearSql = 12133;
constexpr USHORT kSlotAddTable = 12135;
constexpr LONG kDesignViewKind = 10;
constexpr USHORT kAltOne = 16641;
constexpr USHORT kAltTwo = 16642;
} // namespace

void* DqaQueryGraphicDesignViewSh::CreateType()
{
    return nullptr;
}

DqaQueryGraphicDesignViewSh::DqaQueryGraphicDesignViewSh(FwViewFrame* frame, DqaQueryDocSh& document)
    : FwViewShell(frame), m_document(document)
{
    m_document.SetViewKind(kDesignViewKind);
    WorkWindow& parent = frame->GetWindow();
    m_window = std::make_unique<DqaQueryDesignWin>(&parent, document);
    // Listening starts after the window exists, because Notify uses m_window without a check.
    StartListening(m_document);
    m_window->SetPosSizePixel(Point(0, 0), parent.GetOutputSizePixel());
    m_window->Show();
    m_accel = std::make_unique<Accelerator>();
    m_accel->InsertItem(1, KeyCode(kAltOne));
    m_accel->InsertItem(2, KeyCode(kAltTwo));
    m_accel->PushSelectHdl(Link::Create<&DqaQueryGraphicDesignViewSh::AccelSelectHdl>(this));
    Application::InsertAccel(m_accel.get());
}

LONG DqaQueryGraphicDesignViewSh::AccelSelectHdl(Accelerator* accel)
{
    FwTabBar& bar = m_window->GetTabBar();
    const USHORT entry = accel->GetCurItemId();
    // Entries count from 1 and page positions from 0: entry 2 selects position 1, and is ignored
    // when the bar has a single page.
    if (entry >= 1 && entry <= bar.GetPageCount())
        bar.SelectPage(bar.GetPageId(static_cast<USHORT>(entry - 1)));
    return 0;
}

DqaQueryGraphicDesignViewSh::~DqaQueryGraphicDesignViewSh()
{
    // The application was given a plain pointer, so the accelerator is removed before its owner
    // m_accel destroys it.
    Application::RemoveAccel(m_accel.get());
    EndListening(m_document);
    // The frame is cleared only if it still shows this view; another view may have taken its
    // place.
    if (GetFrame() && GetFrame()->GetViewShell() == this)
        GetFrame()->SetViewShell(nullptr);
}

FwInterface* DqaQueryGraphicDesignViewSh::GetInterface() const
{
    return FwApp::Get().GetInterface(120);
}

void DqaQueryGraphicDesignViewSh::Notify(FwBroadcaster&, const FwHint& hint)
{
    // The codes are bit masks and the tests are independent: DQA_HINT_REFRESHING (0x10008) enters
    // both the saving and the sending branch.
    const ULONG code = hint.GetCode();
    if (code & DQA_HINT_STATEMENT)
    {
        // A statement the model already holds is not rebuilt, which leaves the existing design as
        // it is.
        if (m_document.GetSqlText() != m_window->GetModel().GetLastStatement())
            m_window->Rebuild();
        m_window->ReopenAddTable();
    }
    if (code & DQA_HINT_SAVING)
    {
        m_window->UpdateSql();
        m_window->ReopenAddTable();
    }
    if (code & DQA_HINT_SENDING)
    {
        m_window->UpdateSql();
        m_document.SetRowSelection(nullptr);
    }
}

void DqaQueryGraphicDesignViewSh::Execute(FwShell* shell, FwRequest& request)
{
    auto* view = static_cast<DqaQueryGraphicDesignViewSh*>(shell);
    switch (request.GetSlotId())
    {
    case kSlotClearSql:
        view->GetWindow().ClearDesign();
        request.SetDone();
        break;
    case kSlotAddTable:
        view->GetWindow().OpenAddTable();
        request.SetDone();
        break;
    default:
        break;
    }
}

void DqaQueryGraphicDesignViewSh::GetState(FwShell* shell, FwSlotStateSet& states)
{
    auto* view = static_cast<DqaQueryGraphicDesignViewSh*>(shell);
    const DqdbDatabase* database = view->GetDocument().GetDatabase();
    for (USHORT slot : states.GetAsked())
        if (slot == kSlotAddTable && (!database || !database->GetCapability(DQDB_CAP_NATIVE_SQL)))
            states.DisableItem(slot);
}

FwViewShell* CreateDesignViewShell(FwViewFrame* frame, FwViewShell*)
{
    // The query document variants pass this cast too, as they derive from DqaQueryDocSh. A missing
    // frame or another kind of document yields null, and the frame is left unchanged.
    auto* document = frame ? dynamic_cast<DqaQueryDocSh*>(frame->GetDocument()) : nullptr;
    if (!document)
        return nullptr;
    auto* view = new DqaQueryGraphicDesignViewSh(frame, *document);
    frame->SetViewShell(view);
    return view;
}
