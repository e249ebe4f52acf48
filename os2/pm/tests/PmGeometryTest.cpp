/*
 * Drives the window geometry calls through real test windows and checks what they report
 * afterwards: messages sent, positions, z-order, mapped points and update rectangles. The fixture
 * registers window classes that differ in style or procedure, so that a test picks a behaviour by
 * picking a class. Coordinates start at the bottom left of the parent, and right and top edges are
 * exclusive. Message tests empty the shared record with TakeSeen before the step they measure, and
 * update tests validate first. The last test needs no window: it compares the region functions
 * with slow, simple versions of the same operations.
 */
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/pm/RectList.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinSysValues.h"

#include <cstdint>

using namespace pmtest;

namespace
{
// Keeps the order of arrival and drops messages sent to other windows, so a whole sequence can be
// compared with one expected list.
std::vector<ULONG> Numbers(const std::vector<Seen>& seen, HWND only)
{
    std::vector<ULONG> out;
    for (const Seen& s : seen)
        if (s.hwnd == only)
            out.push_back(s.msg);
    return out;
}

// A window that holds its width to at most 300 when asked to adjust, and keeps its top edge's
// bits on a resize.
MRESULT ClampProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_ADJUSTWINDOWPOS)
    {
        // mp1 points at the caller's proposed position. Writing to it in place is how the window
        // gets its say: what stands there on return is what gets applied.
        SWP* swp = static_cast<SWP*>(PVOIDFROMMP(mp1));
        swp->cx = std::min<LONG>(swp->cx, 300);
        // Answers without passing through RecProc, unlike the messages that reach the last line.
        return nullptr;
    }
    if (msg == WM_CALCVALIDRECTS)
        return MRFROMLONG(CVR_ALIGNLEFT | CVR_ALIGNTOP);
    return RecProc(hwnd, msg, mp1, mp2);
}

// Adds three classes to those of the base fixture: MOV gets WM_MOVE through CS_MOVENOTIFY, REDRAW
// gives up its bits on a resize through CS_SIZEREDRAW, and CLAMP has neither style but answers for
// itself in ClampProc.
class PmGeometryTest : public PmTest
{
protected:
    void SetUp() override
    {
        // Has to come first, because the registrations use the inherited m_hab.
        PmTest::SetUp();
        ASSERT_TRUE(WinRegisterClass(m_hab, "MOV", &RecProc, CS_MOVENOTIFY, 4));
        ASSERT_TRUE(WinRegisterClass(m_hab, "REDRAW", &RecProc, CS_SIZEREDRAW, 4));
        ASSERT_TRUE(WinRegisterClass(m_hab, "CLAMP", &ClampProc, 0, 4));
    }
    // Makes a window without an owner, visible unless the style says otherwise. Although HWND_TOP
    // is passed, the tests below expect the sibling created first to stay in front.
    HWND MakeAt(HWND parent, PCSZ cls, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE)
    {
        return WinCreateWindow(parent, cls, "", style, x, y, cx, cy, 0, HWND_TOP, 0, nullptr, nullptr);
    }
    // Gives the bounding rectangle of the update region in the window's own coordinates, or all
    // zeros when nothing is invalid. Two separate invalid areas therefore come back as one
    // rectangle around both.
    static RECTL Update(HWND hwnd)
    {
        // Starts from values no test expects, so a call that reports success without filling the
        // rectangle fails the comparison instead of passing for an empty one.
        RECTL r{-1, -1, -1, -1};
        if (!WinQueryUpdateRect(hwnd, &r))
            return RECTL{0, 0, 0, 0};
        return r;
    }
};
} // namespace

// Found by argument lookup from GoogleTest, so beside RECTL.
static bool operator==(const RECTL& a, const RECTL& b)
{
    // The vector comparisons of the region test rely on this too, so it must stay exact in all
    // four edges.
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}
// GoogleTest picks this up by argument lookup and prints edges in a failure rather than raw bytes.
static void PrintTo(const RECTL& r, std::ostream* os)
{
    *os << "{" << r.xLeft << "," << r.yBottom << "," << r.xRight << "," << r.yTop << "}";
}

