// The application object, its Main and the exit controls.
#include "setup/ui/SetupApp.h"

#include "gui/app/Accelerator.h"
#include "gui/app/Dialog.h"
#include "gui/app/KeyCode.h"
#include "gui/app/MessBox.h"
#include "gui/base/Pen.h"
#include "gui/base/ResMgr.h"
#include "gui/base/ResReaders.h"
#include "gui/base/System.h"
#include "gui/controls/ImageButton.h"
#include "setup/engine/KoEngine.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/script/KoScript.h"
#include "setup/ui/SetupMainWindow.h"

namespace
{
// Set by the constructor and cleared by the destructor only while it still names that object, so
// an older object going away cannot wipe out a newer one.
SetupApp* g_setupApp = nullptr;
// F3 without modifiers.
constexpr USHORT kCancelKey = 770;
} // namespace

SetupApp::SetupApp() : m_env(new KoEnvironment), m_script(new KoScript)
{
    g_setupApp = this;
}

SetupApp::~SetupApp()
{
    ClosePage();
    DestroyExitControls();
    delete m_script;
    delete m_env;
    if (g_setupApp == this)
        g_setupApp = nullptr;
}

SetupApp* SetupApp::Get()
{
    return g_setupApp;
}

String SetupApp::Str(USHORT id)
{
    return ResString(ResId(id));
}

// Runs the whole program: resources first, since texts and boxes come from them, then options and
// script, then the event loop. The start event is posted before Execute and waits in the queue
// until the loop runs.
void SetupApp::Main(int argc, char** argv)
{
    Application::EnableLULook();
    Application::SetAppFont(System::GetStandardFont(1));
    m_resMgr = InitResources();
    if (!m_resMgr)
        return;
    m_env->SetSetupDirFromProgram();
    ReadOptions(argc, argv);
    if (!FindScript())
    {
        QueryCancel();
    }
    else
    {
        SetupMainWindow window(m_env->GetSetupDir());
        m_mainWindow = &window;
        const Rectangle desktop = System::GetDesktopRectPixel();
        window.SetPosSizePixel(Point(0, 0), desktop.GetSize());
        window.SetPen(Pen(PEN_NULL));
        const String title = window.GetText() + m_productTitle + Str(SRID_TITLESUFFIX);
        window.SetText(title);
        window.SetSavedTitle(title);
        CreateExitControls();
        window.Show();
        Application::StartPresentationMode(nullptr);
        Application::PostUserEvent(SETUP_EVENT_START);
        Application::Execute();
        Application::EndPresentationMode();
        // The window lives on this block's stack, so the page and the exit button must be deleted
        // before the block ends and takes their parent with it.
        ClosePage();
        DestroyExitControls();
        m_mainWindow = nullptr;
    }
    // Detached before it is deleted, so that no resource lookup can reach a dead manager.
    Resource::SetResManager(nullptr);
    delete m_resMgr;
    m_resMgr = nullptr;
}

void SetupApp::CreateExitControls()
{
    m_accel = new Accelerator;
    m_accel->InsertItem(1, KeyCode(kCancelKey));
    m_accel->PushSelectHdl(Link::Create<&SetupApp::CancelHdl>(this));
    Application::InsertAccel(m_accel, 0);

    m_exitButton = new ImageButton(Application::GetAppWindow(), ResId(SRID_EXITBUTTON));
    const Size image = m_exitButton->GetImage().GetSizePixel();
    // Leaves 12 pels beyond the image in each direction: a 32 x 32 image gives a 44 x 44 button.
    m_exitButton->SetOutputSizePixel(Size(image.Width() + 12, image.Height() + 12));
    if (m_mainWindow)
        PlaceExitButton(*m_mainWindow);
    m_exitButton->SetClickHdl(Link::Create<&SetupApp::CancelHdl>(this));
    m_exitButton->Show();
}

void SetupApp::DestroyExitControls()
{
    delete m_exitButton;
    m_exitButton = nullptr;
    if (m_accel)
    {
        Application::RemoveAccel(m_accel);
        delete m_accel;
        m_accel = nullptr;
    }
}

// Serves both the accelerator and the exit button.
LONG SetupApp::CancelHdl(void*)
{
    QueryCancel();
    return 0;
}

// When idle it ends the program through the quit event, without asking. During a run it asks
// first, and Yes only marks the engine as cancelled.
void SetupApp::QueryCancel()
{
    // Yes was answered already: the run stops after its current action and ends itself.
    if (m_cancelPending)
        return;
    if (!m_busy)
    {
        Application::PostUserEvent(SETUP_EVENT_QUIT);
        return;
    }
    Window* parent = m_runWindow ? m_runWindow : Application::GetAppWindow();
    QueryBox box(parent, ResId(SRID_BOX_QUERYCANCEL));
    if (box.Execute() == RET_YES)
    {
        m_busy = 0;
        m_cancelPending = 1;
        if (m_engine)
            m_engine->SetCancelled();
    }
}

// Puts the button in the lower right corner: a 44 x 44 button in an 800 x 600 window lands at
// (756, 556).
void SetupApp::PlaceExitButton(Window& window)
{
    if (!m_exitButton)
        return;
    const Size out = window.GetOutputSizePixel();
    const Size own = m_exitButton->GetOutputSizePixel();
    m_exitButton->SetPosPixel(Point(out.Width() - own.Width(), out.Height() - own.Height()));
}

void SetupApp::HideExitButton()
{
    if (m_exitButton)
        m_exitButton->Hide();
    if (Window* app = Application::GetAppWindow())
        app->Update();
}

// Takes ownership of the page, which must not be null; ClosePage deletes it later. The caller has
// already built the new page when the old one goes.
void SetupApp::ShowPage(Dialog* page)
{
    ClosePage();
    page->Show();
    m_page = page;
}

// Clearing the pointer makes a second call harmless; Main and the destructor both rely on that.
void SetupApp::ClosePage()
{
    if (!m_page)
        return;
    m_page->Hide();
    delete m_page;
    m_page = nullptr;
}
