// Printer contexts: their forms and driver data, the document escapes and the pages they put
// out, and the quarter turn of landscape pages onto portrait forms.
#include "os2/gpi/Gpi.h"

#include "os2/PathMap.h"
#include "os2/gpi/GpiState.h"
#include "os2/spl/DriverData.h"
#include "os2/spl/PrintJob.h"
#include "os2/spl/Spooler.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace os2::gpi
{
namespace
{
// Carries a printer context from open to output. SetUpPrinterDc settles driver data, form and
// orientation first; drawing then fills `dc.page`, which PageOf makes on demand. DevEscape drives
// the document: the start escape creates the job, the frame and end escapes take the page off the
// context and hand it to the job, and an abort drops both. A set `dc.job` marks an open document,
// and `dc.pageUsed` decides whether its end puts out one more page.
bool IsPrinterDc(const Dc& dc)
{
    return dc.type == OD_INFO || dc.type == OD_QUEUED || dc.type == OD_DIRECT;
}

// Portrait (W x H) pels from a surface drawn in landscape (H x W) through the quarter turn to the
// left: landscape pel (x, y) lands on portrait pel (W - 1 - y, x).
Surface TurnOntoForm(const Surface& land)
{
    Surface port;
    port.Resize(land.cy, land.cx, 0xFFFFFF);
    for (LONG py = 0; py < port.cy; ++py)
        for (LONG px = 0; px < port.cx; ++px)
            port.Row(py)[px] = land.Row(port.cx - 1 - px)[py];
    return port;
}

Surface TurnOffForm(const Surface& port)
{
    // Undoes TurnOntoForm pel for pel: for a form 3 pels wide and 2 high, landscape pel (1, 0)
    // reads portrait pel (2, 1), the very place TurnOntoForm writes it to.
    Surface land;
    land.Resize(port.cy, port.cx, 0xFFFFFF);
    for (LONG ly = 0; ly < land.cy; ++ly)
        for (LONG lx = 0; lx < land.cx; ++lx)
            land.Row(ly)[lx] = port.Row(lx)[port.cx - 1 - ly];
    return land;
}

// The page is made white on its first use: contexts that never draw cost no page.
void ClearPage(Dc& dc)
{
    dc.page.cx = dc.page.cy = 0;
    dc.page.pixels.clear();
}
// The page as it lies on the form.
Surface PageOnForm(Dc& dc)
{
    Surface& page = PageOf(dc);
    return dc.rotated ? TurnOntoForm(page) : page;
}

USHORT CopiesOf(const std::string& params)
{
    // The number right after the first `COP=` counts: `COP=12` gives 12, while `COP=0` and
    // `COP=1000` are out of range and give 1.
    const auto at = params.find("COP=");
    if (at == std::string::npos)
        return 1;
    const long n = std::strtol(params.c_str() + at + 4, nullptr, 10);
    return n >= 1 && n <= 999 ? static_cast<USHORT>(n) : 1;
}

bool StartJob(Dc& dc, const std::string& name)
{
    os2::spl::JobTarget t;
    t.copies = CopiesOf(dc.record.queueProcParams);
    t.orientation = dc.orientation;
    if (!os2::spl::ReadDriverData(dc.driverData.data(), t.orientation, t.form))
        return false;
    t.driverData = dc.driverData;
    if (dc.type == OD_QUEUED)
    {
        t.queue = dc.record.logAddress;
        os2::QueueSettings q;
        if (!os2::QueryQueueSettings(t.queue, q))
            return false;
        t.command = q.command;
    }
    else
    {
        os2::ResolvedPath path;
        if (os2::ResolvePath(dc.record.logAddress.c_str(), os2::PathUse::Create, path) != 0)
            return false;
        t.hostFile = path.host;
    }
    auto job = std::make_shared<os2::spl::PrintJob>(std::move(t), name);
    if (!job->Start())
        return false;
    // The context gets the job only once it has started, so a failure at an earlier step leaves
    // `dc.job` empty and another start escape possible.
    dc.job = std::move(job);
    return true;
}
} // namespace

void SetUpPrinterDc(Dc& dc, const DEVOPENSTRUC& dop, LONG count)
{
    LONG orientation = 0;
    const os2::spl::Form* form = nullptr;
    const void* given = count > 2 ? dop.pdriv : nullptr;
    std::string device;
    if (os2::spl::ReadDriverData(given, orientation, form))
    {
        const auto* bytes = static_cast<const BYTE*>(given);
        dc.driverData.assign(bytes, bytes + os2::spl::DRIVER_DATA_SIZE);
    }
    else
    {
        // Without driver data of its own a context takes its queue's defaults.
        os2::QueueSettings q;
        if (dc.type != OD_DIRECT && dop.pszLogAddress && os2::QueryQueueSettings(dop.pszLogAddress, q))
        {
            orientation = q.orientation;
            form = os2::spl::FindForm(q.form);
            // The device name is what follows the first dot: `DRV.Model A` gives `Model A`.
            // Without a dot it stays empty.
            const auto dot = q.driver.find('.');
            if (dot != std::string::npos)
                device = q.driver.substr(dot + 1);
        }
        std::size_t n = 0;
        // When no form came from the queue, the first of the list stands in, because both
        // MakeDriverData and FormInfo below need one.
        if (!form)
            form = os2::spl::Forms(n);
        dc.driverData.resize(static_cast<std::size_t>(os2::spl::DRIVER_DATA_SIZE));
        os2::spl::MakeDriverData(dc.driverData.data(), device, orientation, form->name);
    }
    dc.orientation = orientation;
    dc.form = os2::spl::FormInfo(*form, orientation, true);
    ClearPage(dc);
}

void AbortPrinterJob(Dc& dc)
{
    if (!dc.job)
        return;
    dc.job->LogEscape(DEVESC_ABORTDOC);
    dc.job->Abort();
    dc.job.reset();
}

void SetPageRotated(Dc& dc, bool rotated)
{
    // A page not yet made needs no turning, as PageOf sizes it by the flag on first use. A page
    // already drawn on keeps its picture.
    if (dc.rotated != rotated && dc.page.cx > 0)
        dc.page = rotated ? TurnOffForm(dc.page) : TurnOntoForm(dc.page);
    dc.rotated = rotated;
}

Surface& PageOf(Dc& dc)
{
    // A width of 0 means the page was not made yet or was cleared; an information context keeps it
    // so. Rotation swaps the extents: a form of 2400 x 3300 pels gets a surface of 3300 x 2400.
    if (dc.page.cx == 0 && dc.type != OD_INFO)
    {
        if (dc.rotated)
            dc.page.Resize(dc.form.yPels, dc.form.xPels, 0xFFFFFF);
        else
            dc.page.Resize(dc.form.xPels, dc.form.yPels, 0xFFFFFF);
    }
    return dc.page;
}
} // namespace os2::gpi