TEST_F(PmGeometryTest, SetWindowPosSendsInOrder)
{
    struct Case
    {
        PCSZ cls;
        ULONG fl;
        LONG x, y, cx, cy;
        std::vector<ULONG> expected;
    };
    // Every window starts at 10,10 with size 20 by 20. WM_ADJUSTWINDOWPOS comes first unless
    // SWP_NOADJUST is given, WM_CALCVALIDRECTS is left out for CS_SIZEREDRAW, and WM_MOVE needs
    // both CS_MOVENOTIFY and a real change of place. With everything at once, WM_SHOW precedes
    // WM_SIZE, and WM_MOVE is last.
    const Case cases[] = {
        {"REC", SWP_MOVE, 5, 6, 0, 0, {WM_ADJUSTWINDOWPOS}},
        {"MOV", SWP_MOVE, 5, 6, 0, 0, {WM_ADJUSTWINDOWPOS, WM_MOVE}},
        {"MOV", SWP_MOVE, 10, 10, 0, 0, {WM_ADJUSTWINDOWPOS}}, // no change: no WM_MOVE
        {"REC", SWP_SIZE, 0, 0, 40, 30, {WM_ADJUSTWINDOWPOS, WM_CALCVALIDRECTS, WM_SIZE}},
        {"REDRAW", SWP_SIZE, 0, 0, 40, 30, {WM_ADJUSTWINDOWPOS, WM_SIZE}},
        {"MOV",
         SWP_SIZE | SWP_MOVE | SWP_HIDE,
         1,
         1,
         40,
         30,
         {WM_ADJUSTWINDOWPOS, WM_CALCVALIDRECTS, WM_SHOW, WM_SIZE, WM_MOVE}},
        {"MOV", SWP_SIZE | SWP_MOVE | SWP_NOADJUST, 1, 1, 40, 30, {WM_CALCVALIDRECTS, WM_SIZE, WM_MOVE}},
    };
    for (const Case& c : cases)
    {
        const HWND w = MakeAt(HWND_DESKTOP, c.cls, 10, 10, 20, 20);
        // Throws away what creating the window recorded, so that the comparison sees the messages
        // of WinSetWindowPos alone.
        TakeSeen();
        EXPECT_TRUE(WinSetWindowPos(w, 0, c.x, c.y, c.cx, c.cy, c.fl));
        EXPECT_EQ(Numbers(TakeSeen(), w), c.expected) << c.cls << " fl=" << c.fl;
        WinDestroyWindow(w);
    }
}

TEST_F(PmGeometryTest, SizeMessageCarriesOldAndNewSize)
{
    const HWND w = MakeAt(HWND_DESKTOP, "REC", 0, 0, 20, 10);
    // Spying starts after creation, so the records begin with the resize.
    m_driver.Spy(w);
    WinSetWindowPos(w, 0, 0, 0, 70, 50, SWP_SIZE);
    const auto records = m_driver.Messages(w);
    // Must be fatal: back() on an empty vector is undefined.
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().msg, WM_SIZE);
    // Sizes travel packed, width in the low word and height in the high one: 20 by 10 is 10 *
    // 65536 + 20 = 655380. The old size is in mp1, the new one in mp2.
    EXPECT_EQ(LONGFROMMP(records.back().mp1), LONGFROMMP(MPFROM2SHORT(20, 10)));
    EXPECT_EQ(LONGFROMMP(records.back().mp2), LONGFROMMP(MPFROM2SHORT(70, 50)));
}

