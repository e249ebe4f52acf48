#include "gui/controls/tests/ControlTestSupport.h"

#include "gui/app/WindowImpl.h"
#include "gui/controls/Button.h"
#include "os2/pm/WinWindows.h"

#include <functional>
#include <memory>
#include <string>

using namespace ctltest;

namespace
{
struct NativeCase
{
    const char* name;
    std::function<std::unique_ptr<PushButton>(Window*)> make;
    const char* shown;
};

const NativeCase kNative[] = {
    {"OK", [](Window* p) { return std::make_unique<OKButton>(p); }, "OK"},
    {"Cancel", [](Window* p) { return std::make_unique<CancelButton>(p); }, "Cancel"},
    {"Help", [](Window* p) { return std::make_unique<HelpButton>(p); }, "~Help"},
};

std::string Shown(const Window& w)
{
    char text[64] = {};
    WinQueryWindowText(w.Impl().GetClientHandle(), sizeof text, text);
    return text;
}
} // namespace

// What the button shows without a text of its own is also what it reports as its text.
TEST_F(ControlTest, StandardButtonsWithoutTextReportTheTextTheyShow)
{
    for (const NativeCase& c : kNative)
    {
        SCOPED_TRACE(c.name);
        auto button = c.make(m_appWindow.get());
        EXPECT_EQ(Shown(*button), c.shown);
        EXPECT_STREQ(button->GetText().GetStr(), c.shown);
        // A text set afterwards still replaces it on both sides.
        button->SetText("~Go");
        EXPECT_STREQ(button->GetText().GetStr(), "~Go");
        EXPECT_EQ(Shown(*button), "~Go");
    }
}
