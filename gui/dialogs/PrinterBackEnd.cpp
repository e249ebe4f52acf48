// The system half of Printer: the printer from the queue list, the job setup from the queue and
// the driver's dialog, the page geometry from the device's forms, the device document through
// escapes, the release timer, and the print thread that plays a queued job's pages.
#include "gui/dialogs/PrintThread.h"
#include "gui/dialogs/Printer.h"

#include "gui/app/Application.h"
#include "gui/app/Timer.h"
#include "gui/app/Window.h"
#include "gui/base/System.h"
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinQueue.h"
#include "os2/spl/Spooler.h"
#include "tools/containers/Container.h"
#include "tools/memory/Locks.h"
#include "tools/stream/LuMemoryStream.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Portrait sizes in tenths of a millimetre, by Paper value.
constexpr LONG PAPER_SIZES[][2] = {{2970, 4200}, {2100, 2970}, {1480, 2100}, {2500, 3530},
                                   {1760, 2500}, {2160, 2790}, {2160, 3560}, {2795, 4318}};

// Print threads running, and whether they switched the tools library's thread safety on.
std::mutex g_threadCountMutex;
int g_printThreads = 0;

const PrinterQueueEntry* FindEntry(const String& name, bool byDescription)
{
    ReadPrinterQueueList();
    for (const PrinterQueueEntry* e = GetPrinterQueueList(); e; e = e->next)
        if ((byDescription ? e->description : e->displayName) == name)
            return e;
    return nullptr;
}

LONG Abs(LONG v)
{
    return v < 0 ? -v : v;
}
} // namespace

// Both sides must lie less than 5 units from the table: 2104 by 2966 is still PAPER_A4 (off by 4
// and 4), while 2105 by 2970 is PAPER_USER. The sides are not swapped, so 2970 by 2100 gives
// PAPER_USER too. The loop needs a row in PAPER_SIZES for each value up to PAPER_TABLOID.
Paper FindPaper(LONG w, LONG h)
{
    for (Paper p = PAPER_A3; p <= PAPER_TABLOID; ++p)
        if (Abs(PAPER_SIZES[p][0] - w) < 5 && Abs(PAPER_SIZES[p][1] - h) < 5)
            return p;
    return PAPER_USER;
}

// Of the objects behind the pointers, just the page queue is freed here. The queue printer,
// release timer, current page and pending setup are merely forgotten, so a caller must dispose of
// them first, as CopySettings does with the timer.
void Printer::InitData()
{
    m_queuePrinter = nullptr;
    m_owner = nullptr;
    m_isQueuePrinter = FALSE;
    if (m_pageQueue)
    {
        PrintQueue::DeleteAll(m_pageQueue);
        delete m_pageQueue;
        m_pageQueue = nullptr;
    }
    m_errorCode = 0;
    m_copyCount = 1;
    m_collate = FALSE;
    m_quality = 0;
    m_paper = PAPER_USER;
    m_orientation = ORIENTATION_PORTRAIT;
    m_paperBinCount = 1;
    m_paperBin = 0;
    m_pageQueueSize = 0;
    m_pageCounter = 0;
    m_devicePageCounter = 0;
    m_currentPage = nullptr;
    m_pendingPageSetup = nullptr;
    m_jobActive = FALSE;
    m_printing = FALSE;
    m_releaseTimer = nullptr;
    m_aborted = FALSE;
    m_printToFile = FALSE;
}

// An empty default name and a name missing from the list end alike: the names are cleared, so
// nothing of the previous printer lingers, and InitJobSetup then refuses to run.
BOOL Printer::SelectDefaultPrinter()
{
    const PrinterQueueEntry* e = nullptr;
    const String name = System::GetDefaultPrinterName();
    if (name.Len())
        e = FindEntry(name, false);
    if (!e)
    {
        m_displayName = m_deviceName = m_driverName = m_portName = m_printerDeviceName = m_queueName =
            String();
        return FALSE;
    }
    TakeEntry(*e);
    return TRUE;
}

void Printer::TakeEntry(const PrinterQueueEntry& e)
{
    m_displayName = e.displayName;
    m_deviceName = e.deviceName;
    m_driverName = e.driverName;
    m_portName = e.port;
    m_printerDeviceName = e.printerName;
    m_queueName = e.queueName;
}

