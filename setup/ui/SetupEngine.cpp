/*
 * Runs the install engine with a face: a progress dialog and a slide window are built with the
 * object, and Execute hooks two handlers into the base engine before starting it. The action
 * handler renews the status line and then does the work of the progress handler, which moves the
 * bar and picks the slide. When the base engine needs a decision, the overrides open a modal
 * dialog and turn the answer into a return code. Answers about the user are kept in the object, so
 * they are asked for once per engine.
 */
#include "setup/ui/SetupEngine.h"

#include "gui/app/Application.h"
#include "gui/app/MessBox.h"
#include "gui/app/SysWin.h"
#include "gui/base/ResReaders.h"
#include "os2/DosFind.h"
#include "setup/engine/KoAction.h"
#include "setup/engine/KoEnvironment.h"
#include "setup/engine/KoFileActions.h"
#include "setup/ui/PathEntryDialog.h"
#include "setup/ui/ProgressDialog.h"
#include "setup/ui/SetupIds.h"
#include "setup/ui/SetupMainWindow.h"
#include "setup/ui/UserDataDialog.h"
#include "setup/ui/WaitDialogs.h"
#include "tools/fs/DirEntry.h"

namespace
{
// The MKDIR and PROFILE status texts stand alone, while COPY and UNZIP get the target name
// appended. Of the failure texts, MKDIR gets the path appended; COPY and UNZIP carry %1, and COPY
// also %2, to be replaced.
inline constexpr USHORT SRID_STATUS_PREPARING = 1013;
inline constexpr USHORT SRID_STATUS_DONE = 1014;
inline constexpr USHORT SRID_STATUS_MKDIR = 2013;
inline constexpr USHORT SRID_STATUS_COPY = 2018;
inline constexpr USHORT SRID_STATUS_UNZIP = 2019;
inline constexpr USHORT SRID_STATUS_PROFILE = 2033;
inline constexpr USHORT SRID_FAILED_UNZIP = 4015;
inline constexpr USHORT SRID_FAILED_MKDIR = 4020;
inline constexpr USHORT SRID_FAILED_COPY = 4021;

String Str(USHORT id)
{
    return ResString(ResId(id));
}

// The directory as the user knows it: "C:\\DEST", not "C:\\DEST\\.".
String FullPath(const String& installDir, const String& dir)
{
    return DirEntry(KoJoinPath(installDir, dir)).GetFull();
}

// Called before a prompt is parented to the application window, which may be minimized during a
// long run. The cast requires that window to be a WorkWindow.
void RestoreAppWindow()
{
    Window* app = Application::GetAppWindow();
    if (app && static_cast<WorkWindow*>(app)->IsMinimized())
        static_cast<WorkWindow*>(app)->Restore();
}

// Counts the matches one entry at a time. A failing first search, which includes finding no match,
// gives 0 and leaves no handle to close.
LONG CountFiles(const String& dir, const char* pattern)
{
    LONG count = 0;
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF3 found{};
    ULONG n = 1;
    if (DosFindFirst(KoJoinPath(dir, String(pattern)).GetStr(), &handle, FILE_NORMAL, &found, sizeof found,
                     &n, FIL_STANDARD) != 0)
        return 0;
    do
        ++count;
    while ((n = 1, DosFindNext(handle, &found, sizeof found, &n)) == 0);
    DosFindClose(handle);
    return count;
}
} // namespace

// The dialog comes first because its width sets the slides' place: at x 20 with a width of 300 the
// slides start at 370. The dialog is then moved to the slides' height, converted to screen
// coordinates when there is a main window.
SetupEngine::SetupEngine(Window* mainWindow, const Point& pos, const String& productTitle)
    : m_productTitle(productTitle)
{
    m_progress = std::make_unique<ProgressDialog>(mainWindow, productTitle, pos);
    m_progress->SetStatus(Str(SRID_STATUS_PREPARING));
    m_slides = std::make_unique<SlideShowWindow>(
        mainWindow, Point(pos.X() + m_progress->GetSizePixel().Width() + 50, pos.Y()));
    // Side by side: the dialog at the slideshow's height on the screen.
    const Point slidesOnScreen =
        mainWindow ? mainWindow->OutputToScreenPixel(m_slides->GetPosPixel()) : m_slides->GetPosPixel();
    m_progress->SetPosPixel(Point(pos.X(), slidesOnScreen.Y()));
}

