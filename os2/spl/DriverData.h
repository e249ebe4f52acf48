// The stand-in printer driver: the forms it knows and its driver data, a DRIVDATA whose private
// part holds the orientation and the form. Every queue of the spooler uses this driver,
// whatever driver name its queue file gives.
#pragma once

#include "os2/gpi/GpiDefs.h"

#include <cstddef>
#include <string>

namespace os2::spl
{
struct DriverSettings
{
    LONG orientation; // 0 portrait, 1 landscape
    CHAR form[32];
};

inline constexpr LONG DRIVER_VERSION = 0x00010000;
inline constexpr LONG DRIVER_DATA_SIZE =
    static_cast<LONG>(offsetof(DRIVDATA, abGeneralData) + sizeof(DriverSettings));

// Sizes and clip limits in millimetres, portrait.
struct Form
{
    const char* name;
    LONG cx, cy;
    LONG left, bottom, right, top;
};

// The driver's forms in the order DevQueryHardcopyCaps lists them.
const Form* Forms(std::size_t& count);
// By name, case-insensitive; null for an unknown one.
const Form* FindForm(const std::string& name);
// Millimetres to pels at the printer's 96 dpi, rounded.
LONG MmToPels(LONG mm);

// Writes DRIVER_DATA_SIZE bytes.
void MakeDriverData(void* out, const std::string& device, LONG orientation, const std::string& form);
// The settings of driver data of this driver, checked: false for null, a wrong length or
// version, an unknown form or orientation.
bool ReadDriverData(const void* data, LONG& orientation, const Form*& form);
// A form as the driver reports it in an orientation (landscape: width and height exchanged).
HCINFO FormInfo(const Form& form, LONG orientation, bool current);
} // namespace os2::spl
