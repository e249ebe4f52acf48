/*
 * Runs a print job in one of two ways, chosen by m_pageQueueSize. At 0, each step goes straight to
 * the device. Otherwise pages are recorded as metafiles and handed to InsertNewPage, while a
 * second Printer, the queue printer, does the output and reports back through the Queue handlers.
 * m_jobActive covers the time in which the application supplies pages, and m_printing the output,
 * which in a queued job can last longer. The calls run StartJob, then StartPage and EndPage for
 * each page, then EndJob or AbortJob.
 */
#include "gui/dialogs/Printer.h"

#include "gui/dialogs/PrintThread.h"

#include "gui/app/Application.h"
#include "gui/app/Timer.h"
#include "gui/app/Window.h"
#include "tools/containers/Container.h"

Printer::Printer()
{
    ConstructCommon();
    SelectDefaultPrinter();
    InitJobSetup();
    m_defaultPrinter = TRUE;
}

Printer::Printer(const String& name)
{
    ConstructCommon();
    SelectPrinterByName(name);
    InitJobSetup();
}

void Printer::ConstructCommon()
{
    m_outDevType = OUTDEV_PRINTER;
    m_printer = this;
    InitData();
}

Printer::~Printer()
{
    // An open job is aborted first, while the queue printer still exists to receive the abort.
    if (m_jobActive)
        AbortJob();
    // The print thread reads this printer's queue: it ends before anything goes.
    DestroyQueuePrinter();
    PrintQueue::DeleteAll(m_pageQueue);
    delete m_pageQueue;
    m_pageQueue = nullptr;
    delete m_currentPage;
    delete m_pendingPageSetup;
    DeleteReleaseTimer();
    ReleaseDevice();
}

// The old device and job setup are dropped before the new name is looked up, so after FALSE the
// earlier printer is not restored.
BOOL Printer::SelectPrinter(const String& name)
{
    m_defaultPrinter = FALSE;
    ReleaseDevice();
    m_jobSetup.SetData(nullptr);
    DeleteReleaseTimer();
    InitData();
    if (!SelectPrinterByName(name))
        return FALSE;
    InitJobSetup();
    return TRUE;
}

BOOL Printer::SetPrinterProps(const Printer* other)
{
    if (m_jobActive || m_printing || !other)
        return FALSE;
    return CopySettings(other);
}

BOOL Printer::HasSupport(PrinterSupport support, BYTE) const
{
    return QuerySupport(support);
}

// Needs no support from the driver and is allowed during a job. A page takes its orientation in
// StartPage, so a change made while one is being recorded counts from the next page.
BOOL Printer::SetOrientation(Orientation orientation)
{
    if (orientation != m_orientation)
    {
        m_orientation = orientation;
        UpdatePageSizes();
    }
    return TRUE;
}

namespace
{
// The common tail of the granted setters: metrics again and, in a queued job, the next page
// gets the job setup as it now is.
void AfterSetting(Printer& printer, JobSetup*& pending, const JobSetup& current, BOOL queuedJob)
{
    // This must come before the copy: current refers to the printer's own job setup, which is to
    // be brought up to date first.
    printer.SetupJobProperties(FALSE);
    if (queuedJob)
    {
        // Several changes before one EndPage leave a single copy, and the latest holds them all.
        delete pending;
        pending = new JobSetup(current);
    }
}
} // namespace

BOOL Printer::SetQuality(Quality quality)
{
    if (!HasSupport(SUPPORT_SET_QUALITY))
        return FALSE;
    m_quality = quality;
    AfterSetting(*this, m_pendingPageSetup, m_jobSetup, m_jobActive && m_pageQueueSize);
    return TRUE;
}

BOOL Printer::SetPaperBin(USHORT bin)
{
    // Bins count from 0: with three bins, 0 to 2 are accepted and 3 is refused.
    if (!HasSupport(SUPPORT_SET_PAPERBIN) || bin >= m_paperBinCount)
        return FALSE;
    m_paperBin = bin;
    AfterSetting(*this, m_pendingPageSetup, m_jobSetup, m_jobActive && m_pageQueueSize);
    return TRUE;
}

BOOL Printer::SetPaper(Paper paper)
{
    if (!HasSupport(SUPPORT_SET_PAPER))
        return FALSE;
    m_paper = paper;
    AfterSetting(*this, m_pendingPageSetup, m_jobSetup, m_jobActive && m_pageQueueSize);
    return TRUE;
}

BOOL Printer::SetPaperSizeUser(const Size& size)
{
    if (!HasSupport(SUPPORT_SET_PAPERSIZE))
        return FALSE;
    // The size arrives in the logical units of the current map mode and is kept in pixels.
    m_paperSize = LogicToPixel(size);
    m_paper = PAPER_USER;
    AfterSetting(*this, m_pendingPageSetup, m_jobSetup, m_jobActive && m_pageQueueSize);
    return TRUE;
}