SetupEngine::~SetupEngine()
{
    // The explicit resets take the dialog down before the slides; left to the members' declaration
    // order, the slides would go first.
    m_progress->Hide();
    m_progress.reset();
    m_slides.reset();
}

// The run type matters only for an existing installation; a fresh one is told apart by notNetwork.
// Slides are counted and shown only for a fresh install, and finding none switches the slideshow
// off. The result is the base engine's.
BOOL SetupEngine::Execute(KoEnvironment& env, BOOL notNetwork, LONG type, BOOL slideshow)
{
    m_slideshowOn = slideshow ? 1 : 0;
    if (env.IsFreshInstall())
    {
        m_progress->SetMode(notNetwork ? PROGRESS_MODE_INSTALL : PROGRESS_MODE_SERVER);
        if (m_slideshowOn)
        {
            m_slideDir = env.GetSetupDir();
            m_slideCount = CountFiles(m_slideDir, "pic*.bmp");
            if (m_slideCount > 0)
                m_slides->Show();
            else
                m_slideshowOn = 0;
        }
    }
    else
        m_progress->SetMode(type == 2   ? PROGRESS_MODE_REMOVE
                            : type == 4 ? PROGRESS_MODE_REPAIR
                                        : PROGRESS_MODE_MODIFY);
    m_progress->Show();
    // Both handlers must be in place before the base Execute, which reports through them.
    SetProgressHdl(Link::Create<&SetupEngine::ProgressHdl>(this));
    SetActionHdl(Link::Create<&SetupEngine::ActionHdl>(this));

    const BOOL result = KoEngine::Execute(env);
    // Walks the bar to the end when the engine stopped short: from 97 it shows 97, 98, 99 and 100,
    // letting messages through after each. A cancelled run keeps the percentage it reached.
    if (!IsCancelled())
        for (LONG p = GetPercent(); p <= 100; ++p)
        {
            m_progress->SetPercent(USHORT(p));
            Application::Reschedule();
        }
    m_slides->Hide();
    m_progress->SetStatus(Str(SRID_STATUS_DONE));
    return result;
}

LONG SetupEngine::ActionHdl(KoEngine*)
{
    OnAction();
    return 0;
}

LONG SetupEngine::ProgressHdl(KoEngine*)
{
    OnProgress();
    return 0;
}

// With no current action, or a kind without a text, the status line is emptied. The casts rely on
// the kind alone, so a kind listed here must keep its class.
void SetupEngine::OnAction()
{
    String text;
    if (KoAction* action = GetCurrentAction())
        switch (action->GetKind())
        {
        case KO_ACTION_MKDIR:
            text = Str(SRID_STATUS_MKDIR);
            break;
        case KO_ACTION_COPY:
            text = Str(SRID_STATUS_COPY) + static_cast<KoFileAction*>(action)->GetTargetName();
            break;
        case KO_ACTION_UNZIP:
            text = Str(SRID_STATUS_UNZIP) + static_cast<KoFileAction*>(action)->GetTargetName();
            break;
        case KO_ACTION_INSTALL_ITEM:
            text = Str(SRID_STATUS_PROFILE);
            break;
        default:
            break;
        }
    m_progress->SetStatus(text);
    OnProgress();
}

// Multiplies before dividing, so the integer division loses little. With 12 slides, 0 percent
// gives 1, 50 gives 600 / 100 + 1 = 7, and 99 gives 11 + 1 = 12.
LONG SetupEngine::SlideNumber(LONG percent, LONG count)
{
    // Not percent / (100 / count): over 100 slides that step is 0.
    return percent * count / 100 + 1;
}

void SetupEngine::OnProgress()
{
    const LONG p = GetPercent();
    m_progress->SetPercent(USHORT(p < 0 ? 0 : p));
    // The count is tested as well because a run on an existing installation may leave the
    // slideshow flag set without having counted slides.
    if (!m_slideshowOn || m_slideCount <= 0)
        return;
    const LONG n = SlideNumber(p, m_slideCount);
    if (n == m_currentSlide)
        return;
    // Remembered before the file is looked for, so a missing picture is tried once for its number
    // and not at each progress call. The slide shown before then stays.
    m_currentSlide = n;
    const String path = KoJoinPath(m_slideDir, String("pic") + String(n) + String(".bmp"));
    if (KoPathExists(path))
        m_slides->SetPicture(path);
}

