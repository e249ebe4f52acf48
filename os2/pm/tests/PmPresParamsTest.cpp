// Presentation parameters: set, inherited from the owner, removed, and honoured by the controls.
#include "os2/gpi/Gpi.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinPaint.h"
#include "os2/pm/WinPresParams.h"
#include "os2/pm/tests/PmTestSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
using pmtest::PmTest;
using pmtest::TakeSeen;

std::string FontOf(HWND hwnd, ULONG fs = 0)
{
    char buf[64] = {};
    ULONG id = 0;
    const ULONG n = WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &id, sizeof buf, buf, fs);
    return n ? std::string(buf) + (id == PP_FONTNAMESIZE ? "" : "?") : "<none>";
}

bool Heard(const std::vector<pmtest::Seen>& seen, HWND hwnd, ULONG id)
{
    return std::any_of(seen.begin(), seen.end(),
                       [&](const pmtest::Seen& s)
                       { return s.hwnd == hwnd && s.msg == WM_PRESPARAMCHANGED && s.mp1 == id; });
}

class PmPresParamsTest : public PmTest
{
protected:
    void SetUp() override
    {
        PmTest::SetUp();
        m_owner = MakeOwner();
        ASSERT_NE(m_owner, 0u);
    }
    HWND List(LONG x)
    {
        const HWND l = WinCreateWindow(m_owner, WC_LISTBOX, "", WS_VISIBLE, x, 10, 120, 102, m_owner,
                                       HWND_TOP, static_cast<ULONG>(10 + x), nullptr, nullptr);
        for (int i = 0; i < 20; ++i)
            WinSendMsg(l, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                       MPFROMP(("item " + std::to_string(i)).c_str()));
        return l;
    }
    // Whether any pixel of the window's area on the screen has the colour.
    bool Shows(HWND hwnd, ULONG rgb)
    {
        m_driver.Pump();
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        for (LONG y = swp.y; y < swp.y + swp.cy; ++y)
            for (LONG x = swp.x; x < swp.x + swp.cx; ++x)
                if (m_driver.Pixel(x, y) == rgb)
                    return true;
        return false;
    }
    HWND m_owner = 0;
};
} // namespace

TEST_F(PmPresParamsTest, SetInheritedFromTheOwnerAndRemoved)
{
    const HWND child =
        WinCreateWindow(m_owner, "REC", "", 0, 0, 0, 10, 10, m_owner, HWND_TOP, 2, nullptr, nullptr);
    const HWND grandchild =
        WinCreateWindow(child, "REC", "", 0, 0, 0, 5, 5, child, HWND_TOP, 3, nullptr, nullptr);
    TakeSeen();
    char font[] = "8.Helv";
    ASSERT_TRUE(WinSetPresParam(m_owner, PP_FONTNAMESIZE, sizeof font, font));
    const auto seen = TakeSeen();
    for (const HWND h : {m_owner, child, grandchild})
    {
        EXPECT_TRUE(Heard(seen, h, PP_FONTNAMESIZE)) << h;
        EXPECT_EQ(FontOf(h), "8.Helv") << h;
    }
    EXPECT_EQ(FontOf(child, QPF_NOINHERIT), "<none>");

    // A window's own wins over its owner's, and those taking from it follow it.
    char own[] = "10.Helv";
    ASSERT_TRUE(WinSetPresParam(child, PP_FONTNAMESIZE, sizeof own, own));
    TakeSeen();
    ASSERT_TRUE(WinSetPresParam(m_owner, PP_FONTNAMESIZE, 4, const_cast<char*>("12.H"))); // no NUL given
    EXPECT_FALSE(Heard(TakeSeen(), grandchild, PP_FONTNAMESIZE)); // its own comes from the child
    EXPECT_EQ(FontOf(m_owner), "12.H");
    EXPECT_EQ(FontOf(grandchild), "10.Helv");
    ASSERT_TRUE(WinRemovePresParam(child, PP_FONTNAMESIZE));
    EXPECT_EQ(FontOf(grandchild), "12.H");
    EXPECT_FALSE(WinRemovePresParam(child, PP_FONTNAMESIZE)); // none left to remove
    ASSERT_TRUE(WinRemovePresParam(m_owner, PP_FONTNAMESIZE));
    EXPECT_EQ(FontOf(grandchild), "<none>");

    // Colours: the first of the two ids found; an RGB one asked for as an index is the nearest.
    LONG rgb = 0x808080;
    ASSERT_TRUE(WinSetPresParam(child, PP_BACKGROUNDCOLOR, sizeof rgb, &rgb));
    LONG value = 0;
    ULONG id = 0;
    EXPECT_EQ(WinQueryPresParam(grandchild, PP_BACKGROUNDCOLORINDEX, PP_BACKGROUNDCOLOR, &id, sizeof value,
                                &value, 0),
              sizeof value);
    EXPECT_EQ(id, PP_BACKGROUNDCOLOR);
    EXPECT_EQ(value, 0x808080);
    EXPECT_EQ(
        WinQueryPresParam(grandchild, PP_BACKGROUNDCOLOR, 0, &id, sizeof value, &value, QPF_ID1COLORINDEX),
        sizeof value);
    EXPECT_EQ(value, CLR_DARKGRAY);

    // What cannot be set.
    EXPECT_FALSE(WinSetPresParam(child, PP_FOREGROUNDCOLOR, 2, &rgb)); // a colour is four bytes
    EXPECT_FALSE(WinSetPresParam(child, PP_FONTNAMESIZE, 0, font));
    EXPECT_FALSE(WinSetPresParam(0x80001234u, PP_FONTNAMESIZE, sizeof font, font));
    EXPECT_EQ(WinQueryPresParam(child, PP_FOREGROUNDCOLOR, 0, &id, sizeof value, &value, 0), 0u);
}

