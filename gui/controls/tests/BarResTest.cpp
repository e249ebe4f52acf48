// The status bar and the splitter built from resource records.
#include "gui/app/tests/ResRecordBytes.h"
#include "gui/controls/tests/BarTestSupport.h"

#include "gui/base/ResMgr.h"
#include "gui/controls/Splitter.h"
#include "gui/controls/StatusBar.h"
#include "os2/ModuleState.h"
#include "os2/testing/ModuleTesting.h"

using namespace bartest;

namespace
{
using namespace resbytes;

// A window record's fields: style, position (0, 0) and size in pixels.
Bytes WindowFields(USHORT style, LONG cx, LONG cy)
{
    Bytes b;
    Word(b, 0x0036);
    Word(b, 0);
    Word(b, style);
    Long(b, 0);
    Long(b, 0);
    Long(b, 0);
    Long(b, static_cast<ULONG>(cx));
    Long(b, static_cast<ULONG>(cy));
    return b;
}

class BarResTest : public BarTest
{
public:
    // The record under the class's own type, which its constructor puts in place of the
    // placeholder type of the id.
    void Serve(SHORT type, USHORT id, USHORT style)
    {
        const Bytes record = Record(id, static_cast<USHORT>(type), WindowFields(style, 300, 40));
        m_bundle = os2::testing::MakeBundle({{static_cast<USHORT>(type), id, record}});
        ASSERT_TRUE(os2::SetProgramBundle(m_bundle.data(), static_cast<ULONG>(m_bundle.size())));
    }
    Bytes m_bundle;
};
} // namespace

TEST_F(BarResTest, RecordsBuildWindowsShownUnlessHidden)
{
    struct Case
    {
        USHORT style;
        bool shown;
    };
    const Case cases[] = {{0, true}, {WB_HIDE, false}};
    for (const Case& c : cases)
    {
        Serve(WINDOW_STATUSBAR, 1, c.style);
        StatusBar bar(m_appWindow.get(), ResId(1));
        EXPECT_EQ(bar.GetType(), WINDOW_STATUSBAR);
        EXPECT_EQ(bar.IsVisible() != 0, c.shown) << c.style;
        EXPECT_EQ(bar.GetSizePixel(), bar.CalcWindowSizePixel());
        Serve(WINDOW_SPLITTER, 2, static_cast<USHORT>(c.style | WB_HSPLITTER));
        Splitter split(m_appWindow.get(), ResId(2));
        EXPECT_EQ(split.GetType(), WINDOW_SPLITTER);
        EXPECT_TRUE(split.IsHorizontal());
        EXPECT_EQ(split.IsVisible() != 0, c.shown) << c.style;
    }
}
