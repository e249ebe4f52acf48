// Menus and accelerators built from arbitrary resource records: the input is the body of an
// accelerator record, of a popup menu record and of a menu bar record alike (nested records
// inside it are read as they come). The menus are then copied, their accelerator table built and
// keys dispatched through both.
#include "gui/app/Accelerator.h"
#include "gui/app/Application.h"
#include "gui/app/Menu.h"
#include "gui/app/main/AppMain.h"
#include "os2/testing/FuzzRootSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
fuzzroot::FuzzRoot g_root;

class FuzzApp : public Application
{
public:
    void Main(int, char**) override {}
    void Exception(short) override {}
};
FuzzApp g_app;
const bool g_started = InitPresentation();

std::vector<BYTE> Record(USHORT type, const std::uint8_t* data, std::size_t size)
{
    std::vector<BYTE> r;
    auto word = [&r](std::size_t v)
    {
        r.push_back(static_cast<BYTE>(v & 0xFF));
        r.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    };
    word(1);
    word(type);
    word(8 + size);
    word(8 + size);
    r.insert(r.end(), data, data + size);
    return r;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!g_started || size > 0xFFF0)
        return 0;
    const std::vector<BYTE> accelRecord = Record(RSC_ACCEL, data, size);
    const std::vector<BYTE> menuRecord = Record(RSC_MENU, data, size);
    Accelerator accel{ResId(accelRecord.data())};
    Accelerator copy(accel);
    Application::InsertAccel(&copy, 0);
    {
        auto* bar = new MenuBar(ResId(menuRecord.data()));
        PopupMenu popup{ResId(menuRecord.data())};
        PopupMenu popupCopy(popup);
        Application::SetAppMenu(bar);
        for (USHORT k = 0; k < 64 && k < size; ++k)
        {
            const KeyCode key(static_cast<USHORT>(data[k] | (data[(k + 1) % size] << 8)));
            AppAccelList::Get()->HandleKey(data[k] & 1, key, 0);
            if (MenuAccelTable* table = MenuAccelTable::Get())
                table->Dispatch(key);
        }
        Application::FlushAccel();
        for (USHORT pos = popupCopy.GetItemCount(); pos > 0; --pos)
            popupCopy.RemoveItem(static_cast<USHORT>(pos - 1));
        Application::SetAppMenu(nullptr);
        delete bar;
    }
    Application::RemoveAccel(&copy);
    return 0;
}