TEST_F(PmGeometryTest, AdjustedPositionIsTheOneApplied)
{
    const HWND w = MakeAt(HWND_DESKTOP, "CLAMP", 0, 0, 100, 100);
    WinSetWindowPos(w, 0, 0, 0, 500, 80, SWP_SIZE);
    SWP swp{};
    ASSERT_TRUE(WinQueryWindowPos(w, &swp));
    // ClampProc cut the width from 500 to 300 and left the height of 80, which is below any limit
    // it sets, as asked.
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 80);
    // SWP_NOADJUST leaves the window no say.
    WinSetWindowPos(w, 0, 0, 0, 500, 80, SWP_SIZE | SWP_NOADJUST);
    WinQueryWindowPos(w, &swp);
    EXPECT_EQ(swp.cx, 500);
}

TEST_F(PmGeometryTest, MinimizeMaximizeAndRestoreKeepTheNormalPlace)
{
    const HWND parent = MakeAt(HWND_DESKTOP, "REC", 100, 100, 400, 300);
    const HWND w = MakeAt(parent, "REC", 10, 20, 50, 60);
    SWP swp{};
    // No SWP_SIZE or SWP_MOVE is given, so the zeros are not a place. The maximized window fills
    // its parent, 400 by 300 at 0,0 in the parent's coordinates.
    WinSetWindowPos(w, 0, 0, 0, 0, 0, SWP_MAXIMIZE);
    WinQueryWindowPos(w, &swp);
    EXPECT_EQ(swp.fl & (SWP_MAXIMIZE | SWP_MINIMIZE), SWP_MAXIMIZE);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{0, 0, 400, 300}));
    // From maximized to minimized and back: the place before maximizing returns.
    WinSetWindowPos(w, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    WinQueryWindowPos(w, &swp);
    EXPECT_EQ(swp.fl & (SWP_MAXIMIZE | SWP_MINIMIZE), SWP_MINIMIZE);
    EXPECT_EQ(swp.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXICON));
    WinSetWindowPos(w, 0, 0, 0, 0, 0, SWP_RESTORE);
    WinQueryWindowPos(w, &swp);
    // Restoring clears both state bits, not just the one for the state it leaves.
    EXPECT_EQ(swp.fl & (SWP_MAXIMIZE | SWP_MINIMIZE), 0u);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{10, 20, 50, 60}));
    // Restoring a normal window is a plain call: the given place is not taken either.
    WinSetWindowPos(w, 0, 1, 2, 3, 4, SWP_RESTORE);
    WinQueryWindowPos(w, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<LONG>{10, 20, 50, 60}));
}

TEST_F(PmGeometryTest, ZOrderDecidesTheWindowAtAPoint)
{
    const HWND parent = MakeAt(HWND_DESKTOP, "REC", 0, 0, 200, 200);
    const HWND a = MakeAt(parent, "REC", 0, 0, 100, 100);
    const HWND b = MakeAt(parent, "REC", 50, 50, 100, 100);
    // Lies at 60,60 to 80,80 in the parent's coordinates, since b starts at 50,50. The point
    // tested below is its bottom left corner, which counts as inside.
    const HWND inner = MakeAt(b, "REC", 10, 10, 20, 20);
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), a); // creation order
    // Inside both a (0 to 100) and b (50 to 150), so the z-order alone decides the answer.
    POINTL p{60, 60};
    EXPECT_EQ(WinWindowFromPoint(parent, &p, FALSE), a);
    WinSetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(WinWindowFromPoint(parent, &p, FALSE), b);
    // TRUE goes on down into the children of the window found, FALSE stops at the direct children
    // of the parent.
    EXPECT_EQ(WinWindowFromPoint(parent, &p, TRUE), inner);
    WinSetWindowPos(b, a, 0, 0, 0, 0, SWP_ZORDER); // behind a
    EXPECT_EQ(WinQueryWindow(a, QW_NEXT), b);
    EXPECT_EQ(WinWindowFromPoint(parent, &p, FALSE), a);
    // Hidden windows are not found; a point inside no child gives the parent; outside, none.
    WinShowWindow(a, FALSE);
    EXPECT_EQ(WinWindowFromPoint(parent, &p, FALSE), b);
    // Beyond the right edge of b at 150, and below it as well, but still within the parent's 200.
    POINTL corner{190, 5};
    EXPECT_EQ(WinWindowFromPoint(parent, &corner, TRUE), parent);
    POINTL outside{200, 5}; // right edge exclusive
    EXPECT_EQ(WinWindowFromPoint(parent, &outside, TRUE), 0u);
    // An inserted-behind that is no sibling leaves the order alone.
    WinSetWindowPos(a, inner, 0, 0, 0, 0, SWP_ZORDER);
    // a is hidden by now and still first: hiding takes a window out of the search by point, not
    // out of the z-order.
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), a);
}