TEST_F(PmPresParamsTest, ControlsPaintAndMeasureInTheirFontAndColours)
{
    const HWND plain = List(10), styled = List(200);
    LONG red = CLR_RED;
    ASSERT_TRUE(WinSetPresParam(styled, PP_FOREGROUNDCOLORINDEX, sizeof red, &red));
    EXPECT_TRUE(Shows(styled, 0xFF0000));
    EXPECT_FALSE(Shows(plain, 0xFF0000));

    // The smaller font makes smaller items: more of them fit, so the last one selected scrolls less.
    char font[] = "8.Helv";
    ASSERT_TRUE(WinSetPresParam(styled, PP_FONTNAMESIZE, sizeof font, font));
    for (const HWND l : {plain, styled})
        WinSendMsg(l, LM_SELECTITEM, MPFROMSHORT(19), MPFROMSHORT(TRUE));
    const SHORT plainTop = SHORT1FROMMR(WinSendMsg(plain, LM_QUERYTOPINDEX, nullptr, nullptr));
    const SHORT styledTop = SHORT1FROMMR(WinSendMsg(styled, LM_QUERYTOPINDEX, nullptr, nullptr));
    EXPECT_LT(styledTop, plainTop);
    // A height set by the owner stays whatever the font.
    WinSendMsg(plain, LM_SETITEMHEIGHT, MPFROMSHORT(25), nullptr);
    ASSERT_TRUE(WinSetPresParam(plain, PP_FONTNAMESIZE, sizeof font, font));
    WinSendMsg(plain, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    WinSendMsg(plain, LM_SELECTITEM, MPFROMSHORT(19), MPFROMSHORT(TRUE));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(plain, LM_QUERYTOPINDEX, nullptr, nullptr)), 19 - (102 - 2) / 25 + 1);

    // Background and foreground of a static text, as RGB colours.
    const HWND text = WinCreateWindow(m_owner, WC_STATIC, "Hello", WS_VISIBLE | SS_TEXT, 10, 150, 100, 20,
                                      m_owner, HWND_TOP, 50, nullptr, nullptr);
    LONG redRgb = 0xFF0000, blue = 0x0000FF;
    ASSERT_TRUE(WinSetPresParam(text, PP_BACKGROUNDCOLOR, sizeof redRgb, &redRgb));
    ASSERT_TRUE(WinSetPresParam(text, PP_FOREGROUNDCOLOR, sizeof blue, &blue));
    EXPECT_TRUE(Shows(text, 0xFF0000));
    EXPECT_TRUE(Shows(text, 0x0000FF));
}