String Printer::GetPaperBinName(USHORT) const
{
    return String();
}

BOOL Printer::SetCopyCount(USHORT copies, BYTE collate)
{
    if (m_jobActive || m_printing)
        return FALSE;
    // A count of 0 is taken as 1.
    m_copyCount = copies ? copies : 1;
    m_collate = collate ? TRUE : FALSE;
    return SetupJobProperties(FALSE);
}

BOOL Printer::Setup()
{
    if (m_jobActive || m_printing)
        return FALSE;
    return SetupJobProperties(TRUE);
}

BOOL Printer::SetJobSetup(const JobSetup& setup)
{
    if (m_jobActive || m_printing)
        return FALSE;
    // Only a setup for the same device and driver, with driver data of the same length, is
    // accepted. To take one from another printer, call SelectPrinter first.
    if (setup.GetDeviceName() != m_jobSetup.GetDeviceName() ||
        setup.GetDriverName() != m_jobSetup.GetDriverName() ||
        setup.GetGUIType() != m_jobSetup.GetGUIType() || setup.GetDataLen() != m_jobSetup.GetDataLen())
        return FALSE;
    m_jobSetup = setup;
    return SetupJobProperties(FALSE);
}

void Printer::SetPrintFile(const String& file, BYTE enable)
{
    const BYTE flag = enable ? TRUE : FALSE;
    // A new file name counts as a change only while printing to a file; otherwise it is stored and
    // the device is kept.
    const bool changed = flag != m_printToFile || (flag && file != m_printFile);
    m_printToFile = flag;
    m_printFile = file;
    if (changed)
        ReleaseDevice();
}

// Ignored during a job, since the size decides which path every job step takes. Setting 0 also
// deletes the pages still queued.
void Printer::SetPageQueueSize(USHORT n)
{
    if (m_jobActive || m_printing)
        return;
    m_pageQueueSize = n;
    if (n > 0 && !m_pageQueue)
        m_pageQueue = new Container(16, 16, 16);
    else if (n == 0 && m_pageQueue)
    {
        PrintQueue::DeleteAll(m_pageQueue);
        delete m_pageQueue;
        m_pageQueue = nullptr;
    }
}

// Takes over the page. The argument can also be PRINTER_ENDMARKER, which is no real page and must
// not be dereferenced. Preview overrides this to receive the pages itself.
void Printer::InsertNewPage(PageMetaFile* page)
{
    PrintQueue::InsertPage(m_pageQueue, page, m_queuePrinter);
}

LONG Printer::Error()
{
    return m_errorHdl.Call(this);
}

LONG Printer::StartPrint()
{
    return m_startPrintHdl.Call(this);
}

LONG Printer::EndPrint()
{
    return m_endPrintHdl.Call(this);
}

// Reports progress: a direct job calls it after the job starts and after each page starts and
// ends.
LONG Printer::PrintPage()
{
    return m_printPageHdl.Call(this);
}

BOOL Printer::GetApplicationTitle(String& title) const
{
    Window* app = Application::GetAppWindow();
    if (!app)
        return FALSE;
    title = app->GetText();
    return TRUE;
}

BOOL Printer::StartJob(const String& jobName)
{
    if (m_jobActive || m_printing)
        return FALSE;
    m_jobName = jobName;
    m_pageCounter = 1;
    if (!m_pageQueueSize)
    {
        m_jobActive = TRUE;
        m_printing = TRUE;
        SetRecordOnly(FALSE);
        if (!StartJobOnDevice())
        {
            // Undoes the state set above, so that a failed start leaves the printer ready for
            // another try.
            m_jobActive = FALSE;
            m_printing = FALSE;
            m_jobName = String();
            m_pageCounter = 0;
            return FALSE;
        }
        m_devicePageCounter = 1;
        StartPrint();
        PrintPage();
        return TRUE;
    }
    m_inInsertNewPage = FALSE;
    m_jobActive = TRUE;
    delete m_pendingPageSetup;
    m_pendingPageSetup = nullptr;
    SetRecordOnly(TRUE);
    // A preview needs no output, so it gets no queue printer; its pages go no further than
    // InsertNewPage.
    if (jobName == String(PRINTER_PREVIEW_JOBNAME))
        return TRUE;
    auto* queuePrinter = new Printer(m_displayName);
    // The handlers are connected before StartJob, because a start can report through them before
    // it returns.
    queuePrinter->SetStartPrintHdl(Link::Create<&Printer::QueueStartPrintHdl>(this));
    queuePrinter->SetEndPrintHdl(Link::Create<&Printer::QueueEndPrintHdl>(this));
    queuePrinter->SetPrintPageHdl(Link::Create<&Printer::QueuePrintPageHdl>(this));
    queuePrinter->SetPrinterProps(this);
    queuePrinter->m_owner = this;
    queuePrinter->m_isQueuePrinter = TRUE;
    m_queuePrinter = queuePrinter;
    if (!queuePrinter->StartJob(jobName))
    {
        m_jobActive = FALSE;
        m_jobName = String();
        m_pageCounter = 0;
        // The error code is saved before the queue printer that holds it is deleted.
        m_errorCode = queuePrinter->m_errorCode;
        m_queuePrinter = nullptr;
        delete queuePrinter;
        SetRecordOnly(FALSE);
        return FALSE;
    }
    return TRUE;
}