// Checks that an owned top-level window is kept in front of its owner, whichever of the two is
// moved, and that the rule carries through a chain of owners.
TEST_F(PmGeometryTest, OwnedTopLevelWindowsStayAboveTheirOwner)
{
    const HWND app = MakeAt(HWND_DESKTOP, "REC", 0, 0, 200, 200);
    const HWND client = MakeAt(app, "REC", 0, 0, 200, 200);
    const HWND tool = MakeAt(HWND_DESKTOP, "REC", 150, 150, 100, 100);
    const HWND sub = MakeAt(HWND_DESKTOP, "REC", 160, 160, 20, 20);
    const HWND other = MakeAt(HWND_DESKTOP, "REC", 0, 0, 300, 300);
    // Walks the desktop's children from front to back. It ends when QW_NEXT gives 0, so it also
    // depends on the sibling links never forming a ring.
    const auto order = []
    {
        std::vector<HWND> out;
        for (HWND h = WinQueryWindow(HWND_DESKTOP, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            out.push_back(h);
        return out;
    };
    // Owned through the owner's client, and the owned one owning a third: both go above.
    ASSERT_TRUE(WinSetOwner(tool, client));
    ASSERT_TRUE(WinSetOwner(sub, tool));
    // Setting the owners has already reordered the windows; they were created as app, tool, sub,
    // other.
    EXPECT_EQ(order(), (std::vector<HWND>{sub, tool, app, other}));
    // The cases build on one another: each starts from the order the previous one left, so they
    // can't be rearranged or run alone. In the last, tool is sent to the bottom from sub, tool,
    // other, app and stops just above app, while sub stays in front.
    struct Case
    {
        const char* what;
        HWND hwnd, behind;
        std::vector<HWND> expected;
    } cases[] = {
        {"the owner raised", app, HWND_TOP, {sub, tool, app, other}},
        {"another window raised", other, HWND_TOP, {other, sub, tool, app}},
        {"the owner raised again", app, HWND_TOP, {sub, tool, app, other}},
        {"the owner lowered: the owned ones stay where they are", app, HWND_BOTTOM, {sub, tool, other, app}},
        {"an owned one sent below its owner: just above it", tool, HWND_BOTTOM, {sub, other, tool, app}},
    };
    for (const Case& c : cases)
    {
        WinSetWindowPos(c.hwnd, c.behind, 0, 0, 0, 0, SWP_ZORDER);
        EXPECT_EQ(order(), c.expected) << c.what;
    }
    // All four top-level windows contain this point, so the answer is simply the frontmost.
    POINTL p{170, 170};
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &p, FALSE), sub);
    // Two windows owning each other settle in some order; nothing spins.
    ASSERT_TRUE(WinSetOwner(app, sub));
    WinSetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    // The order itself is left open. What counts is that the call returns and that none of the
    // four windows is lost or listed twice.
    EXPECT_EQ(order().size(), 4u);
}