using namespace os2::gpi;

LONG DevEscape(HDC hdc, LONG lCode, LONG lInCount, const BYTE* pbInData, PLONG plOutCount, PBYTE pbOutData)
{
    std::shared_ptr<os2::spl::PrintJob> job;
    Surface page;
    bool rotated = false, hasPage = false;
    {
        GPI_LOCK;
        Dc* dc = Find(G().dcs, hdc);
        if (!dc || !IsPrinterDc(*dc))
            return GpiFail(PMERR_INV_HDC, DEVESC_ERROR);
        if (lInCount < 0 || (lInCount > 0 && !pbInData))
            return GpiFail(PMERR_INVALID_PARAMETERS, DEVESC_ERROR);
        switch (lCode)
        {
        case DEVESC_STARTDOC:
        {
            // An information context draws nowhere.
            if (dc->type == OD_INFO || dc->job)
                return GpiFail(PMERR_INVALID_PARAMETERS, DEVESC_ERROR);
            // The name ends at its first zero byte or after `lInCount` bytes, so it needs no
            // terminator.
            const std::string name(
                reinterpret_cast<const char*>(pbInData),
                strnlen(reinterpret_cast<const char*>(pbInData), static_cast<std::size_t>(lInCount)));
            if (!StartJob(*dc, name))
                return GpiFail(PMERR_INVALID_PARAMETERS, DEVESC_ERROR);
            dc->job->LogEscape(DEVESC_STARTDOC);
            ClearPage(*dc);
            dc->pageUsed = false;
            return DEV_OK;
        }
        case DEVESC_NEWFRAME:
        case DEVESC_ENDDOC:
            if (!dc->job)
                return GpiFail(PMERR_INVALID_PARAMETERS, DEVESC_ERROR);
            dc->job->LogEscape(lCode);
            // A document that never drew ends without a page; a new frame always ends one.
            hasPage = lCode == DEVESC_NEWFRAME || dc->pageUsed;
            // The page has to be copied before ClearPage empties it. PageOnForm goes through
            // PageOf, so a new frame on an untouched page still gives a white sheet.
            if (hasPage)
                page = PageOnForm(*dc);
            rotated = dc->rotated;
            ClearPage(*dc);
            // After a new frame the next page counts as used even if nothing is drawn: start, new
            // frame, end puts out two pages, while start, end puts out none.
            dc->pageUsed = lCode == DEVESC_NEWFRAME;
            job = dc->job;
            if (lCode == DEVESC_ENDDOC)
            {
                // The local `job` keeps the document alive once the context lets go of it, so the
                // last page and End() can follow outside the lock.
                dc->job.reset();
                if (plOutCount && pbOutData && *plOutCount >= 2)
                {
                    const USHORT id = job->Id();
                    std::memcpy(pbOutData, &id, 2);
                    *plOutCount = 2;
                }
            }
            break;
        case DEVESC_ABORTDOC:
            if (!dc->job)
                return GpiFail(PMERR_INVALID_PARAMETERS, DEVESC_ERROR);
            AbortPrinterJob(*dc);
            ClearPage(*dc);
            return DEV_OK;
        default:
            return DEVESC_NOTIMPLEMENTED;
        }
    }
    // Writing the files and handing on the PDF need no graphics lock.
    if (hasPage)
        job->AddPage(page.cx, page.cy, std::vector<ULONG>(page.pixels.begin(), page.pixels.end()), rotated);
    if (lCode == DEVESC_ENDDOC)
        job->End();
    return DEV_OK;
}

LONG DevQueryHardcopyCaps(HDC hdc, LONG lStartForm, LONG lForms, HCINFO* phciHcInfo)
{
    GPI_LOCK;
    Dc* dc = Find(G().dcs, hdc);
    if (!dc || !IsPrinterDc(*dc))
        return GpiFail(PMERR_INV_HDC, DQHC_ERROR);
    std::size_t count = 0;
    const os2::spl::Form* forms = os2::spl::Forms(count);
    // Asking for 0 forms returns how many there are. Otherwise filling begins at the zero-based
    // `lStartForm`: with 5 forms, start 3 and room for 10, two entries are filled and 2 is
    // returned.
    if (lForms == 0)
        return static_cast<LONG>(count);
    if (lStartForm < 0 || lForms < 0 || !phciHcInfo)
        return GpiFail(PMERR_INVALID_PARAMETERS, DQHC_ERROR);
    LONG filled = 0;
    for (std::size_t i = static_cast<std::size_t>(lStartForm); i < count && filled < lForms; ++i, ++filled)
    {
        const bool current = std::strcmp(forms[i].name, dc->form.szFormname) == 0;
        phciHcInfo[filled] = os2::spl::FormInfo(forms[i], dc->orientation, current);
    }
    return filled;
}
