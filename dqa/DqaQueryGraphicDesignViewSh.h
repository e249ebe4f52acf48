// The view shell of the graphic design: it shows the design window in the document's frame,
// listens to the document's hints and answers the clear and add-table slots.
#pragma once

#include "dqa/host/fw/FwBroadcaster.h"
#include "dqa/host/fw/FwShell.h"
#include "dqa/host/fw/FwSlot.h"

#include <memory>

class Accelerator;
class DqaQueryDesignWin;
class DqaQueryDocSh;

class DqaQueryGraphicDesignViewSh : public FwViewShell, public FwListener
{
public:
    DqaQueryGraphicDesignViewSh(FwViewFrame* frame, DqaQueryDocSh& document);
    ~DqaQueryGraphicDesignViewSh() override;

    static void* CreateType();
    TypeId Type() const override { return &DqaQueryGraphicDesignViewSh::CreateType; }
    BOOL IsOf(TypeId type) const override
    {
        return type == &DqaQueryGraphicDesignViewSh::CreateType || FwViewShell::IsOf(type);
    }
    FwInterface* GetInterface() const override;

    DqaQueryDesignWin& GetWindow() const { return *m_window; }
    DqaQueryDocSh& GetDocument() const { return m_document; }
    void Notify(FwBroadcaster& broadcaster, const FwHint& hint) override;

    Accelerator& GetAccelerator() const { return *m_accel; }
    // Alt+1 and Alt+2: the page at position (entry - 1) of the tab bar.
    LONG AccelSelectHdl(Accelerator* accel);

    static void Execute(FwShell* shell, FwRequest& request);
    static void GetState(FwShell* shell, FwSlotStateSet& states);

private:
    DqaQueryDocSh& m_document;
    std::unique_ptr<DqaQueryDesignWin> m_window;
    std::unique_ptr<Accelerator> m_accel;
};

// The view factory's creation: the view shell is put on the frame; the framework deletes it.
FwViewShell* CreateDesignViewShell(FwViewFrame* frame, FwViewShell* previous);