TEST_F(PmGeometryTest, MapWindowPointsThroughNestedOrigins)
{
    const HWND top = MakeAt(HWND_DESKTOP, "REC", 100, 200, 300, 300);
    const HWND child = MakeAt(top, "REC", 10, 20, 100, 100);
    const HWND other = MakeAt(HWND_DESKTOP, "REC", 5, 5, 50, 50);
    // The points are converted in place, so the second call works on the results of the first.
    // Child's origin on the desktop is 100 + 10, 200 + 20, which takes 3,4 to 113,224.
    POINTL pts[2] = {{0, 0}, {3, 4}};
    ASSERT_TRUE(WinMapWindowPoints(child, HWND_DESKTOP, pts, 2));
    EXPECT_EQ(pts[0].x, 110);
    EXPECT_EQ(pts[0].y, 220);
    EXPECT_EQ(pts[1].x, 113);
    EXPECT_EQ(pts[1].y, 224);
    // Going down from the desktop subtracts the target's origin of 5,5, so 110,220 becomes
    // 105,215. The count of 1 leaves the second point alone.
    ASSERT_TRUE(WinMapWindowPoints(HWND_DESKTOP, other, pts, 1));
    EXPECT_EQ(pts[0].x, 105);
    EXPECT_EQ(pts[0].y, 215);
    EXPECT_FALSE(WinMapWindowPoints(child, 0x80001234, pts, 1));
}

TEST_F(PmGeometryTest, UpdateRegionFollowsInvalidationAndValidation)
{
    const HWND w = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    // A null rectangle means the whole window, which gives the test an empty update region to
    // start from.
    WinValidateRect(w, nullptr, FALSE);
    EXPECT_FALSE(WinQueryUpdateRect(w, nullptr));
    const RECTL a{0, 0, 10, 10}, b{50, 50, 200, 60};
    WinInvalidateRect(w, &a, FALSE);
    WinInvalidateRect(w, &b, FALSE); // clipped to the window
    // The right edge of b is cut from 200 to 100, and the result is the box around both areas.
    EXPECT_EQ(Update(w), (RECTL{0, 0, 100, 60}));
    WinValidateRect(w, &b, FALSE);
    EXPECT_EQ(Update(w), a);
    const RECTL half{0, 0, 10, 5};
    WinValidateRect(w, &half, FALSE);
    // Validation cuts into the rectangle and leaves the upper half, so it isn't a matter of whole
    // rectangles in or out.
    EXPECT_EQ(Update(w), (RECTL{0, 5, 10, 10}));
    WinValidateRect(w, &a, FALSE);
    EXPECT_FALSE(WinQueryUpdateRect(w, nullptr));
    // A rectangle wholly outside asks for nothing.
    const RECTL off{100, 0, 120, 10};
    WinInvalidateRect(w, &off, FALSE);
    EXPECT_FALSE(WinQueryUpdateRect(w, nullptr));
}

TEST_F(PmGeometryTest, InvalidationReachesChildrenOnlyWhenAsked)
{
    const HWND parent = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    const HWND child = MakeAt(parent, "REC", 40, 40, 20, 20);
    // TRUE validates the child as well; otherwise the first check on it could see an update left
    // from creation.
    WinValidateRect(parent, nullptr, TRUE);
    const RECTL r{50, 50, 90, 90};
    WinInvalidateRect(parent, &r, FALSE);
    EXPECT_FALSE(WinQueryUpdateRect(child, nullptr));
    WinInvalidateRect(parent, &r, TRUE);
    // The parent's 50 to 90 meets the child's 40 to 60 in 50 to 60, which is 10 to 20 counted from
    // the child's own corner.
    EXPECT_EQ(Update(child), (RECTL{10, 10, 20, 20}));
}

