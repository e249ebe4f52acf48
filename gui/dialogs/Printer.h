// The library's printing device: an output device bound to one print queue. Direct mode (page
// queue size 0) draws on the printer on the calling thread; queued mode records each page into
// a metafile and hands it to InsertNewPage, and a second printer, the queue printer, prints the
// queued pages on the print thread. The system half (selection, job data, page geometry, the
// device document and the print thread) is in PrinterBackEnd.cpp.
#pragma once

#include "gui/base/GDIMetaFile.h"
#include "gui/base/OutputDevice.h"
#include "gui/dialogs/JobSetup.h"
#include "tools/containers/Link.h"
#include "tools/text/String.h"

#include <atomic>
#include <cstdint>
#include <memory>

class Container;
class Timer;
struct PrinterQueueEntry;
struct PrintThread;

using Paper = LONG;
inline constexpr Paper PAPER_A3 = 0;
inline constexpr Paper PAPER_A4 = 1;
inline constexpr Paper PAPER_A5 = 2;
inline constexpr Paper PAPER_B4 = 3;
inline constexpr Paper PAPER_B5 = 4;
inline constexpr Paper PAPER_LETTER = 5;
inline constexpr Paper PAPER_LEGAL = 6;
inline constexpr Paper PAPER_TABLOID = 7;
inline constexpr Paper PAPER_USER = 8;

using Quality = LONG;

using Orientation = LONG;
inline constexpr Orientation ORIENTATION_PORTRAIT = 0;
inline constexpr Orientation ORIENTATION_LANDSCAPE = 1;

using PrinterSupport = USHORT;
inline constexpr PrinterSupport SUPPORT_SET_ORIENTATION = 0;
inline constexpr PrinterSupport SUPPORT_SET_QUALITY = 1;
inline constexpr PrinterSupport SUPPORT_SET_PAPERBIN = 2;
inline constexpr PrinterSupport SUPPORT_SET_PAPERSIZE = 3;
inline constexpr PrinterSupport SUPPORT_SET_PAPER = 4;

// A job of this name records its pages without a queue printer (the print preview).
inline constexpr const char PRINTER_PREVIEW_JOBNAME[] = "XXX_LUMORA_PREVIEW_XXX";
inline constexpr ULONG PRINTER_ERROR_GENERAL = 0x20D;

// One recorded page. Whoever takes it off a queue deletes it (job setup and metafile with it).
struct PageMetaFile
{
    USHORT page = 0;
    Orientation orientation = ORIENTATION_PORTRAIT;
    JobSetup* jobSetup = nullptr;
    GDIMetaFile metaFile;
    ~PageMetaFile() { delete jobSetup; }
};

// Travels through InsertNewPage and the page queue in place of a page to end a job; never
// dereferenced.
inline PageMetaFile* const PRINTER_ENDMARKER = reinterpret_cast<PageMetaFile*>(~std::uintptr_t(0));

// A paper of the table (tenths of a millimetre, portrait) within 4 in both dimensions, else
// PAPER_USER.
Paper FindPaper(LONG widthMM10, LONG heightMM10);

class Printer : public OutputDevice, public PrinterDeviceData
{
public:
    Printer();
    explicit Printer(const String& name);
    ~Printer() override;

    Size GetOutputSizePixel() const override { return m_outputSize; }
    virtual void InsertNewPage(PageMetaFile* page);
    virtual LONG Error();
    virtual LONG StartPrint();
    virtual LONG EndPrint();
    virtual LONG PrintPage();
    virtual void SetPageQueueSize(USHORT n);

    BOOL SelectPrinter(const String& name);
    BOOL SetPrinterProps(const Printer* other);

    BOOL HasSupport(PrinterSupport support, BYTE jobActive = FALSE) const;
    BOOL SetOrientation(Orientation orientation);
    Orientation GetOrientation() const { return m_orientation; }
    BOOL SetQuality(Quality quality);
    Quality GetQuality() const { return m_quality; }
    BOOL SetPaperBin(USHORT bin);
    USHORT GetPaperBin() const { return m_paperBin; }
    USHORT GetPaperBinCount() const { return m_paperBinCount; }
    String GetPaperBinName(USHORT bin) const;
    BOOL SetPaper(Paper paper);
    Paper GetPaper() const { return m_paper; }
    BOOL SetPaperSizeUser(const Size& size);
    Size GetPaperSizePixel() const { return m_paperSize; }
    Point GetPageOffsetPixel() const { return m_pageOffset; }
    BOOL SetCopyCount(USHORT copies, BYTE collate = FALSE);
    USHORT GetCopyCount() const override { return m_copyCount; }
    BOOL IsCollateCopy() const { return m_collate; }
    BOOL Setup();
    BOOL SetJobSetup(const JobSetup& setup);
    const JobSetup& GetJobSetup() const { return m_jobSetup; }
    void SetPrintFile(const String& file, BYTE enable);
    const String& GetPrintFile() const { return m_printFile; }
    BOOL IsPrintFileEnabled() const { return m_printToFile; }

    void SetErrorHdl(const Link& link) { m_errorHdl = link; }
    void SetStartPrintHdl(const Link& link) { m_startPrintHdl = link; }
    void SetEndPrintHdl(const Link& link) { m_endPrintHdl = link; }
    void SetPrintPageHdl(const Link& link) { m_printPageHdl = link; }

    BOOL StartJob(const String& jobName);
    BOOL EndJob();
    BOOL AbortJob();
    BOOL StartPage();
    BOOL EndPage();