// Tries the display name, then the description, then a shortened description. If all fail, the
// default printer is tried instead and the answer is still FALSE, so FALSE does not mean that no
// printer is selected.
BOOL Printer::SelectPrinterByName(const String& name)
{
    const PrinterQueueEntry* e = FindEntry(name, false);
    if (!e)
        e = FindEntry(name, true);
    // "description;queue": the description alone.
    if (!e)
        for (USHORT i = name.Len(); i-- > 0;)
            if (name[i] == ';')
            {
                // The search runs from the end: "Laser;Q1" is cut at index 5 to "Laser", and
                // "A;B;C" becomes "A;B". No shorter cut is tried.
                e = FindEntry(name.Copy(0, i), true);
                break;
            }
    if (!e)
    {
        SelectDefaultPrinter();
        return FALSE;
    }
    TakeEntry(*e);
    return TRUE;
}

BOOL Printer::InitJobSetup()
{
    if (!m_displayName.Len() || !m_driverName.Len())
        return FALSE;
    ULONG needed = 0;
    // Called without a buffer, this asks for the size alone. Its return value is ignored because a
    // size left at 0 is what counts as failure.
    SplQueryQueue(nullptr, m_queueName.GetStr(), 3, nullptr, 0, &needed);
    if (!needed)
        return FALSE;
    std::vector<BYTE> buf(needed);
    if (SplQueryQueue(nullptr, m_queueName.GetStr(), 3, buf.data(), needed, &needed) != NO_ERROR_SPL)
        return FALSE;
    const auto* info = reinterpret_cast<const PRQINFO3*>(buf.data());
    const BYTE* data = static_cast<const BYTE*>(info->pDriverData);
    // The driver data starts with its own total length, so its first four bytes tell how much to
    // copy. A failure from here to SetData leaves the present job setup as it was.
    LONG length = 0;
    if (data)
        std::memcpy(&length, data, 4);
    // The queue's data is checked against what it handed over before it is copied.
    if (!data || length < 4 || data + length > buf.data() + buf.size())
        return FALSE;
    BYTE* record = JobSetup::MakeRecord(2, m_displayName, m_deviceName, m_portName, m_driverName, data,
                                        static_cast<ULONG>(length));
    if (!record)
        return FALSE;
    m_jobSetup.SetData(record);
    UpdatePageMetrics();
    return TRUE;
}

BOOL Printer::SetupJobProperties(BOOL showDialog)
{
    if (!m_displayName.Len() || !m_driverName.Len() || m_jobSetup.GetDataLen() < JOBSETUP_MIN_USABLE + 1 ||
        !m_jobSetup.GetDriverData())
        return FALSE;
    // The open context was made with the old driver data. Releasing it lets UpdatePageMetrics open
    // one that reads the current job setup, which is how CopySettings puts copied settings into
    // effect without a dialog.
    ReleaseDevice();
    if (!showDialog)
        return UpdatePageMetrics();
    const USHORT n = m_jobSetup.GetDataLen();
    // The driver's dialog edits this copy, so any answer but OK drops the copy and keeps the old
    // setup intact.
    BYTE* copy = new BYTE[n];
    std::memcpy(copy, m_jobSetup.GetData(), n);
    Window* app = Application::GetAppWindow();
    // A window that was already disabled is left alone, so it is not enabled by mistake
    // afterwards.
    const bool disabled = app && app->IsEnabled();
    if (disabled)
        app->Enable(FALSE);
    const LONG answer = DevPostDeviceModes(
        Sysdepen::GethAB(), reinterpret_cast<PDRIVDATA>(copy + JOBSETUP_DRIVER_DATA), m_driverName.GetStr(),
        m_deviceName.GetStr(), m_printerDeviceName.GetStr(), DPDM_POSTJOBPROP);
    if (disabled)
        app->Enable(TRUE);
    if (answer != DEV_OK)
    {
        delete[] copy;
        return FALSE;
    }
    m_jobSetup.SetData(copy);
    return UpdatePageMetrics();
}

namespace
{
// The device's current form; false without one.
bool CurrentForm(HDC dc, HCINFO& form)
{
    // With a count of 0 the call answers how many forms there are, and the second call fetches
    // them. A zero or negative answer leaves the vector empty, and the result is false with form
    // untouched.
    const LONG count = DevQueryHardcopyCaps(dc, 0, 0, nullptr);
    std::vector<HCINFO> forms(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count > 0)
        DevQueryHardcopyCaps(dc, 0, count, forms.data());
    for (const HCINFO& f : forms)
        if (f.flAttributes & HCAPS_CURRENT)
        {
            form = f;
            return true;
        }
    return false;
}
} // namespace