TEST_F(PmGeometryTest, ResizeInvalidatesWhatTheWindowCannotKeep)
{
    // CLAMP keeps its top-left bits: growing by 20 in each direction leaves the right strip and
    // the bottom strip to paint.
    const HWND keeps = MakeAt(HWND_DESKTOP, "CLAMP", 0, 0, 100, 100);
    WinValidateRect(keeps, nullptr, FALSE);
    WinSetWindowPos(keeps, 0, 0, 0, 120, 120, SWP_SIZE);
    // The bounding rectangle is the full new size because the right and bottom strips between them
    // touch all four edges.
    EXPECT_EQ(Update(keeps), (RECTL{0, 0, 120, 120}));
    // Where the old 100 by 100 bits end up: y counts upwards, so keeping the top left corner
    // shifts them up by the 20 the height grew.
    const RECTL kept{0, 20, 100, 120};
    WinInvalidateRect(keeps, &kept, FALSE); // no change: those parts were already invalid
    WinValidateRect(keeps, &kept, FALSE);
    // What remains is exactly the new strips, not the kept square.
    const RECTL right{100, 0, 120, 120}, bottom{0, 0, 100, 20};
    WinValidateRect(keeps, &right, FALSE);
    EXPECT_EQ(Update(keeps), bottom);
    WinValidateRect(keeps, &bottom, FALSE);
    EXPECT_FALSE(WinQueryUpdateRect(keeps, nullptr));

    const HWND redraws = MakeAt(HWND_DESKTOP, "REDRAW", 0, 0, 100, 100);
    WinValidateRect(redraws, nullptr, FALSE);
    WinSetWindowPos(redraws, 0, 0, 0, 120, 110, SWP_SIZE);
    // With CS_SIZEREDRAW nothing is kept, so the whole new area needs painting.
    EXPECT_EQ(Update(redraws), (RECTL{0, 0, 120, 110}));
}

TEST_F(PmGeometryTest, MovingAChildExposesItsOldPlaceInTheParent)
{
    const HWND parent = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    const HWND child = MakeAt(parent, "REC", 0, 0, 10, 10);
    WinValidateRect(parent, nullptr, TRUE);
    WinSetWindowPos(child, 0, 50, 50, 0, 0, SWP_MOVE);
    EXPECT_EQ(Update(parent), (RECTL{0, 0, 10, 10}));
    EXPECT_FALSE(WinQueryUpdateRect(child, nullptr)); // its bits move with it
    WinValidateRect(parent, nullptr, TRUE);
    WinSetWindowPos(child, 0, 50, 50, 0, 0, SWP_MOVE | SWP_NOREDRAW);
    // The child is 10 by 10 at 50,50, and hiding it exposes just that square of the parent.
    WinSetWindowPos(child, 0, 0, 0, 0, 0, SWP_HIDE);
    EXPECT_EQ(Update(parent), (RECTL{50, 50, 60, 60}));
    WinValidateRect(parent, nullptr, TRUE);
    WinSetWindowPos(child, 0, 0, 0, 0, 0, SWP_SHOW);
    // Showing invalidates the child in full: there were no bits on the screen to keep.
    EXPECT_EQ(Update(child), (RECTL{0, 0, 10, 10}));
}

TEST_F(PmGeometryTest, DisabledWindowAnswersHitTestWithError)
{
    const HWND w = MakeAt(HWND_DESKTOP, "REC", 0, 0, 10, 10);
    // The answer arrives as an unsigned value, and the cast brings it back to the signed type of
    // the HT_ codes.
    EXPECT_EQ(static_cast<LONG>(LONGFROMMR(WinSendMsg(w, WM_HITTEST, nullptr, nullptr))), HT_NORMAL);
    WinEnableWindow(w, FALSE);
    EXPECT_EQ(static_cast<LONG>(LONGFROMMR(WinSendMsg(w, WM_HITTEST, nullptr, nullptr))), HT_ERROR);
}