// The owner counts as printing only from here; until then it has merely been recording.
LONG Printer::QueueStartPrintHdl(Printer* queuePrinter)
{
    m_printing = TRUE;
    m_devicePageCounter = queuePrinter->m_devicePageCounter;
    StartPrint();
    PrintPage();
    return 0;
}

LONG Printer::QueuePrintPageHdl(Printer* queuePrinter)
{
    m_devicePageCounter = queuePrinter->m_devicePageCounter;
    PrintPage();
    return 0;
}

LONG Printer::QueueEndPrintHdl(Printer*)
{
    m_printing = FALSE;
    m_devicePageCounter = 0;
    PrintQueue::DeleteAll(m_pageQueue);
    DestroyQueuePrinter();
    m_printing = FALSE;
    // Comes last, so that the handler finds the queue emptied, the queue printer gone and
    // m_printing clear.
    EndPrint();
    return 0;
}

BOOL Printer::StartPage()
{
    if (!m_jobActive)
        return FALSE;
    if (!m_pageQueueSize)
    {
        if (!StartPageOnDevice())
            return FALSE;
        ++m_devicePageCounter;
        PrintPage();
        return TRUE;
    }
    // A page that was started but never ended is dropped, and its number is used again.
    delete m_currentPage;
    m_currentPage = new PageMetaFile;
    m_currentPage->page = m_pageCounter;
    m_currentPage->orientation = m_orientation;
    m_currentPage->metaFile.Record(this);
    m_currentPage->metaFile.SaveStatus();
    return TRUE;
}

BOOL Printer::EndPage()
{
    if (!m_jobActive)
        return FALSE;
    if (!m_pageQueueSize)
    {
        if (!EndPageOnDevice())
            return FALSE;
        ++m_pageCounter;
        PrintPage();
        return TRUE;
    }
    // Without a StartPage before it, this call succeeds but neither queues nor counts a page.
    if (!m_currentPage)
        return TRUE;
    PageMetaFile* page = m_currentPage;
    // Cleared before the hand-over, so that AbortJob and the destructor cannot delete a page that
    // now belongs to the queue.
    m_currentPage = nullptr;
    page->metaFile.Stop();
    // The page takes over the copy. It is null if no setter has asked for a new setup since the
    // last page.
    page->jobSetup = m_pendingPageSetup;
    m_pendingPageSetup = nullptr;
    m_inInsertNewPage = TRUE;
    InsertNewPage(page);
    m_inInsertNewPage = FALSE;
    // The next page gets the next number.
    ++m_pageCounter;
    return TRUE;
}

BOOL Printer::EndJob()
{
    // The print thread ends a queue printer's job while the application may abort it.
    if (!m_jobActive.exchange(FALSE))
        return FALSE;
    if (!m_pageQueueSize)
    {
        FinishJobOnDevice();
        m_devicePageCounter = 0;
    }
    else
    {
        // A page left open is still printed: EndPage does nothing without an active job, so the
        // flag is raised again around the call.
        if (m_currentPage)
        {
            // Still a job for this last page.
            m_jobActive = TRUE;
            EndPage();
            m_jobActive = FALSE;
        }
        SetRecordOnly(FALSE);
        m_inInsertNewPage = TRUE;
        // The marker follows the last page and tells the output side that no more will come.
        // Printing may go on after EndJob has returned.
        InsertNewPage(PRINTER_ENDMARKER);
        m_inInsertNewPage = FALSE;
    }
    m_pageCounter = 0;
    return TRUE;
}

BOOL Printer::AbortJob()
{
    // The application has ended its job but the queue printer is still at work, so the abort goes
    // to that one.
    if (m_queuePrinter && m_queuePrinter->m_printing && !m_jobActive)
        return m_queuePrinter->AbortJob();
    if (!m_jobActive.exchange(FALSE))
        return FALSE;
    m_pageCounter = 0;
    if (!m_pageQueueSize)
    {
        AbortJobOnDevice();
        m_printing = FALSE;
        m_devicePageCounter = 0;
        return TRUE;
    }
    if (m_currentPage)
    {
        // Recording stops before the half-finished page is deleted, since its metafile is still
        // attached to this printer.
        m_currentPage->metaFile.Stop();
        delete m_currentPage;
        m_currentPage = nullptr;
    }
    delete m_pendingPageSetup;
    m_pendingPageSetup = nullptr;
    SetRecordOnly(FALSE);
    if (m_queuePrinter)
        m_queuePrinter->AbortJob();
    return TRUE;
}