void Printer::QueryPaperGeometry()
{
    m_pageOffset = Point(0, 0);
    m_paperSize = Size(0, 0);
    if (!AcquirePS())
        return;
    HCINFO f{};
    if (CurrentForm(GpiQueryDevice(GetPS()), f))
    {
        // The form is measured in millimetres from its bottom left corner, so the top margin is
        // the height less the top clip: 297 - 292 gives an offset of 5 mm.
        m_pageOffset = LogicToPixel(Point(f.xLeftClip, f.cy - f.yTopClip), MapMode(MAP_MM));
        LONG w = f.cx, h = f.cy;
        // The sides are swapped just when the driver still describes the form upright; one that
        // already answers in landscape would otherwise be turned twice.
        if (m_orientation == ORIENTATION_LANDSCAPE && f.xPels < f.yPels)
            std::swap(w, h);
        m_paperSize = LogicToPixel(Size(w, h), MapMode(MAP_MM));
        return;
    }
    m_paperSize = QueryPaperSize(TRUE);
}

// With swap, an upright form of 2400 by 3300 pixels becomes 3300 by 2400 in landscape.
// StartPageOnDevice passes FALSE to learn how the device itself lays out the form.
Size Printer::QueryPaperSize(BOOL swap)
{
    if (!AcquirePS())
        return Size(0, 0);
    const HDC dc = GpiQueryDevice(GetPS());
    Size size;
    HCINFO f{};
    if (CurrentForm(dc, f))
        size = Size(f.xPels, f.yPels);
    else
    {
        LONG caps[2] = {};
        DevQueryCaps(dc, CAPS_HEIGHT, 2, caps);
        size = Size(caps[1], caps[0]);
    }
    if (swap && m_orientation == ORIENTATION_LANDSCAPE && size.Width() < size.Height())
        size = Size(size.Height(), size.Width());
    return size;
}

// The result tells whether the job setup has driver data, not whether the device could be opened:
// a failed AcquirePS zeroes the sizes and can still return TRUE.
BOOL Printer::UpdatePageMetrics()
{
    if (GetPS())
    {
        DeviceResolution res;
        QueryDeviceResolution(GetPS(), res);
        ImplSetResolution(res);
    }
    else if (!AcquirePS())
    {
        m_pageOffset = Point(0, 0);
        m_paperSize = m_outputSize = Size(0, 0);
        m_width = m_height = 0;
        m_paper = PAPER_USER;
        return m_jobSetup.GetDriverData() != nullptr;
    }
    const MapMode saved = GetMapMode();
    SetMapMode(MapMode(MAP_PIXEL));
    SetMapMode(saved);
    UpdatePageSizes();
    // FindPaper works in tenths of a millimetre, so the pixel size is converted back; its
    // tolerance absorbs small rounding differences.
    const Size mm10 = PixelToLogic(m_paperSize, MapMode(MAP_10TH_MM));
    m_paper = FindPaper(mm10.Width(), mm10.Height());
    return m_jobSetup.GetDriverData() != nullptr;
}

void Printer::UpdatePageSizes()
{
    QueryPaperGeometry();
    m_outputSize = QueryPaperSize(TRUE);
    m_width = m_outputSize.Width();
    m_height = m_outputSize.Height();
}

BOOL Printer::QuerySupport(PrinterSupport support) const
{
    return support == SUPPORT_SET_ORIENTATION;
}

// The order matters. A change of printer resets fields through InitData, so the copies follow it,
// and the job setup must be in place before SetupJobProperties reopens the device. When the setup
// is usable, that call also works out m_paper afresh.
BOOL Printer::CopySettings(const Printer* other)
{
    if (m_displayName.ICompare(other->m_displayName) != 0)
    {
        ReleaseDevice();
        DeleteReleaseTimer();
        InitData();
        SelectPrinterByName(other->m_displayName);
    }
    m_jobSetup = other->m_jobSetup;
    m_paper = other->m_paper;
    m_quality = other->m_quality;
    m_orientation = other->m_orientation;
    m_paperBin = other->m_paperBin;
    m_copyCount = other->m_copyCount;
    m_collate = other->m_collate;
    SetupJobProperties(FALSE);
    m_defaultPrinter = other->m_defaultPrinter;
    m_printToFile = other->m_printToFile;
    m_printFile = other->m_printFile;
    return TRUE;
}

