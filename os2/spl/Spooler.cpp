/*
 * Answers queue and device queries from a text file that is parsed afresh for each query, so an
 * edit shows at the next one. A call checks its arguments, runs ReadQueueFile and measures the
 * reply with a Packer that has no buffer. If the caller's buffer is large enough, a second Packer
 * writes the strings behind the fixed structures and returns the pointers stored in them.
 * QueryQueueSettings skips the packing and copies strings instead. The only state kept between
 * calls is the counter that makes SplEnumQueue fail on purpose.
 */
#include "os2/spl/Spooler.h"

#include "os2/Os2Root.h"
#include "os2/spl/DriverData.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace
{
struct QueueRecord
{
    std::string name, description, printers, driver;
    std::string form = "A4", command;
    LONG orientation = 0;
};

struct DeviceRecord
{
    std::string name, port;
};

// Appends a record per section header and fills the last one from the key lines below it. A file
// that cannot be opened leaves both lists as they were; keys outside a known section are ignored.
void ReadQueueFile(std::vector<QueueRecord>& queues, std::vector<DeviceRecord>& devices)
{
    std::ifstream in(os2::SpoolerQueueFile());
    std::string line;
    enum
    {
        NONE,
        QUEUE,
        DEVICE
    } section = NONE;
    while (std::getline(in, line))
    {
        // Dropped so that files with CR LF line ends still match the closing bracket and give
        // values without it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[' && line.back() == ']')
        {
            const std::string head = line.substr(1, line.size() - 2);
            if (head.rfind("Queue ", 0) == 0)
            {
                queues.push_back({});
                queues.back().name = head.substr(6);
                section = QUEUE;
            }
            else if (head.rfind("Device ", 0) == 0)
            {
                devices.push_back({head.substr(7), ""});
                section = DEVICE;
            }
            else
                section = NONE;
            continue;
        }
        // The first equals sign splits the line, so Command=x a=b keeps a=b in its value. Blanks
        // around the sign are not trimmed.
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (section == QUEUE)
        {
            if (key == "Description")
                queues.back().description = value;
            else if (key == "Printers")
                queues.back().printers = value;
            else if (key == "Driver")
                queues.back().driver = value;
            else if (key == "Form")
                queues.back().form = value;
            else if (key == "Orientation")
                queues.back().orientation = value == "Landscape" || value == "landscape" ? 1 : 0;
            else if (key == "Command")
                queues.back().command = value;
        }
        else if (section == DEVICE && key == "Port")
            devices.back().port = value;
    }
}

// Strings packed after the fixed records, pointers into the caller's buffer.
class Packer
{
public:
    Packer(BYTE* buf, ULONG fixed) : m_buf(buf), m_pos(fixed) {}
    // Without a buffer it only counts and returns null; with one it copies the terminator too. It
    // makes no bounds check, so the same strings have to be measured first.
    PSZ Put(const std::string& s)
    {
        PSZ at = m_buf ? reinterpret_cast<PSZ>(m_buf + m_pos) : nullptr;
        if (m_buf)
            std::memcpy(at, s.c_str(), s.size() + 1);
        m_pos += static_cast<ULONG>(s.size() + 1);
        return at;
    }
    ULONG Size() const { return m_pos; }

private:
    BYTE* m_buf;
    ULONG m_pos;
};
} // namespace

namespace
{
// Negative means off. With 2, two calls that pass the argument checks go through, the third fails
// and the counter goes back to -1.
long g_passBeforeFailure = -1;
} // namespace

namespace os2
{
void FailSplEnumQueueAfter(ULONG passing)
{
    g_passBeforeFailure = static_cast<long>(passing);
}

std::string SpoolerQueueFile()
{
    return RootDir() + "/spool/queues.ini";
}
} // namespace os2

// Lists the queues as PRQINFO3 records in file order. A null or short buffer still reports total
// and bytes needed, so a caller can ask for the size first.
SPLERR SplEnumQueue(PCSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcReturned,
                    PULONG pcTotal, PULONG pcbNeeded, PVOID)
{
    if (pszComputerName && *pszComputerName)
        return NERR_QNotFound;
    if (ulLevel != 3)
        return ERROR_INVALID_LEVEL_SPL;
    if (!pcReturned || !pcTotal || !pcbNeeded)
        return ERROR_INVALID_LEVEL_SPL;
    if (g_passBeforeFailure == 0)
    {
        g_passBeforeFailure = -1;
        *pcReturned = *pcTotal = *pcbNeeded = 0xFFFF;
        return 21;
    }
    if (g_passBeforeFailure > 0)
        --g_passBeforeFailure;
    std::vector<QueueRecord> queues;
    std::vector<DeviceRecord> devices;
    ReadQueueFile(queues, devices);
    const ULONG fixed = static_cast<ULONG>(queues.size() * sizeof(PRQINFO3));
    Packer measure(nullptr, fixed);
    for (const auto& q : queues)
    {
        measure.Put(q.name);
        measure.Put(q.description);
        measure.Put(q.printers);
        measure.Put(q.driver);
        // One empty string per queue, as three fields share it in the packing pass.
        measure.Put("");
    }
    *pcTotal = static_cast<ULONG>(queues.size());
    *pcbNeeded = measure.Size();
    *pcReturned = 0;
    if (!pBuf || cbBuf < measure.Size())
        return queues.empty() ? NO_ERROR_SPL : NERR_BufTooSmall;
    auto* infos = static_cast<PRQINFO3*>(pBuf);
    // Strings start behind the whole record array, not behind each record.
    Packer pack(static_cast<BYTE*>(pBuf), fixed);
    for (std::size_t i = 0; i < queues.size(); ++i)
    {
        PRQINFO3& info = infos[i];
        info = PRQINFO3{};
        info.pszName = pack.Put(queues[i].name);
        info.pszComment = pack.Put(queues[i].description);
        info.pszPrinters = pack.Put(queues[i].printers);
        info.pszDriverName = pack.Put(queues[i].driver);
        info.pszSepFile = info.pszPrProc = info.pszParms = pack.Put("");
        info.uPriority = 5;
    }
    *pcReturned = *pcTotal;
    return NO_ERROR_SPL;
}

