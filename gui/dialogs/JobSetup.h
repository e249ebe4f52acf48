// The job data of one printer: the names that identify it and the driver's private data, in a
// shared, reference-counted system record. Stream form: the 16-bit total length (0: empty),
// the 16-bit system type, then the record from its fifth byte on.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

class LuStream;

// Layout of the system job data record.
inline constexpr USHORT JOBSETUP_PRINTER_NAME = 4;  // 64 bytes
inline constexpr USHORT JOBSETUP_DEVICE_NAME = 68;  // 32 bytes
inline constexpr USHORT JOBSETUP_PORT_NAME = 100;   // 32 bytes
inline constexpr USHORT JOBSETUP_DRIVER_NAME = 132; // 32 bytes
inline constexpr USHORT JOBSETUP_DRIVER_DATA = 164;
// A record of this length or shorter holds no usable driver data.
inline constexpr USHORT JOBSETUP_MIN_USABLE = 165;

struct ImplJobSetup;

class JobSetup
{
public:
    JobSetup() = default;
    JobSetup(const JobSetup& other);
    ~JobSetup();
    JobSetup& operator=(const JobSetup& other);
    BOOL operator==(const JobSetup& other) const;
    BOOL operator!=(const JobSetup& other) const { return !(*this == other); }

    SHORT GetGUIType() const;
    String GetPrinterName() const;
    String GetDeviceName() const;
    String GetPortName() const;
    String GetDriverName() const;
    // The whole record (header included), or null when empty.
    const BYTE* GetData() const;
    USHORT GetDataLen() const;
    // Takes over a record allocated with new BYTE[] (null: empty); its length is read from it.
    void SetData(BYTE* record);

    // The driver data block inside the record, when the record holds one whose own 32-bit
    // length fits in it; null otherwise (the device never sees a damaged block).
    const BYTE* GetDriverData() const;

    // A record of the given fields; the names are cut to their fields.
    static BYTE* MakeRecord(SHORT guiType, const String& printer, const String& device, const String& port,
                            const String& driver, const BYTE* driverData, ULONG driverDataLen);

    friend LuStream& operator<<(LuStream& stream, const JobSetup& setup);
    friend LuStream& operator>>(LuStream& stream, JobSetup& setup);

private:
    void Release();
    String NameAt(USHORT offset, USHORT size) const;

    ImplJobSetup* m_impl = nullptr;
};