TEST_F(PmGeometryTest, LockedWindowUpdateHoldsPaintUntilUnlocked)
{
    const HWND top = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    const HWND child = MakeAt(top, "REC", 10, 10, 20, 20);
    const HWND other = MakeAt(HWND_DESKTOP, "REC", 200, 0, 100, 100);
    // Works off the paints owed from creation, so that later ones come from the invalidations
    // below.
    m_driver.Pump();
    ASSERT_TRUE(WinLockWindowUpdate(HWND_DESKTOP, top));
    EXPECT_FALSE(WinLockWindowUpdate(HWND_DESKTOP, other)) << "one at a time";
    const RECTL r{0, 0, 5, 5};
    // The child lies under the locked window and is held with it, while other lies outside and is
    // painted as usual.
    WinInvalidateRect(child, &r, FALSE);
    WinInvalidateRect(other, &r, FALSE);
    TakeSeen();
    m_driver.Pump();
    auto seen = TakeSeen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, other);
    EXPECT_EQ(seen[0].msg, WM_PAINT);
    ASSERT_TRUE(WinLockWindowUpdate(HWND_DESKTOP, 0));
    // Unlocking invalidates the window and its child entirely, not merely the 5 by 5 corner
    // invalidated during the lock.
    EXPECT_EQ(Update(top), (RECTL{0, 0, 100, 100}));
    EXPECT_EQ(Update(child), (RECTL{0, 0, 20, 20}));
    m_driver.Pump();
    std::vector<HWND> painted;
    for (const Seen& s : TakeSeen())
        if (s.msg == WM_PAINT)
            painted.push_back(s.hwnd);
    // One paint each for top and child, as other had its own during the lock.
    EXPECT_EQ(painted.size(), 2u);
}

TEST_F(PmGeometryTest, DestroyingAWindowExposesWhatItCovered)
{
    const HWND parent = MakeAt(HWND_DESKTOP, "REC", 0, 0, 100, 100);
    const HWND child = MakeAt(parent, "REC", 10, 10, 20, 20);
    const HWND sibling = MakeAt(parent, "REC", 20, 20, 50, 50);
    // Style 0 leaves out WS_VISIBLE. It is destroyed first, while the parent has no update that
    // could mask a wrong one.
    const HWND hidden = MakeAt(parent, "REC", 60, 60, 10, 10, 0);
    WinValidateRect(parent, nullptr, TRUE);
    WinDestroyWindow(hidden);
    EXPECT_FALSE(WinQueryUpdateRect(parent, nullptr)) << "a hidden window covered nothing";
    WinDestroyWindow(child);
    EXPECT_EQ(Update(parent), (RECTL{10, 10, 30, 30}));
    // The child covered 10 to 30 and the sibling starts at 20, so they shared 20 to 30, which is 0
    // to 10 in the sibling's coordinates.
    EXPECT_EQ(Update(sibling), (RECTL{0, 0, 10, 10}));
}

namespace
{
// Adding to a region the plain way: what of the rectangle lies outside each listed one in turn.
void AddDisjointPlainly(std::vector<RECTL>& list, const RECTL& r)
{
    if (os2::pm::IsEmpty(r))
        return;
    // Holds the parts of r not yet covered. Each listed rectangle cuts them further, and if r lies
    // inside the region, as {10,10,20,20} in {0,0,100,100}, none are left and nothing is added.
    std::vector<RECTL> fresh{r};
    for (const RECTL& have : list)
    {
        std::vector<RECTL> next;
        for (const RECTL& f : fresh)
            os2::pm::Subtract(f, have, next);
        fresh.swap(next);
    }
    // New parts go to the end and older rectangles stay untouched, which fixes the order and keeps
    // the list free of overlaps.
    list.insert(list.end(), fresh.begin(), fresh.end());
}

// Replaces each rectangle by what remains of it outside the cut, at the same position in the
// order. One rectangle may leave several pieces or none.
void SubtractAllPlainly(std::vector<RECTL>& list, const RECTL& cut)
{
    if (os2::pm::IsEmpty(cut))
        return;
    std::vector<RECTL> rest;
    for (const RECTL& r : list)
        os2::pm::Subtract(r, cut, rest);
    list.swap(rest);
}

// Keeps the order and drops rectangles that have nothing in common with the clip.
void ClipAllPlainly(std::vector<RECTL>& list, const RECTL& clip)
{
    std::vector<RECTL> in;
    for (const RECTL& r : list)
        if (const RECTL c = os2::pm::Intersect(r, clip); !os2::pm::IsEmpty(c))
            in.push_back(c);
    list.swap(in);
}
} // namespace