namespace
{
// The device part of a driver name "DRIVER.Device".
std::string DeviceOf(const std::string& driver)
{
    // Splits at the first dot: DRV.Model 2.1 gives Model 2.1, and a name without a dot gives an
    // empty device.
    const auto dot = driver.find('.');
    return dot == std::string::npos ? std::string() : driver.substr(dot + 1);
}
} // namespace

namespace os2
{
// Queue names match exactly, case included, and the first match wins. out is untouched when none
// is found, and form is passed on as written, without checking that it is known.
bool QueryQueueSettings(const std::string& queue, QueueSettings& out)
{
    std::vector<QueueRecord> queues;
    std::vector<DeviceRecord> devices;
    ReadQueueFile(queues, devices);
    for (const auto& q : queues)
        if (q.name == queue)
        {
            out.description = q.description;
            out.driver = q.driver;
            out.form = q.form;
            out.command = q.command;
            out.orientation = q.orientation;
            return true;
        }
    return false;
}
} // namespace os2

// Returns one queue with its driver data in the same block: PRQINFO3, strings, padding, DRIVDATA.
// pcbNeeded is set before the buffer is judged, and to 0 for an unknown queue.
SPLERR SplQueryQueue(PCSZ pszComputerName, PCSZ pszQueueName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                     PULONG pcbNeeded)
{
    if (pszComputerName && *pszComputerName)
        return NERR_QNotFound;
    if (ulLevel != 3)
        return ERROR_INVALID_LEVEL_SPL;
    if (!pszQueueName || !pcbNeeded)
        return NERR_QNotFound;
    std::vector<QueueRecord> queues;
    std::vector<DeviceRecord> devices;
    ReadQueueFile(queues, devices);
    for (const auto& q : queues)
    {
        if (q.name != pszQueueName)
            continue;
        // An unknown form in the queue file falls back to the driver's first.
        std::size_t formCount = 0;
        const os2::spl::Form* form = os2::spl::FindForm(q.form);
        if (!form)
            form = os2::spl::Forms(formCount);
        Packer measure(nullptr, sizeof(PRQINFO3));
        for (const std::string* s : {&q.name, &q.description, &q.printers, &q.driver})
            measure.Put(*s);
        measure.Put("");
        // The driver data goes on a 4-byte boundary behind the strings.
        const ULONG dataAt = (measure.Size() + 3) & ~3u;
        *pcbNeeded = dataAt + static_cast<ULONG>(os2::spl::DRIVER_DATA_SIZE);
        if (!pBuf || cbBuf < *pcbNeeded)
            return NERR_BufTooSmall;
        auto* info = static_cast<PRQINFO3*>(pBuf);
        *info = PRQINFO3{};
        Packer pack(static_cast<BYTE*>(pBuf), sizeof(PRQINFO3));
        info->pszName = pack.Put(q.name);
        info->pszComment = pack.Put(q.description);
        info->pszPrinters = pack.Put(q.printers);
        info->pszDriverName = pack.Put(q.driver);
        info->pszSepFile = info->pszPrProc = info->pszParms = pack.Put("");
        info->uPriority = 5;
        // Strings ending at offset 101 put the data at (101 + 3) & ~3 = 104, within the size
        // checked above.
        BYTE* data = static_cast<BYTE*>(pBuf) + dataAt;
        // form->name, not q.form, is stored, so that ReadDriverData accepts the result.
        os2::spl::MakeDriverData(data, DeviceOf(q.driver), q.orientation, form->name);
        info->pDriverData = data;
        return NO_ERROR_SPL;
    }
    *pcbNeeded = 0;
    return NERR_QNotFound;
}

// Same two passes for a device: only name and port carry text from the file.
SPLERR SplQueryDevice(PCSZ pszComputerName, PCSZ pszPrintDeviceName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                      PULONG pcbNeeded)
{
    if (pszComputerName && *pszComputerName)
        return NERR_DestNotFound;
    if (ulLevel != 3)
        return ERROR_INVALID_LEVEL_SPL;
    if (!pszPrintDeviceName || !pcbNeeded)
        return NERR_DestNotFound;
    std::vector<QueueRecord> queues;
    std::vector<DeviceRecord> devices;
    ReadQueueFile(queues, devices);
    for (const auto& d : devices)
    {
        if (d.name != pszPrintDeviceName)
            continue;
        Packer measure(nullptr, sizeof(PRDINFO3));
        measure.Put(d.name);
        measure.Put(d.port);
        measure.Put("");
        *pcbNeeded = measure.Size();
        if (!pBuf || cbBuf < measure.Size())
            return NERR_BufTooSmall;
        auto* info = static_cast<PRDINFO3*>(pBuf);
        *info = PRDINFO3{};
        Packer pack(static_cast<BYTE*>(pBuf), sizeof(PRDINFO3));
        info->pszPrinterName = pack.Put(d.name);
        info->pszLogAddr = pack.Put(d.port);
        // These four fields point at one shared empty string, so that a caller finds text rather
        // than null; the measuring pass counts it once.
        info->pszUserName = info->pszStatus = info->pszComment = info->pszDrivers = pack.Put("");
        return NO_ERROR_SPL;
    }
    *pcbNeeded = 0;
    return NERR_DestNotFound;
}
