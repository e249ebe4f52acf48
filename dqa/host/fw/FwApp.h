// The framework application: registered interfaces, factories and controllers, the settings,
// the documents and frames it owns, the current document and frame, and the answers a script
// gives to message boxes and file dialogs when the host runs unattended.
#pragma once

#include "dqa/host/fw/FwController.h"
#include "dqa/host/fw/FwFactory.h"
#include "dqa/host/fw/FwInterface.h"
#include "dqa/host/fw/FwSettings.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FwObjectShell;
class FwViewFrame;
class MessBox;
class ModalDialog;

class FwApp
{
public:
    static FwApp& Get();
    // Drops every registration, document, frame and scripted answer (a host ends, a test starts).
    static void Reset();

    FwApp(const FwApp&) = delete;
    FwApp& operator=(const FwApp&) = delete;
    ~FwApp();

    // The framework's own base interfaces of documents and of view shells.
    FwInterface* GetObjectShellInterface() { return &m_objectShellInterface; }
    FwInterface* GetViewShellInterface() { return &m_viewShellInterface; }

    // A none registration is kept as none.
    void RegisterInterface(USHORT id, FwInterface* iface);
    FwInterface* GetInterface(USHORT id) const;
    void RegisterDocFactory(FwDocFactory* factory);
    FwDocFactory* GetDocFactory(USHORT id) const;
    void RegisterControllerFactory(const FwControllerFactory& factory);
    const std::vector<FwControllerFactory>& GetControllerFactories() const { return m_controllers; }
    void RegisterSlot(USHORT slotId) { m_slots.push_back(slotId); }
    const std::vector<USHORT>& GetRegisteredSlots() const { return m_slots; }
    // What a document factory's init function copies in.
    ULONG GetFactoryValue1() const { return 1; }
    ULONG GetFactoryValue2() const { return 2; }

    FwSettings& GetSettings();
    // A text of the framework's own (360: the title of a document without a file).
    static String GetText(USHORT id);

    // Documents and frames, owned once handed over.
    void AdoptDocument(FwObjectShell* document);
    void AddFrame(FwViewFrame& frame);
    void RemoveFrame(FwViewFrame& frame);
    const std::vector<FwViewFrame*>& GetFrames() const { return m_frames; }
    // The document's close operation; when it agrees, its frames and the document are deleted.
    BOOL CloseDocument(FwObjectShell& document);
    BOOL OwnsDocument(const FwObjectShell* document) const;
    void SetCurrentShell(FwObjectShell* shell) { m_currentShell = shell; }
    FwObjectShell* GetCurrentShell() const { return m_currentShell; }
    void SetCurrentFrame(FwViewFrame* frame) { m_currentFrame = frame; }
    FwViewFrame* GetCurrentFrame() const { return m_currentFrame; }
    FwDispatcher* GetDispatcher() const;

    // Message boxes: in a scripted run a box is not made but recorded and given the next queued
    // answer (RET_OK when the queue ran dry); otherwise the GUI library's box of the kind runs
    // modally over the application window.
    void QueueBoxAnswer(SHORT answer) { m_boxAnswers.push_back(answer); }
    void SetScripted(BOOL scripted) { m_scripted = scripted; }
    // A box the caller made (which needs the GUI library started): run, or in a scripted run
    // recorded and answered.
    SHORT ExecuteBox(MessBox& box);
    enum class BoxKind
    {
        Info,
        Warning,
        Error,
        Query
    };
    SHORT ShowBox(BoxKind kind, ULONG style, const String& text);
    const std::vector<std::string>& GetShownBoxes() const { return m_shownBoxes; }
    // Dialogs the same way: scripted, the dialog's title is recorded and the answer is the next
    // queued one (RET_OK when none is queued); unless dialogs are set to run, as when a test
    // driver or an unattended run works them.
    SHORT ExecuteDialog(ModalDialog& dialog);
    void QueueDialogAnswer(SHORT answer) { m_dialogAnswers.push_back(answer); }
    void SetRunDialogs(BOOL run) { m_runDialogs = run; }
    const std::vector<std::string>& GetShownDialogs() const { return m_shownDialogs; }
    // The password dialog: TRUE with the password typed, FALSE when cancelled. Scripted, the
    // next queued password is the answer (none queued: cancelled), and it is never recorded.
    void QueuePasswordAnswer(const String& password) { m_passwordAnswers.push_back(password); }
    BOOL ExecutePasswordDialog(String& password);
    ULONG GetPasswordDialogCount() const { return m_passwordDialogs; }
    // File dialogs: the scripted path (empty: cancelled). Without a script no dialog is
    // available to the host and the answer is a cancel.
    void QueueFileAnswer(const String& path) { m_fileAnswers.push_back(path); }
    String ExecuteFileDialog(ULONG style, const String& startPath, const String& filterName,
                             const String& pattern);
    const std::vector<std::string>& GetShownFileDialogs() const { return m_shownFileDialogs; }

private:
    FwApp();

    FwInterface m_objectShellInterface;
    FwInterface m_viewShellInterface;
    std::map<USHORT, FwInterface*> m_interfaces;
    std::map<USHORT, FwDocFactory*> m_factories;
    std::vector<FwControllerFactory> m_controllers;
    std::vector<USHORT> m_slots;
    std::unique_ptr<FwSettings> m_settings;
    std::vector<FwObjectShell*> m_documents;
    std::vector<FwViewFrame*> m_frames;
    FwObjectShell* m_currentShell = nullptr;
    FwViewFrame* m_currentFrame = nullptr;
    BOOL m_scripted = FALSE;
    BOOL m_runDialogs = FALSE;
    std::deque<SHORT> m_boxAnswers;
    std::deque<SHORT> m_dialogAnswers;
    std::vector<std::string> m_shownBoxes;
    std::vector<std::string> m_shownDialogs;
    std::deque<String> m_fileAnswers;
    std::deque<String> m_passwordAnswers;
    ULONG m_passwordDialogs = 0;
    std::vector<std::string> m_shownFileDialogs;
};
