// The address window on an X server: what the X server shows is what the framebuffer holds.
// Needs an X server (scripts/test.sh starts Xvfb); skipped without DISPLAY.
#include "dqa/DqaAddressDlg.h"
#include "dqa/DqaEngineCalls.h"
#include "dqa/DqaObject.h"
#include "dqa/tests/DqaAddressTesting.h"
#include "dqa/tests/DqaTestSupport.h"
#include "gui/app/tests/X11TestSupport.h"
#include "os2/pm/Display.h"
#include "os2/pm/WinGeometry.h"

#include <memory>
#include <set>

namespace
{
class X11AddressDlg : public apptest::X11Test<DqaTest>
{
protected:
    void ClearScene() override { m_object.reset(); }
    std::unique_ptr<DqaObject> m_object;
};

TEST_F(X11AddressDlg, TheWindowShowsOnTheXServerAsInTheFramebuffer)
{
    const std::string folder = MakeFolder("ADDR");
    addresstest::WriteAddressTable(folder + "/adressen.dbf", {{"Acme", "Smith"}, {"Beta", "Brown"}});
    DqaEngine::SetDatabasePath(String("C:\\ADDR"));
    m_object = std::make_unique<DqaObject>();
    ASSERT_TRUE(m_object->ExecuteAddressBook(TRUE, FALSE));
    DqaAddressDlg* window = m_object->GetAddressDialog();
    ASSERT_NE(window, nullptr);
    driver.Pump();
    SWP swp{};
    WinQueryWindowPos(window->Impl().GetFrameHandle(), &swp);
    ASSERT_GT(swp.cx, 100);
    ASSERT_TRUE(os2::pm::PresentNow());
    // A grid of points over the window: the same colours on both sides, and more than one.
    std::vector<ULONG> framebuffer, shown;
    for (LONG y = swp.y + 5; y < swp.y + swp.cy; y += 37)
        for (LONG x = swp.x + 5; x < swp.x + swp.cx; x += 41)
        {
            framebuffer.push_back(driver.Pixel(x, y));
            shown.push_back(os2::pm::PresentedPixel(x, y));
        }
    EXPECT_EQ(shown, framebuffer);
    EXPECT_GT(std::set<ULONG>(framebuffer.begin(), framebuffer.end()).size(), 2u);
    EXPECT_TRUE(os2::testing::SaveScreenshotPng(::testing::TempDir() + "address-x11.png"));
}
} // namespace