void Printer::ReleaseDevice()
{
    ReleasePS();
}

void Printer::DeleteReleaseTimer()
{
    delete m_releaseTimer;
    m_releaseTimer = nullptr;
}

BOOL Printer::StartJobOnDevice()
{
    // A context left open may predate the latest job setup or print file, which are read when it
    // is opened.
    ReleasePS();
    if (!AcquirePS())
    {
        m_errorCode = PRINTER_ERROR_GENERAL;
        return FALSE;
    }
    m_aborted = FALSE;
    const HDC dc = GpiQueryDevice(GetPS());
    const LONG answer = DevEscape(dc, DEVESC_STARTDOC, m_jobName.Len(),
                                  reinterpret_cast<const BYTE*>(m_jobName.GetStr()), nullptr, nullptr);
    UpdatePageMetrics();
    if (answer != DEV_OK)
    {
        m_errorCode = PRINTER_ERROR_GENERAL;
        return FALSE;
    }
    // Starting the document already provides the first page, so StartPageOnDevice skips one
    // new-frame escape: three pages need two.
    m_firstPagePending = TRUE;
    if (m_isQueuePrinter)
    {
        {
            std::lock_guard lock(g_threadCountMutex);
            // Going from 0 to 1 switches the library's thread safety on before the new thread
            // exists, and the last thread to end switches it off.
            if (g_printThreads++ == 0)
                EnableMultiThread(TRUE);
        }
        // The host's default stack: the system's 24000 bytes are too few for drawing here.
        m_thread = std::make_unique<PrintThread>();
        try
        {
            // m_thread has to be set before this, because PrintThreadProc dereferences it as soon
            // as it runs.
            m_thread->thread = std::thread(PrintThreadProc, this);
        }
        catch (...)
        {
            m_thread.reset();
            // No thread will run to lower the count, so it is taken back here.
            std::lock_guard lock(g_threadCountMutex);
            if (--g_printThreads == 0)
                EnableMultiThread(FALSE);
            m_errorCode = PRINTER_ERROR_GENERAL;
            return FALSE;
        }
    }
    m_errorCode = 0;
    return TRUE;
}

BOOL Printer::StartPageOnDevice()
{
    if (!m_jobActive || !GetPS())
    {
        m_errorCode = PRINTER_ERROR_GENERAL;
        return FALSE;
    }
    const HDC dc = GpiQueryDevice(GetPS());
    if (m_firstPagePending)
        m_firstPagePending = FALSE;
    else if (DevEscape(dc, DEVESC_NEWFRAME, 0, nullptr, nullptr, nullptr) != DEV_OK)
    {
        m_errorCode = PRINTER_ERROR_GENERAL;
        return FALSE;
    }
    m_errorCode = 0;
    // Passing no matrix elements restores the identity, which clears the turn of an earlier
    // landscape page.
    if (m_orientation == ORIENTATION_PORTRAIT)
        GpiSetModelTransformMatrix(GetPS(), 0, nullptr, TRANSFORM_REPLACE);
    else
    {
        const Size form = QueryPaperSize(FALSE);
        if (form.Width() < form.Height())
        {
            // A quarter turn to the left about the origin, then the form's width along x.
            MATRIXLF m{0, MAKEFIXED(1, 0), 0, MAKEFIXED(-1, 0), 0, 0, form.Width(), 0, 1};
            // A point (x, y) goes to (width - y, x). On a form of 2400 by 3300 the origin lands at
            // (2400, 0), and the far corner of the landscape page, (3300, 2400), at (0, 3300).
            GpiSetModelTransformMatrix(GetPS(), 9, &m, TRANSFORM_REPLACE);
        }
    }
    // Read again for each page, since the print thread sets the page's own orientation before
    // starting it.
    m_outputSize = QueryPaperSize(TRUE);
    m_width = m_outputSize.Width();
    m_height = m_outputSize.Height();
    return TRUE;
}

