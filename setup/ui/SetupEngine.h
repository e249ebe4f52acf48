// The install engine as the installer runs it: the progress dialog and the slides follow the
// actions, and the user answers the engine's questions (another carrier, a failed action, the
// user data a path asks for).
#pragma once

#include "setup/engine/KoEngine.h"
#include "tools/text/String.h"

#include <memory>

class ProgressDialog;
class SlideShowWindow;
class UserDataDialog;
class Window;
class Point;

class SetupEngine : public KoEngine
{
public:
    SetupEngine(Window* mainWindow, const Point& pos, const String& productTitle);
    ~SetupEngine() override;

    String ExpandPath(const String& text, KoEnvironment& env) override;
    // KO_DISK_LOOK_AGAIN after a new path (or a cancel taken back), KO_DISK_CANCEL, KO_DISK_SKIP.
    LONG AskForDisk(KoEnvironment& env, const String& fileName, LONG diskNo,
                    const String& carrierName) override;
    LONG OnActionFailed(KoEnvironment& env) override;

    // Runs the prepared actions; TRUE when none failed.
    BOOL Execute(KoEnvironment& env, BOOL notNetwork, LONG type, BOOL slideshow);

    LONG ActionHdl(KoEngine*);
    LONG ProgressHdl(KoEngine*);
    void OnAction();
    void OnProgress();

    // The slide for a percentage among count slides, from 1; 100 percent asks for one past the last.
    static LONG SlideNumber(LONG percent, LONG count);

    ProgressDialog& GetProgressDialog() const { return *m_progress; }
    SlideShowWindow& GetSlideShow() const { return *m_slides; }
    LONG GetSlideCount() const { return m_slideCount; }
    LONG GetCurrentSlide() const { return m_currentSlide; }
    BOOL IsSlideshowOn() const { return m_slideshowOn != 0; }
    // The carrier prompt while it is open.
    Window* GetCarrierPrompt() const { return m_carrierPrompt; }
    // The user data dialog while it is open.
    UserDataDialog* GetUserDataDialog() const { return m_userDataDialog; }

private:
    String m_productTitle;
    std::unique_ptr<ProgressDialog> m_progress;
    Window* m_carrierPrompt = nullptr;
    std::unique_ptr<SlideShowWindow> m_slides;
    LONG m_slideCount = 0;
    LONG m_currentSlide = 0;
    BYTE m_slideshowOn = 0;
    String m_slideDir;
    BYTE m_userDataAsked = 0;
    UserDataDialog* m_userDataDialog = nullptr;
    String m_address, m_firstName, m_name, m_userId;
};
