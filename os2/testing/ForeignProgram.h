// A second program for clipboard and drag tests: its own thread, queue and process id, with a
// visible top-level window that owns what it puts on the clipboard and is the item window of
// the drags it offers. It serves what is sent to it (also while the driver runs steps on the
// test's thread), answers WM_USER+160 from its table of blocks and frees them at WM_USER+162.
#pragma once

#include "os2/pm/PmDefs.h"
#include "os2/pm/WinDrag.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace os2::testing
{
class ForeignProgram
{
public:
    // Its window lies at the screen rectangle given (PM coordinates).
    explicit ForeignProgram(const RECTL& place = RECTL{600, 400, 700, 500});
    ~ForeignProgram();
    ForeignProgram(const ForeignProgram&) = delete;
    ForeignProgram& operator=(const ForeignProgram&) = delete;

    // Runs fn on the program's thread; the caller serves sends to its own windows meanwhile.
    void Run(const std::function<void()>& fn);
    HWND Window() const { return m_hwnd; }
    HAB Hab() const { return m_hab; }
    PID Pid() const { return m_pid; }

    // Plain clipboard use, each opening and closing the clipboard on the program's thread.
    BOOL PutText(const std::string& text);
    // Empty entries for delayed rendering, owned by the program's window.
    BOOL Announce(const std::vector<std::pair<ULONG, ULONG>>& formatsAndKinds);
    // The text of CF_TEXT (rendered by its owner if need be); nullopt-like "" with `found` false.
    std::string QueryText(ULONG format, bool* found = nullptr);
    // The bytes of a pointer entry, as long as DosQueryMem reports its block.
    std::string QueryBytes(ULONG format, bool* found = nullptr);
    BOOL HasFormat(ULONG format);
    BOOL Empty();
    // What it renders on WM_RENDERFMT (format -> text put as CF_TEXT-style block).
    std::map<ULONG, std::string> renderTexts;

    // A drag it offers: one item per entry. `rmf` is the rendering string as it travels.
    struct Item
    {
        std::string type;
        std::string rmf;
        std::string container;
        std::string source;
        USHORT supportedOps = DO_COPYABLE | DO_MOVEABLE;
    };
    // DM_DRAGOVER from the program to a window at a screen point; the answer's DOR_ and DO_.
    // The drag information stays for the following Drop.
    MRESULT DragOver(HWND target, const std::vector<Item>& items, USHORT operation, POINTL screen);
    MRESULT Drop(HWND target);
    // The blocks it hands out at WM_USER+160: key (format, item) -> exact block contents.
    std::map<std::pair<ULONG, ULONG>, std::string> blocks;
    // A render request of a dropped item at a library source: DM_RENDER with a transfer record
    // naming `renderTo`; the answer, and DM_RENDERCOMPLETE's flags arrive in `messages`.
    MRESULT RequestRender(HWND source, const DRAGITEM& item, const std::string& renderTo, USHORT operation);
    // Asks a library source for its DRM_LUINTERN data of an item (WM_USER+160 and +162).
    std::string FetchFromSource(HWND source, ULONG format, ULONG item, bool* got = nullptr);

    // Everything that reached its window: message, mp1, mp2.
    struct Record
    {
        ULONG msg;
        std::uintptr_t mp1;
        std::uintptr_t mp2;
    };
    std::vector<Record> Messages() const;
    std::vector<ULONG> MessageNumbers() const;
    // Returns once everything posted to its window before the call has been handled: what a
    // window posts back (DM_RENDERCOMPLETE) may otherwise still wait in its queue. FALSE when
    // the program stopped serving for far longer than any load explains.
    BOOL Settle();
    // Called on the program's thread before its own handling; TRUE when it took the message.
    std::function<BOOL(HWND, ULONG, MPARAM, MPARAM, MRESULT&)> handler;

private:
    static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    void Thread(RECTL place);
    void Clear();

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_settled;
    ULONG m_marksPosted = 0;
    ULONG m_marksSeen = 0;
    bool m_started = false;
    bool m_stop = false;
    HAB m_hab = 0;
    HMQ m_hmq = 0;
    HWND m_hwnd = 0;
    PID m_pid = 0;
    std::vector<Record> m_messages;
    PDRAGINFO m_info = nullptr;
    std::vector<void*> m_given; // blocks handed out, freed at WM_USER+162
};
} // namespace os2::testing
