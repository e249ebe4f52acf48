/*
 * Runs a script against the plug-in library, one operation a line: the first word picks the
 * operation, the rest are its arguments, and the outcome is printed. A failed line is counted but
 * does not stop the run. The host holds the library handle, the module object, the open view and
 * the targets, and the order in which they go matters, since the plug-in's code must stay loaded
 * until its objects are gone. A load line has to come before the operations that work on the
 * module object. Unloading happens on request and again when the host ends.
 */
#include "dqa/host/app/HostScript.h"

#include "dqa/DqaAddressDlg.h"
#include "dqa/DqaObject.h"
#include "dqa/DqaQueryDocSh.h"
#include "dqa/host/app/RecordingTarget.h"
#include "dqa/host/fw/FwApp.h"
#include "dqa/host/fw/FwFactory.h"
#include "dqa/host/fw/FwShell.h"
#include "dqa/host/fw/FwViewFrame.h"
#include "gui/app/Application.h"
#include "gui/app/Config.h"
#include "gui/app/SysWin.h"
#include "gui/base/LuData.h"
#include "os2/pm/WinQueue.h"
#include "tools/containers/MultiSelection.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

namespace
{
using CreateFunc = DqaObject* (*)();
using DeleteFunc = void (*)(DqaObject*);

class Host
{
public:
    explicit Host(const std::string& library) : m_library(library) { FwApp::Get().SetScripted(TRUE); }
    // The module object gets plain pointers to the targets, so it has to be gone before they are
    // freed.
    ~Host()
    {
        Unload();
        m_targets.clear();
    }

    bool Run(const std::string& line);

private:
    // Returns false so that an operation can report and leave in one statement.
    bool Fail(const std::string& why)
    {
        std::printf("error: %s\n", why.c_str());
        return false;
    }
    bool Load(const std::string& path);
    // The data-source dialog, run for real: an unattended run's steps work it.
    bool Choose(const std::string& preset);
    bool RunAddressBook(const std::string& op, std::istringstream& words);
    void Unload();
    bool ShowView(unsigned id);
    void DropView();
    static void PrintTexts(const Window& window);
    DqaQueryDocSh* Document() const { return m_object ? m_object->GetQueryDocument() : nullptr; }
    // The dispatcher belongs to the query frame, so it is fetched for each use and is null while
    // no frame exists.
    FwDispatcher* QueryDispatcher() const
    {
        FwViewFrame* frame = m_object ? m_object->GetQueryFrame() : nullptr;
        return frame ? &frame->GetDispatcher() : nullptr;
    }
    // The unread remainder of the line without its leading blanks. After the kind and source of
    // "show 1 - SELECT 1" are read, it gives "SELECT 1". Blanks at the end stay, and a line of
    // blanks gives an empty text.
    static std::string Rest(std::istringstream& words)
    {
        std::string rest;
        std::getline(words, rest);
        const std::size_t start = rest.find_first_not_of(' ');
        return start == std::string::npos ? std::string() : rest.substr(start);
    }

    std::string m_library;
    void* m_handle = nullptr;
    DqaObject* m_object = nullptr;
    // The library made the object, so the library's own export deletes it.
    DeleteFunc m_delete = nullptr;
    // Owned here and kept over an unload; after a new load a target line offers the same one
    // again.
    std::map<std::string, std::unique_ptr<RecordingTarget>> m_targets;
    // The pointer the last getdb gave for each name, not owned here.
    std::map<std::string, DqdbDatabase*> m_databases;
    std::unique_ptr<FwViewShell> m_view; // the view the script opened in the query frame
    // How many entries of the framework's lists have been printed; both counts must return to 0
    // whenever those lists are reset.
    std::size_t m_boxesShown = 0;
    std::size_t m_dialogsShown = 0;