// No escape is sent: the frame ends with the next page's new-frame escape or with the document.
BOOL Printer::EndPageOnDevice()
{
    if (!m_jobActive)
    {
        m_errorCode = PRINTER_ERROR_GENERAL;
        return FALSE;
    }
    m_errorCode = 0;
    return TRUE;
}

// Closes the document with the escape that m_aborted selects but keeps the context open.
// ReleaseTimerHdl frees it later and then reports the end through EndPrint.
BOOL Printer::FinishJobOnDevice()
{
    if (GetPS())
    {
        const HDC dc = GpiQueryDevice(GetPS());
        BYTE id[2] = {};
        LONG idLength = 2;
        if (m_aborted)
            DevEscape(dc, DEVESC_ABORTDOC, 0, nullptr, nullptr, nullptr);
        else
            DevEscape(dc, DEVESC_ENDDOC, 0, nullptr, &idLength, id);
    }
    if (m_thread && m_thread->thread.get_id() == std::this_thread::get_id())
    {
        // Timers belong to the application's thread: it is asked to arm the release timer.
        m_thread->armEvent = Application::PostUserEvent(Link::Create<&Printer::ArmReleaseTimerHdl>(this));
    }
    else
        ArmReleaseTimerHdl(nullptr);
    m_errorCode = 0;
    return TRUE;
}

LONG Printer::ArmReleaseTimerHdl(void*)
{
    // The posted event has arrived, so DestroyQueuePrinter has nothing left to withdraw.
    if (m_thread)
        m_thread->armEvent = 0;
    DeleteReleaseTimer();
    m_releaseTimer = new Timer;
    m_releaseTimer->SetTimeout(50);
    m_releaseTimer->SetTimeoutHdl(Link::Create<&Printer::ReleaseTimerHdl>(this));
    m_releaseTimer->Start();
    return 0;
}

void Printer::AbortJobOnDevice()
{
    // Set before the wake-up, because the waiting thread tests it. A queue printer leaves the
    // abort escape to its thread, which may be in the middle of drawing.
    m_aborted = TRUE;
    if (!m_isQueuePrinter)
        FinishJobOnDevice();
    else if (m_thread)
        m_thread->Wake();
}

LONG Printer::ReleaseTimerHdl(Timer*)
{
    DeleteReleaseTimer();
    ReleasePS();
    m_printing = FALSE;
    // The owner's handler may delete this queue printer: nothing may follow.
    EndPrint();
    return 0;
}

void Printer::SetPrintThreadPriority(ULONG priorityClass, LONG delta)
{
    if (!m_thread)
        return;
    std::lock_guard lock(m_thread->mutex);
    m_thread->priorityClass = priorityClass;
    m_thread->priorityDelta = delta;
}

void Printer::GetPrintThreadPriority(ULONG& priorityClass, LONG& delta) const
{
    priorityClass = 0;
    delta = 0;
    if (!m_thread)
        return;
    std::lock_guard lock(m_thread->mutex);
    priorityClass = m_thread->priorityClass;
    delta = m_thread->priorityDelta;
}

// Must not run on the print thread, since join would then wait for itself. The handlers are
// emptied first so that the queue printer no longer reports to its owner through them.
void Printer::DestroyQueuePrinter()
{
    Printer* q = m_queuePrinter;
    if (!q)
        return;
    m_queuePrinter = nullptr;
    q->m_startPrintHdl = q->m_endPrintHdl = q->m_printPageHdl = Link();
    if (q->m_thread)
    {
        // A thread still printing is aborted and waited for before its owner's queue goes.
        if (q->m_thread->thread.joinable())
        {
            q->m_aborted = TRUE;
            q->m_thread->Wake();
            q->m_thread->thread.join();
        }
        // After the join the thread can post no further event. One left undelivered would call
        // into the deleted printer.
        if (const ULONG pending = q->m_thread->armEvent.exchange(0))
            Application::RemoveUserEvent(pending);
    }
    delete q;
}

