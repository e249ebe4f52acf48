/*
 * Writes printer driver data into a caller's buffer, reads it back, and answers what a form
 * measures in either orientation. MakeDriverData and ReadDriverData must agree on one layout: the
 * DRIVDATA header up to abGeneralData, then a DriverSettings holding the form by name. Reading
 * turns that name back into a pointer into the constant FORMS table through FindForm, so Form
 * pointers handed out stay valid and can be compared.
 */
#include "os2/spl/DriverData.h"

#include <cstring>
#include <strings.h>

namespace os2::spl
{
namespace
{
// A4 fills the whole sheet, so that its page is the default printer page (PAGE_WIDTH x
// PAGE_HEIGHT); the others keep margins.
constexpr Form FORMS[] = {
    {"A4", 210, 297, 0, 0, 210, 297},    {"Letter", 216, 279, 6, 6, 210, 273},
    {"Legal", 216, 356, 6, 6, 210, 350}, {"A5", 148, 210, 5, 5, 143, 205},
    {"A3", 297, 420, 5, 5, 292, 415},
};
} // namespace

const Form* Forms(std::size_t& count)
{
    count = sizeof FORMS / sizeof FORMS[0];
    return FORMS;
}

const Form* FindForm(const std::string& name)
{
    for (const Form& f : FORMS)
        if (strcasecmp(f.name, name.c_str()) == 0)
            return &f;
    return nullptr;
}

LONG MmToPels(LONG mm)
{
    // 3780 pels to the metre is 96 dpi; adding 500 rounds non-negative input, so 210 mm gives
    // 794300 / 1000 = 794.
    return static_cast<LONG>((static_cast<long long>(mm) * 3780 + 500) / 1000);
}

void MakeDriverData(void* out, const std::string& device, LONG orientation, const std::string& form)
{
    auto* d = static_cast<BYTE*>(out);
    std::memset(d, 0, static_cast<std::size_t>(DRIVER_DATA_SIZE));
    DRIVDATA head{};
    head.cb = DRIVER_DATA_SIZE;
    head.lVersion = DRIVER_VERSION;
    std::strncpy(head.szDeviceName, device.c_str(), sizeof head.szDeviceName - 1);
    std::memcpy(d, &head, offsetof(DRIVDATA, abGeneralData));
    DriverSettings s{};
    s.orientation = orientation == 1 ? 1 : 0;
    std::strncpy(s.form, form.c_str(), sizeof s.form - 1);
    std::memcpy(d + offsetof(DRIVDATA, abGeneralData), &s, sizeof s);
}

bool ReadDriverData(const void* data, LONG& orientation, const Form*& form)
{
    if (!data)
        return false;
    DRIVDATA head{};
    std::memcpy(&head, data, offsetof(DRIVDATA, abGeneralData));
    // The length is checked before the settings are copied, so a block of another size is not read
    // past its header.
    if (head.cb != DRIVER_DATA_SIZE || head.lVersion != DRIVER_VERSION)
        return false;
    DriverSettings s{};
    std::memcpy(&s, static_cast<const BYTE*>(data) + offsetof(DRIVDATA, abGeneralData), sizeof s);
    // Ends the name inside the array, since FindForm's string is built up to the first zero.
    s.form[sizeof s.form - 1] = 0;
    if (s.orientation != 0 && s.orientation != 1)
        return false;
    form = FindForm(s.form);
    orientation = s.orientation;
    return form != nullptr;
}

HCINFO FormInfo(const Form& form, LONG orientation, bool current)
{
    HCINFO h{};
    std::strncpy(h.szFormname, form.name, sizeof h.szFormname - 1);
    if (orientation == 1)
    {
        // Turned a quarter to the left: the portrait bottom edge becomes the right one.
        h.cx = form.cy;
        h.cy = form.cx;
        h.xLeftClip = form.bottom;
        // Letter (216 x 279, clip 6, 6, 210, 273) turns into 279 x 216 with left 6, bottom 216 -
        // 210 = 6, right 273 and top 216 - 6 = 210.
        h.yBottomClip = form.cx - form.right;
        h.xRightClip = form.top;
        h.yTopClip = form.cx - form.left;
    }
    else
    {
        h.cx = form.cx;
        h.cy = form.cy;
        h.xLeftClip = form.left;
        h.yBottomClip = form.bottom;
        h.xRightClip = form.right;
        h.yTopClip = form.top;
    }
    h.xPels = MmToPels(h.xRightClip - h.xLeftClip);
    h.yPels = MmToPels(h.yTopClip - h.yBottomClip);
    h.flAttributes = HCAPS_SELECTABLE | (current ? HCAPS_CURRENT : 0);
    return h;
}
} // namespace os2::spl
