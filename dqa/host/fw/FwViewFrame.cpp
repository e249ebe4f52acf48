#include "dqa/host/fw/FwViewFrame.h"

#include "dqa/host/fw/FwApp.h"
#include "gui/app/SysWin.h"

FwViewFrame::FwViewFrame(FwObjectShell& document, USHORT kind, ULONG flags)
    : m_app(&FwApp::Get()), m_document(&document), m_kind(kind), m_flags(flags),
      m_window(std::make_unique<WorkWindow>(nullptr, WB_MOVEABLE | WB_SIZEABLE | WB_CLOSEABLE))
{
    m_window->SetText(document.GetTitle());
    // Placed before anyone shows it: a frame shown at the system's default place and moved after
    // leaves that place uncovered.
    m_window->SetPosSizePixel(Point(0, 0), FwViewFrame::DefaultSize());
    m_dispatcher.Push(document);
    m_app->AddFrame(*this);
}

FwViewFrame::~FwViewFrame()
{
    if (m_app)
        m_app->RemoveFrame(*this);
}

void FwViewFrame::SetViewShell(FwViewShell* view)
{
    if (m_view)
        m_dispatcher.Pop(*m_view);
    m_view = view;
    if (view)
        m_dispatcher.Push(*view);
}

void FwViewFrame::ReleaseDocument()
{
    SetViewShell(nullptr);
    if (m_document)
        m_dispatcher.Pop(*m_document);
    m_document = nullptr;
}
