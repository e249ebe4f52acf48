// A view frame: a work window of the GUI library showing one document, with the dispatcher
// whose shell stack holds the document (and the view shell the frame shows, when there is one).
#pragma once

#include "dqa/host/fw/FwDispatcher.h"
#include "tools/containers/Pair.h"

#include <memory>
#include <vector>

class FwApp;
class FwObjectShell;
class FwRequest;
class Window;
class FwViewShell;
class WorkWindow;

class FwViewFrame
{
public:
    // kind and flags are the caller's (the plug-in passes 256 and 0x78 or 0x79).
    FwViewFrame(FwObjectShell& document, USHORT kind, ULONG flags);
    FwViewFrame(const FwViewFrame&) = delete;
    FwViewFrame& operator=(const FwViewFrame&) = delete;
    ~FwViewFrame();
    // The size a new frame's window has, at the top left of the screen.
    static Size DefaultSize() { return Size(640, 440); }

    FwObjectShell* GetDocument() const { return m_document; }
    USHORT GetKind() const { return m_kind; }
    ULONG GetFlags() const { return m_flags; }
    WorkWindow& GetWindow() const { return *m_window; }
    FwDispatcher& GetDispatcher() { return m_dispatcher; }
    // Puts a view shell on top of the document (none removes the current one); the windows of a
    // view the frame made are hidden when another takes its place.
    void SetViewShell(FwViewShell* view);
    FwViewShell* GetViewShell() const { return m_view; }
    // The document's factory's view of that id (its interface id) replaces the view shown; the
    // frame owns the views it makes so. The replaced view's windows are hidden, and a view the
    // frame made is deleted only at the next switch, as the switch is asked from inside it.
    // FALSE when the document has no such view or it was not made.
    BOOL SwitchToView(USHORT viewId);
    // The id of the view shown (its interface id); 0 without one.
    USHORT GetViewId() const;
    // The framework's slot 5623 on a view shell: a 16-bit item 5623 names the view.
    static void ExecSwitchView(FwShell* shell, FwRequest& request);
    // The document left the frame (closed); the frame stays until it is deleted.
    void ReleaseDocument();
    // The framework that keeps the frame goes first.
    void ForgetApp() { m_app = nullptr; }

private:
    FwApp* m_app;
    FwObjectShell* m_document;
    USHORT m_kind;
    ULONG m_flags;
    std::unique_ptr<WorkWindow> m_window;
    FwDispatcher m_dispatcher;
    FwViewShell* m_view = nullptr;
    // A view the frame made, with the windows it put into the frame's window.
    struct OwnedView
    {
        std::unique_ptr<FwViewShell> view;
        std::vector<Window*> windows;
    };
    std::vector<OwnedView> m_ownedViews;
};