// Takes over the page in each case; without a queue it is deleted.
void PrintQueue::InsertPage(Container* queue, PageMetaFile* page, Printer* queuePrinter)
{
    if (!queue)
    {
        if (page != PRINTER_ENDMARKER)
            delete page;
        return;
    }
    if (page != PRINTER_ENDMARKER && queuePrinter)
    {
        // The page goes to another thread: its actions are made afresh from its stream form so
        // that it shares no counted record with what this thread keeps drawing with.
        LuMemoryStream s(16384, 16384);
        s << page->metaFile;
        s.Seek(0);
        GDIMetaFile fresh;
        s >> fresh;
        // If the round trip fails, the page keeps its original metafile and is queued all the
        // same.
        if (!s.GetError())
            page->metaFile = fresh;
    }
    LockLU(0);
    queue->Insert(page, queue->Count());
    // Lock 0 is let go before Wake takes the thread's mutex. The waiting thread counts pages under
    // lock 0 while holding that mutex, so nesting them the other way round here could deadlock.
    UnlockLU(0);
    if (queuePrinter && queuePrinter->m_thread)
    {
        if (page == PRINTER_ENDMARKER)
            queuePrinter->SetPrintThreadPriority(PRTYC_REGULAR, Sysdepen::GetPrintThreadPrio());
        queuePrinter->m_thread->Wake();
    }
}

// Null means an empty queue as well as none. The result may be the end marker, which the caller
// must test for before it dereferences or deletes the page.
PageMetaFile* PrintQueue::TakePage(Container* queue)
{
    if (!queue)
        return nullptr;
    LockLU(0);
    auto* page = queue->Count() ? static_cast<PageMetaFile*>(queue->Remove(0UL)) : nullptr;
    UnlockLU(0);
    return page;
}

// The page still belongs to the queue and the lock is gone on return, so the pointer holds good
// just until that page is taken.
PageMetaFile* PrintQueue::GetPage(Container* queue, ULONG index)
{
    if (!queue)
        return nullptr;
    LockLU(0);
    auto* page = index < queue->Count() ? static_cast<PageMetaFile*>(queue->GetObject(index)) : nullptr;
    UnlockLU(0);
    return page;
}

ULONG PrintQueue::Count(Container* queue)
{
    if (!queue)
        return 0;
    LockLU(0);
    const ULONG n = queue->Count();
    UnlockLU(0);
    return n;
}

void PrintQueue::DeleteAll(Container* queue)
{
    // The end marker is not null, so it does not stop the loop before the pages behind it. The
    // Container itself is left to the caller.
    while (PageMetaFile* page = TakePage(queue))
        if (page != PRINTER_ENDMARKER)
            delete page;
}

// With a page queue size of 3 the thread holds back until three pages wait, takes one, and waits
// again at two. Once the owner's job is no longer active, the rest is drained without that
// threshold, up to the end marker.
void PrintThreadProc(Printer* printer)
{
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    Printer* owner = printer->m_owner;
    PrintThread& t = *printer->m_thread;
    bool first = true;
    for (;;)
    {
        PageMetaFile* page = nullptr;
        if (!printer->m_aborted)
        {
            std::unique_lock lock(t.mutex);
            // Every change this waits for is made before its wake-up takes the mutex.
            auto ready = [&]
            {
                return printer->m_aborted || !owner->m_jobActive ||
                       PrintQueue::Count(owner->m_pageQueue) >= owner->m_pageQueueSize;
            };
            if (!ready())
            {
                t.wake.wait(lock, ready);
                // Back to the top, so that an abort that ended the wait is seen before a page is
                // taken.
                continue;
            }
            lock.unlock();
            page = PrintQueue::TakePage(owner->m_pageQueue);
        }
        if (page == PRINTER_ENDMARKER || printer->m_aborted)
        {
            printer->SetPrintThreadPriority(PRTYC_REGULAR, 31);
            if (!printer->m_aborted)
                printer->EndJob();
            else
                printer->FinishJobOnDevice();
            break;
        }
        if (!page)
            continue;
        // Comes before StartPage because the page's transform and size depend on the orientation.
        printer->SetOrientation(page->orientation);
        // A failed page sets the abort flag instead of leaving the loop, so the next pass ends the
        // document in the usual place.
        if (!printer->StartPage())
            printer->m_aborted = TRUE;
        else
        {
            page->metaFile.WindStart();
            page->metaFile.Play(printer);
            if (!printer->EndPage())
                printer->m_aborted = TRUE;
        }
        delete page;
        if (first)
        {
            printer->SetPrintThreadPriority(PRTYC_IDLETIME, 0);
            first = false;
        }
    }
    {
        std::lock_guard lock(g_threadCountMutex);
        if (--g_printThreads == 0)
            EnableMultiThread(FALSE);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