// A region grown rectangle by rectangle holds the same rectangles in the same order as one
// grown the plain way (the order is that of the WM_ERASEBACKGROUND calls of a frame): beside,
// overlapping, inside, around and empty ones, in sequences of many; so does one cut or clipped.
TEST(PmRegions, RegionsGrowShrinkAndClipAsThePlainWay)
{
    std::vector<std::vector<RECTL>> sequences = {
        {{0, 0, 10, 10}, {20, 0, 30, 10}, {5, 5, 25, 8}}, // bridging two
        {{0, 0, 100, 100}, {10, 10, 20, 20}},             // inside
        {{10, 10, 20, 20}, {0, 0, 100, 100}},             // around
        {{0, 0, 10, 10}, {5, 5, 5, 20}, {3, 3, 2, 2}},    // empty ones
        {{0, 0, 4, 768}, {0, 0, 1024, 4}, {1020, 0, 1024, 768}, {0, 764, 1024, 768}, {36, 314, 516, 664}},
    };
    // A fixed seed gives the same rectangles on every run, so a sequence number in a failure can
    // be found again. The numbers below 5 are the handwritten sequences.
    std::uint32_t seed = 12345;
    // Gives 0 to n - 1 for a positive n. The multiplication wraps, which is well defined for
    // unsigned values.
    auto next = [&](LONG n)
    {
        seed = seed * 1103515245u + 12345u;
        return static_cast<LONG>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    for (int s = 0; s < 40; ++s)
    {
        std::vector<RECTL> rects;
        for (int i = 0; i < 2 + s % 12; ++i)
        {
            const LONG x = next(200), y = next(200);
            // Width and height run from -10 to 109, so some rectangles are empty or inverted on
            // purpose. The braces fix the evaluation from left to right, and with it the sequence.
            rects.push_back({x, y, x + next(120) - 10, y + next(120) - 10});
        }
        sequences.push_back(rects);
    }
    for (std::size_t s = 0; s < sequences.size(); ++s)
    {
        std::vector<RECTL> fast, plain;
        for (const RECTL& r : sequences[s])
        {
            os2::pm::AddDisjoint(fast, r);
            AddDisjointPlainly(plain, r);
        }
        // Compares element by element, so the same area split differently or listed in another
        // order fails.
        EXPECT_TRUE(fast == plain) << "sequence " << s;
        // Cutting out and clipping to each rectangle of the sequence in turn, from the region.
        std::vector<RECTL> cut = fast, cutPlainly = plain, clipped = fast, clippedPlainly = plain;
        for (const RECTL& r : sequences[s])
        {
            os2::pm::SubtractAll(cut, r);
            SubtractAllPlainly(cutPlainly, r);
            EXPECT_TRUE(cut == cutPlainly) << "sequence " << s;
            // Widening by 30 on each side turns even the inverted {3,3,2,2} into a real clip,
            // {-27,-27,32,32}.
            os2::pm::ClipAll(clipped, {r.xLeft - 30, r.yBottom - 30, r.xRight + 30, r.yTop + 30});
            ClipAllPlainly(clippedPlainly, {r.xLeft - 30, r.yBottom - 30, r.xRight + 30, r.yTop + 30});
            EXPECT_TRUE(clipped == clippedPlainly) << "sequence " << s;
        }
    }
    // Clipping drops an empty rectangle even where it lies inside.
    std::vector<RECTL> withEmpty{{5, 5, 5, 9}, {0, 0, 3, 3}}, withEmptyPlainly = withEmpty;
    os2::pm::ClipAll(withEmpty, {0, 0, 10, 10});
    ClipAllPlainly(withEmptyPlainly, {0, 0, 10, 10});
    EXPECT_TRUE(withEmpty == withEmptyPlainly);
}
