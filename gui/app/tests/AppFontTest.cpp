// The application font: its character cell measured from "aeioumwx" on the installed fonts,
// and the application-font units that follow from it.
#include "AppTestSupport.h"

#include "gui/base/LuData.h"
#include "gui/base/MapRes.h"
#include "gui/base/OutputDevice.h"
#include "os2/gpi/Gpi.h"

#include <cstring>

namespace
{
using apptest::AppTest;

// "aeioumwx" in the face at a pixel height, asked of PM directly: width and line height.
Size MeasuredByPM(const char* face, LONG height, BOOL bold)
{
    const HPS ps = WinGetScreenPS(HWND_DESKTOP);
    FATTRS attrs{};
    attrs.usRecordLength = sizeof attrs;
    std::strcpy(attrs.szFacename, face);
    attrs.usCodePage = 850;
    attrs.fsFontUse = FATTR_FONTUSE_OUTLINE;
    attrs.fsSelection = bold ? FATTR_SEL_BOLD : 0;
    GpiCreateLogFont(ps, nullptr, 5, &attrs);
    GpiSetCharSet(ps, 5);
    const SIZEF box{MAKEFIXED(height, 0), MAKEFIXED(height, 0)};
    GpiSetCharBox(ps, &box);
    POINTL pos[9];
    const POINTL origin{0, 0};
    GpiQueryCharStringPosAt(ps, &origin, 0, 8, "aeioumwx", nullptr, pos);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(ps, sizeof fm, &fm);
    GpiSetCharSet(ps, 0);
    GpiDeleteSetId(ps, 5);
    WinReleasePS(ps);
    return Size(pos[8].x - pos[0].x, fm.lMaxBaselineExt);
}

TEST_F(AppTest, SetAppFontMeasuresTheApplicationFontUnits)
{
    const struct
    {
        const char* face;
        LONG height;
        FontWeight weight;
    } cases[] = {{"Helvetica", 12, WEIGHT_NORMAL},
                 {"Helvetica", 20, WEIGHT_NORMAL},
                 {"Times New Roman", 9, WEIGHT_NORMAL},
                 {"Helvetica", 12, WEIGHT_BOLD},
                 {"Courier", 14, WEIGHT_NORMAL}};
    for (const auto& c : cases)
    {
        Font font(String(c.face), Size(0, c.height));
        font.SetWeight(c.weight);
        gfx::GetMapGlobals().resCacheUnit = MAP_APPFONT;
        Application::SetAppFont(font);
        EXPECT_EQ(Application::GetAppFont(), font);

        const Size pm = MeasuredByPM(c.face, c.height, c.weight >= WEIGHT_BOLD);
        LONG width = pm.Width() / 8;
        const LONG height = pm.Height() + 1;
        // Light fonts of narrow cells are widened, the more for small heights.
        if (c.weight < WEIGHT_BOLD && width < 8)
            width += height <= 14 ? 2 : 1;
        EXPECT_EQ(d->avgCharWidth, width) << c.face << " " << c.height;
        EXPECT_EQ(d->charHeight, height) << c.face << " " << c.height;
        EXPECT_EQ(gfx::GetMapGlobals().appFontWidth, width);
        // The resource units are computed again from the new cell.
        EXPECT_EQ(gfx::GetMapGlobals().resCacheUnit, MAP_PIXEL);
        EXPECT_EQ(MapResSizeToPixel(Size(4, 8), MAP_APPFONT), Size(width, height)) << c.face;
    }
}
} // namespace