    // The boxes and dialogs shown since the last call.
    void PrintShown()
    {
        const auto& boxes = FwApp::Get().GetShownBoxes();
        for (; m_boxesShown < boxes.size(); ++m_boxesShown)
            std::printf("box: %s\n", boxes[m_boxesShown].c_str());
        const auto& dialogs = FwApp::Get().GetShownDialogs();
        for (; m_dialogsShown < dialogs.size(); ++m_dialogsShown)
            std::printf("dialog: %s\n", dialogs[m_dialogsShown].c_str());
    }
};

bool Host::Load(const std::string& path)
{
    // The handle stays set when a later step of loading fails, so an unload is needed before the
    // next attempt.
    if (m_handle)
        return Fail("already loaded");
    // The ODBC driver manager keeps caches for the life of the process: opened once here and
    // never closed, it stays when the plug-in and its engine are unloaded.
    dlopen("libodbc.so.2", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    // RTLD_NOW makes an unresolved symbol fail here, with a message, and not in the middle of the
    // script.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        return Fail(std::string("dlopen: ") + dlerror());
    auto create = reinterpret_cast<CreateFunc>(dlsym(m_handle, "_CREATEDQAOBJECT"));
    m_delete = reinterpret_cast<DeleteFunc>(dlsym(m_handle, "_DeleteDqaObject"));
    if (!create || !m_delete)
        return Fail("exports missing");
    m_object = create();
    if (!m_object)
        return Fail("no module object");
    std::printf("loaded\n");
    return true;
}

bool Host::Choose(const std::string& preset)
{
    if (!m_object)
        return Fail("no object");
    // Dialogs run for real only during this call; afterwards they are back under the script's
    // answers.
    FwApp::Get().SetRunDialogs(TRUE);
    const String chosen = m_object->ChooseDataSource(String(preset.c_str()));
    FwApp::Get().SetRunDialogs(FALSE);
    std::printf("chosen %s\n", chosen.Len() ? chosen.GetStr() : "none");
    PrintShown();
    return true;
}

void Host::DropView()
{
    if (!m_view)
        return;
    // The frame must let go of the view before it is deleted, or it would keep a dangling pointer.
    if (FwViewFrame* frame = m_object ? m_object->GetQueryFrame() : nullptr)
        frame->SetViewShell(nullptr);
    m_view.reset();
}

// The view of that id from the document's factory, shown in the query frame with the focus.
bool Host::ShowView(unsigned id)
{
    // Each step may give null, and the chain then ends in one message for a missing document,
    // frame, factory or view id.
    DqaQueryDocSh* doc = Document();
    FwViewFrame* frame = m_object ? m_object->GetQueryFrame() : nullptr;
    FwDocFactory* factory = doc ? doc->GetFactory() : nullptr;
    FwViewFactory* views = factory ? factory->FindView(static_cast<USHORT>(id)) : nullptr;
    if (!frame || !views)
        return Fail("no view " + std::to_string(id));
    // The old view goes only when the new id is known, so a wrong id leaves the present view on
    // screen.
    DropView();
    frame->GetWindow().SetPosSizePixel(Point(0, 0), FwViewFrame::DefaultSize());
    frame->GetWindow().Show();
    FwApp::Get().SetCurrentFrame(frame);
    FwApp::Get().SetCurrentShell(doc);
    m_view.reset(views->Create(frame, nullptr));
    if (!m_view)
        return Fail("the view was not made");
    frame->SetViewShell(m_view.get());
    // The first child of the frame's window gets the focus; a view without a window leaves it
    // where it was.
    if (Window* window = frame->GetWindow().GetChildCount() ? frame->GetWindow().GetChild(0) : nullptr)
        window->GrabFocus();
    std::printf("view %u shown\n", id);
    PrintShown();
    return true;
}

// Goes depth first, a child's text before those of its own children. The window passed in is not
// printed itself, and empty texts are skipped.
void Host::PrintTexts(const Window& window)
{
    for (USHORT i = 0; i < window.GetChildCount(); ++i)
    {
        const Window* child = window.GetChild(i);
        if (child->GetText().Len())
            std::printf("text %s\n", child->GetText().GetStr());
        PrintTexts(*child);
    }
}

// Takes things down in the reverse order of their making: view, module object, framework records,
// library. The code of the first two lies in the library, so dlclose comes last. It also runs from
// the destructor, perhaps after an unload line, so every step copes with nothing being loaded.
void Host::Unload()
{
    DropView();
    if (m_object && m_delete)
        m_delete(m_object);
    m_object = nullptr;
    m_databases.clear();
    PrintShown(); // what the object's end showed, before the framework forgets it
    // The framework's records of the plug-in go with it.
    FwApp::Reset();
    // The reset framework starts with empty lists and without the scripted mode set by the
    // constructor. With m_boxesShown left at 3, the next load's first three boxes would not be
    // printed.
    FwApp::Get().SetScripted(TRUE);
    m_boxesShown = 0;
    m_dialogsShown = 0;
    if (m_handle)
    {
        dlclose(m_handle);
        std::printf("unloaded\n");
    }
    m_handle = nullptr;
}

// False means that the line could not be carried out. An operation that merely answers no, such as
// "none" or "refused", still succeeds, as do blank lines and those starting with '#'.
bool Host::Run(const std::string& line)
{
    std::istringstream words(line);
    std::string op;
    if (!(words >> op) || op[0] == '#')
        return true;
    FwApp& app = FwApp::Get();
    if (op == "load")
    {
        std::string path;
        words >> path;
        return Load(path.empty() ? m_library : path);
    }
    if (op == "unload")
    {
        Unload();
        return true;
    }
    if (op == "datasource")
    {
        std::string name;
        words >> name;
        app.GetSettings()
            .OpenGroup(String("Databases"))
            .WriteKey(String(name.c_str()), String(Rest(words).c_str()));
        // Written out at once, so the settings are complete before the plug-in reads them.
        app.GetSettings().Flush();
        return true;
    }
    if (op == "answer")
    {
        int answer = 0;
        // A missing or unreadable number queues 0.
        words >> answer;
        app.QueueBoxAnswer(static_cast<SHORT>(answer));
        return true;
    }
    if (op == "files")
    {
        app.QueueFileAnswer(String(Rest(words).c_str()));
        return true;
    }
    if (op == "boxes")
    {
        PrintShown();
        return true;
    }
    // The operations above work without a module object, so a script can set data sources and
    // queue answers before it loads the plug-in. Those below need one.
    if (!m_object)
        return Fail("no module object for " + op);
    std::string name;
    if (op == "target")
    {
        words >> name;
        // A new name makes an empty slot, which is filled once; a repeated name offers the
        // existing target again.
        auto& slot = m_targets[name];
        if (!slot)
            slot = std::make_unique<RecordingTarget>(name);
        std::printf("target %s %s\n", name.c_str(),
                    m_object->AddTarget(String(name.c_str()), slot.get()) ? "added" : "refused");
        return true;
    }
    if (op == "removetarget")
    {
        words >> name;
        m_object->RemoveTarget(String(name.c_str()));
        std::printf("targets %lu\n", static_cast<unsigned long>(m_object->GetTargetCount()));
        return true;
    }
    if (op == "getdb")
    {
        words >> name;
        DqdbDatabase* database = m_object->GetDatabase(String(name.c_str()), FALSE);
        if (!database)
        {
            std::printf("db %s none\n", name.c_str());
            return true;
        }
        // The name is counted first, since the index operator would otherwise add an empty entry.
        // "same" means the pointer equals the one from the last getdb of that name.
        const bool same = m_databases.count(name) && m_databases[name] == database;
        m_databases[name] = database;
        const DqaDatabaseEntry* entry = m_object->FindDatabaseEntry(database);
        std::printf("db %s %s uses %lu\n", name.c_str(), same ? "same" : "new",
                    static_cast<unsigned long>(entry ? entry->m_uses : 0));
        return true;
    }
    if (op == "releasedb")
    {
        words >> name;
        if (!m_databases.count(name))
            return Fail("no database " + name);
        m_object->ReleaseDatabase(m_databases[name]);
        // Looked up by name, because the release may have deleted the database behind the pointer.
        const DqaDatabaseEntry* entry = m_object->FindDatabase(String(name.c_str()));
        std::printf("db %s %s\n", name.c_str(),
                    entry ? ("uses " + std::to_string(entry->m_uses)).c_str() : "deleted");
        return true;
    }
    if (op == "cache")
    {
        std::printf("cache %lu\n", static_cast<unsigned long>(m_object->GetDatabaseCacheCount()));
        return true;
    }
    if (op == "ring")
    {
        USHORT id = 0;
        words >> id;
        const FwInterface* iface = app.GetInterface(id);
        if (!iface || !iface->GetSlotCount())
            return Fail("no interface " + std::to_string(id));
        const FwSlot* first = iface->GetSlots();
        unsigned steps = 0;
        const FwSlot* slot = first;
        // A closed ring of 5 slots comes back to the first after 5 steps. The limit stops the walk
        // at 6 steps if the links run in a circle that misses the first slot, and a null link ends
        // it too; both print "open".
        do
        {
            slot = slot->m_next;
            ++steps;
        } while (slot && slot != first && steps <= iface->GetSlotCount());
        std::printf("ring %u: %u slots, %s, parent %u\n", id, steps, slot == first ? "closed" : "open",
                    iface->GetParent() ? iface->GetParent()->GetId() : 0);
        return true;
    }
    if (op == "show")
    {
        unsigned kind = 0;
        std::string source;
        words >> kind >> source;
        const String sql(Rest(words).c_str());
        // A "-" stands for no data source, since reading by words cannot yield an empty one.
        const String dataSource(source == "-" ? "" : source.c_str());
        // The map is sorted, so with targets B and A the name passed is A, whatever order they
        // were added in.
        const String target(m_targets.empty() ? "" : m_targets.begin()->first.c_str());
        const BOOL shown =
            m_object->ShowDataSource(&target, 0, static_cast<USHORT>(kind), TRUE, &dataSource, &sql, 0);
        DqaQueryDocSh* doc = Document();
        std::printf("show %s, document %s, interface %u\n", shown ? "TRUE" : "FALSE",
                    doc ? (doc->IsExecuted() ? "executed" : "not executed") : "none",
                    doc && doc->GetInterface() ? doc->GetInterface()->GetId() : 0);
        return true;
    }
    if (op == "selecttarget")
    {
        words >> name;
        std::printf("select %s\n", m_object->SelectTarget(String(name.c_str())) ? "TRUE" : "FALSE");
        return true;
    }
    if (op == "selected")
    {
        std::printf("selected %s\n", m_object->GetSelectedTarget().GetStr());
        return true;
    }
    if (op == "exec" || op == "state")
    {
        USHORT slot = 0;
        words >> slot;
        FwDispatcher* dispatcher = QueryDispatcher();
        if (!dispatcher)
            return Fail("no query frame");
        if (op == "state")
        {
            FwSlotStateSet states;
            dispatcher->QueryState(slot, states);
            const FwItem* item = states.GetItem(slot);
            // Disabled comes before a value, and "enabled" is printed only when the slot has
            // neither.
            std::printf("state %u %s\n", slot,
                        states.IsDisabled(slot) ? "disabled"
                        : item                  ? item->GetValueText().GetStr()
                                                : "enabled");
            return true;
        }
        // The rest of the line goes along as one text item under the slot's own id, even when it
        // is empty; the null ends the list.
        const FwStringItem arg(slot, String(Rest(words).c_str()));
        const FwItem* args[] = {&arg, nullptr};
        std::printf("exec %u %s\n", slot, dispatcher->Execute(slot, 0, 0, args) ? "done" : "unknown");
        return true;
    }
    if (op == "import")
    {
        m_object->LoadQueryFile(String(Rest(words).c_str()), 0);
        return true;
    }
    if (op == "send")
    {
        USHORT slot = 0;
        words >> slot;
        m_object->SendDataToTarget(slot, nullptr);
        return true;
    }
    if (op == "sql" || op == "title")
    {
        DqaQueryDocSh* doc = Document();
        if (!doc)
            return Fail("no document");
        std::printf("%s %s\n", op.c_str(),
                    op == "sql" ? doc->GetSqlText().GetStr() : doc->GetTitle().GetStr());
        return true;
    }
    if (op == "choose")
        return Choose(Rest(words));
    if (op == "names")
    {
        std::printf("names %s\n", m_object ? m_object->GetDataSourceNames().GetStr() : "");
        return m_object != nullptr;
    }
    // Any word starting with "address" goes there, and RunAddressBook turns down the ones it does
    // not know.
    if (op.rfind("address", 0) == 0 || op == "lookup" || op == "dbpath")
        return RunAddressBook(op, words);
    if (op == "view")
    {
        unsigned id = 0;
        words >> id;
        return ShowView(id);
    }
    if (op == "loop")
    {
        // The unattended runner's steps (OS2_SCRIPT) run while the loop waits; its quit ends it.
        Application::Execute();
        PrintShown();
        std::printf("loop ended\n");
        return true;
    }
    if (op == "texts")
    {
        FwViewFrame* frame = m_object ? m_object->GetQueryFrame() : nullptr;
        if (!frame)
            return Fail("no query frame");
        PrintTexts(frame->GetWindow());
        return true;
    }
    if (op == "close")
    {
        // The view sits in the query frame, so it goes before the document and frame are closed.
        DropView();
        m_object->CloseQueryDocument();
        std::printf("closed, frame %s\n", m_object->GetQueryFrame() ? "kept" : "none");
        return true;
    }
    return Fail("unknown operation " + op);
}

// dbpath PATH | addressbook FIRST SECOND | addressrun | addresssearch KIND TEXT |
// addressnew KIND TEXT | addressclose | lookup KIND NAME
bool Host::RunAddressBook(const std::string& op, std::istringstream& words)
{
    if (!m_object)
        return Fail("not loaded");
    if (op == "dbpath")
    {
        FwApp::Get().GetSettings().SetPath(26, String(Rest(words).c_str()));
        std::printf("database directory set\n");
        return true;
    }
    if (op == "lookup")
    {
        // The kind stays 1 if nothing follows. A word that is not a number makes it 0 and fails
        // the stream, so the name comes out empty; a script must therefore give the number before
        // a name.
        unsigned kind = 1;
        words >> kind;
        const std::string name = Rest(words);
        String result;
        USHORT matched = 0;
        const USHORT count =
            m_object->LookupAddress(String(name.c_str()), result, static_cast<USHORT>(kind), matched);
        std::printf("lookup %s: %u '%s' field %u\n", name.c_str(), count, result.GetStr(), matched);
        return true;
    }
    if (op == "addressbook")
    {
        unsigned first = 0, second = 0;
        words >> first >> second;
        const BOOL open = m_object->ExecuteAddressBook(static_cast<BYTE>(first), static_cast<BYTE>(second));
        PrintShown();
        std::printf("address book %s\n", open ? "open" : "not open");
        return true;
    }
    DqaAddressDlg* window = m_object->GetAddressDialog();
    if (op == "addressrun")
    {
        // The window's own life: messages until the unattended steps end it with a quit.
        QMSG q;
        // The open test comes first, so that the loop does not wait for another message once the
        // book has closed. A quit message ends it with the book still open.
        while (m_object->IsAddressBookOpen() && WinGetMsg(GetLUData()->hab, &q, 0, 0, 0))
            Application::DispatchQueueMessage(q);
        PrintShown();
        // Fetched again, since the pointer from before the loop may belong to a window that is
        // gone.
        window = m_object->GetAddressDialog();
        std::printf("address book %s\n", window ? window->GetText().GetStr() : "gone");
        return true;
    }
    // The remaining operations work on an open address book.
    if (!window)
        return Fail("no address book");
    if (op == "addressclose")
    {
        static_cast<SystemWindow*>(window)->Close();
        std::printf("address book closed\n");
        return true;
    }
    unsigned kind = 1;
    words >> kind;
    const String text(Rest(words).c_str());
    if (op == "addresssearch")
        m_object->SearchAddress(text, static_cast<USHORT>(kind));
    else if (op == "addressnew")
        m_object->NewAddress(text, static_cast<USHORT>(kind));
    else
        return Fail("unknown operation " + op);
    PrintShown();
    std::printf("address book %s\n", window->GetText().GetStr());
    return true;
}
} // namespace

// The result is 0 or 1, not the number of failures: three failed lines also give 1. The host is
// local, so the plug-in is unloaded, and its last boxes printed, before the caller gets the
// result.
int RunHostScript(const std::vector<std::string>& lines, const std::string& defaultLibrary)
{
    Host host(defaultLibrary);
    int failures = 0;
    for (const std::string& line : lines)
        if (!host.Run(line))
            ++failures;
    return failures ? 1 : 0;
}