// The carrier's name serves as the prompt, and the current source path is the suggestion. Only OK
// changes the source path. The inner block ends the prompt before the cancel question opens;
// answering No there sends the engine looking again with the old path.
LONG SetupEngine::AskForDisk(KoEnvironment& env, const String& fileName, LONG, const String& carrierName)
{
    RestoreAppWindow();
    SHORT result = 0;
    {
        PathEntryDialog prompt(Application::GetAppWindow(), Point(50, 50), m_productTitle, carrierName,
                               env.GetSourcePath());
        // Asked again for the same file, the prompt names it and may skip it.
        if (fileName.Len())
        {
            prompt.ShowSkip();
            prompt.SetMissingFile(fileName);
        }
        m_carrierPrompt = &prompt;
        result = prompt.Execute();
        m_carrierPrompt = nullptr;
        if (result == PATHENTRY_OK)
            env.SetSourcePath(prompt.GetResultPath());
    }
    if (result == PATHENTRY_OK)
        return KO_DISK_LOOK_AGAIN;
    if (result == PATHENTRY_SKIP)
        return KO_DISK_SKIP;
    QueryBox box(m_progress.get(), ResId(SRID_BOX_QUERYCANCEL));
    return box.Execute() == RET_YES ? KO_DISK_CANCEL : KO_DISK_LOOK_AGAIN;
}

// Builds a message for the three kinds that have one and lets the user choose. A failure without a
// current action or of another kind goes on without a question, and so does a dialog result that
// is neither cancel nor retry.
LONG SetupEngine::OnActionFailed(KoEnvironment& env)
{
    KoAction* action = GetCurrentAction();
    if (!action)
        return KO_FAILED_GO_ON;
    String text;
    switch (action->GetKind())
    {
    case KO_ACTION_MKDIR:
        text = Str(SRID_FAILED_MKDIR) +
               FullPath(env.GetInstallDir(), static_cast<KoMkDirAction*>(action)->GetFullPath());
        break;
    case KO_ACTION_COPY:
    {
        const auto* copy = static_cast<KoFileAction*>(action);
        text = Str(SRID_FAILED_COPY);
        text.SearchAndReplace(String("%1"), copy->GetTargetName());
        text.SearchAndReplace(String("%2"), FullPath(env.GetInstallDir(), copy->GetTargetDir()));
        break;
    }
    case KO_ACTION_UNZIP:
        text = Str(SRID_FAILED_UNZIP);
        text.SearchAndReplace(String("%1"), static_cast<KoFileAction*>(action)->GetTargetName());
        break;
    default:
        return KO_FAILED_GO_ON;
    }
    ActionErrorDialog dialog(m_progress.get());
    dialog.m_text.SetText(text);
    switch (dialog.Execute())
    {
    case ACTIONERROR_CANCEL:
        return KO_FAILED_STOP;
    case ACTIONERROR_RETRY:
        return KO_FAILED_RETRY;
    default:
        return KO_FAILED_GO_ON;
    }
}

// Answers only when the whole text is one of the four placeholders; "<userid>" is answered here,
// while "<userid>.TXT" goes to the base engine.
String SetupEngine::ExpandPath(const String& text, KoEnvironment& env)
{
    String* answer = text == "<useraddress>"     ? &m_address
                     : text == "<userfirstname>" ? &m_firstName
                     : text == "<username>"      ? &m_name
                     : text == "<userid>"        ? &m_userId
                                                 : nullptr;
    if (!answer)
        return KoEngine::ExpandPath(text, env);
    if (!m_userDataAsked)
    {
        // Set before the dialog opens and kept after a cancel. The four answers then stay empty,
        // and later placeholders get them without a new question.
        m_userDataAsked = 1;
        RestoreAppWindow();
        std::unique_ptr<UserDataDialog> dialog(
            new UserDataDialog(Application::GetAppWindow(), m_productTitle));
        m_userDataDialog = dialog.get();
        if (dialog->Execute() == 1)
        {
            m_address = dialog->GetAddress();
            m_firstName = dialog->GetFirstName();
            m_name = dialog->GetName();
            m_userId = dialog->GetUserId();
        }
        m_userDataDialog = nullptr;
    }
    return *answer;
}