    const String& GetName() const { return m_displayName; }
    const String& GetDeviceName() const { return m_deviceName; }
    const String& GetPortName() const { return m_portName; }
    const String& GetPrinterDeviceName() const { return m_printerDeviceName; }
    const String& GetJobName() const { return m_jobName; }
    ULONG GetErrorCode() const { return m_errorCode; }
    BOOL IsJobActive() const { return m_jobActive; }
    BOOL IsPrinting() const override { return m_printing; }
    BOOL IsDefaultPrinter() const { return m_defaultPrinter; }
    USHORT GetPageCounter() const { return m_pageCounter; }
    USHORT GetDevicePageCounter() const { return m_devicePageCounter; }
    // The page queue (null in direct mode) and the printer that prints it.
    Container* GetPageQueue() const { return m_pageQueue; }
    Printer* GetQueuePrinter() const { return m_queuePrinter; }
    // The print thread's priority as last set (class 2 regular, 1 idle time, and a delta): the
    // host schedules the thread itself, so the values are only recorded.
    void GetPrintThreadPriority(ULONG& priorityClass, LONG& delta) const;

    // What the device reads when it opens its context.
    String GetQueueName() const override { return m_queueName; }
    String GetDriverName() const override { return m_driverName; }
    BOOL IsPrintingToFile() const override { return m_printToFile; }
    String GetPrintFileName() const override { return m_printFile; }
    ULONG GetPageQueueSize() const override { return m_pageQueueSize; }
    BOOL IsPlayingQueuedPages() const override { return m_isQueuePrinter; }
    const void* GetDriverData() const override { return m_jobSetup.GetDriverData(); }
    BOOL GetApplicationTitle(String& title) const override;

    // The system half (PrinterBackEnd.cpp).
    void InitData();
    BOOL SelectDefaultPrinter();
    BOOL SelectPrinterByName(const String& name);
    BOOL InitJobSetup();
    BOOL SetupJobProperties(BOOL showDialog);
    BOOL UpdatePageMetrics();
    void UpdatePageSizes();
    Size QueryPaperSize(BOOL swapForLandscape);
    void QueryPaperGeometry();
    BOOL StartJobOnDevice();
    BOOL StartPageOnDevice();
    BOOL EndPageOnDevice();
    BOOL FinishJobOnDevice();
    void AbortJobOnDevice();
    LONG ReleaseTimerHdl(Timer* timer);
    BOOL QuerySupport(PrinterSupport support) const;
    BOOL CopySettings(const Printer* other);

private:
    friend struct PrintThread;
    friend void PrintThreadProc(Printer* queuePrinter);
    friend class PrintQueue;

    void ConstructCommon();
    void TakeEntry(const PrinterQueueEntry& entry);
    void ReleaseDevice();
    void DeleteReleaseTimer();
    // Direct-mode steps shared by the queue printer.
    LONG QueueStartPrintHdl(Printer* queuePrinter);
    LONG QueueEndPrintHdl(Printer* queuePrinter);
    LONG QueuePrintPageHdl(Printer* queuePrinter);
    // Arms the release timer on the application's thread (the print thread asks for it).
    LONG ArmReleaseTimerHdl(void*);
    void SetPrintThreadPriority(ULONG priorityClass, LONG delta);
    // Waits for the queue printer's thread and frees it without telling this printer.
    void DestroyQueuePrinter();

    String m_printerDeviceName;
    String m_printFile;
    String m_queueName;
    Timer* m_releaseTimer = nullptr;
    std::unique_ptr<PrintThread> m_thread;
    BYTE m_printToFile = FALSE;
    std::atomic<BYTE> m_aborted{FALSE};
    BYTE m_firstPagePending = FALSE;
    Container* m_pageQueue = nullptr;
    PageMetaFile* m_currentPage = nullptr;
    JobSetup* m_pendingPageSetup = nullptr;
    Printer* m_queuePrinter = nullptr;
    Printer* m_owner = nullptr;
    ULONG m_errorCode = 0;
    String m_displayName;
    String m_deviceName;
    String m_portName;
    String m_driverName;
    String m_jobName;
    JobSetup m_jobSetup;
    Point m_pageOffset;
    Size m_outputSize;
    Size m_paperSize;
    Paper m_paper = PAPER_USER;
    Quality m_quality = 0;
    Orientation m_orientation = ORIENTATION_PORTRAIT;
    USHORT m_paperBinCount = 1;
    USHORT m_paperBin = 0;
    USHORT m_pageQueueSize = 0;
    USHORT m_pageCounter = 0;
    USHORT m_devicePageCounter = 0;
    USHORT m_copyCount = 1;
    BYTE m_collate = FALSE;
    BYTE m_inInsertNewPage = FALSE;
    BYTE m_isQueuePrinter = FALSE;
    std::atomic<BYTE> m_jobActive{FALSE};
    std::atomic<BYTE> m_printing{FALSE};
    BYTE m_defaultPrinter = FALSE;
    Link m_errorHdl;
    Link m_startPrintHdl;
    Link m_endPrintHdl;
    Link m_printPageHdl;
};

// The page queue of a printer, under lock 0 of the tools library.
class PrintQueue
{
public:
    static void InsertPage(Container* queue, PageMetaFile* page, Printer* queuePrinter);
    static PageMetaFile* TakePage(Container* queue);
    static PageMetaFile* GetPage(Container* queue, ULONG index);
    static ULONG Count(Container* queue);
    // Deletes what a queue still holds (end markers skipped).
    static void DeleteAll(Container* queue);
};

void PrintThreadProc(Printer* queuePrinter);
