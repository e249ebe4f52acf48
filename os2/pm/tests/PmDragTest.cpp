// Direct manipulation: drag information records and their uses, string handles, and the drag
// loop driven by input.
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/pm/WinDrag.h"
#include "os2/pm/WinGeometry.h"
#include "os2/pm/WinInput.h"
#include "os2/pm/WinKeys.h"
#include "os2/testing/ForeignProgram.h"

#include <string>

using namespace pmtest;

namespace
{
// Checks drag records by themselves and then whole drags between three windows. Mouse and key
// steps are queued first, and DrgDrag runs them from its own loop while TargetProc answers with
// g_answer and logs each drag message in g_heard. The drop is posted and not sent, so a test pumps
// the queue after DrgDrag returns before it reads the log. Whoever ends up with the record frees
// it: the target after a drop, the test otherwise.
struct Heard
{
    HWND hwnd;
    ULONG msg;
    USHORT operation;
};
std::vector<Heard> g_heard;
// What the targets answer to a drag-over. SetUp puts it back to DOR_DROP, so a test that refuses
// does not affect the next.
USHORT g_answer = DOR_DROP;

// A drop target: answers every drag-over with g_answer and frees a dropped record.
MRESULT TargetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == DM_DRAGOVER || msg == DM_DRAGLEAVE || msg == DM_DROP)
    {
        auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
        // A target has to gain access to the record before it reads it; 0 is logged when access is
        // refused.
        g_heard.push_back({hwnd, msg, DrgAccessDraginfo(info) ? info->usOperation : USHORT(0)});
        // The reply packs two values: the answer in the low word and the operation in the high
        // word.
        if (msg == DM_DRAGOVER)
            return MRFROMLONG(g_answer | static_cast<ULONG>(info->usOperation) << 16);
        if (msg == DM_DROP)
            DrgFreeDraginfo(info);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class PmDragTest : public PmTest
{
protected:
    void SetUp() override
    {
        PmTest::SetUp();
        g_heard.clear();
        g_answer = DOR_DROP;
        ASSERT_TRUE(WinRegisterClass(m_hab, "TARGET", &TargetProc, 0, 0));
        // The windows stand side by side with gaps, x from 10, 200 and 400, each 100 wide. A move
        // to 250,50 is therefore over the first target and one to 450,50 over the second.
        source = WinCreateWindow(HWND_DESKTOP, "REC", "", WS_VISIBLE, 10, 10, 100, 100, 0, HWND_TOP, 1,
                                 nullptr, nullptr);
        first = WinCreateWindow(HWND_DESKTOP, "TARGET", "", WS_VISIBLE, 200, 10, 100, 100, 0, HWND_TOP, 2,
                                nullptr, nullptr);
        second = WinCreateWindow(HWND_DESKTOP, "TARGET", "", WS_VISIBLE, 400, 10, 100, 100, 0, HWND_TOP, 3,
                                 nullptr, nullptr);
        info = DrgAllocDraginfo(1);
        DrgQueryDragitemPtr(info, 0)->hwndItem = source;
    }
    void Input(std::vector<std::function<void()>> steps)
    {
        for (auto& s : steps)
            m_driver.AddStep(s);
    }
    // Returns the move as a step to run later, which is why the coordinates are captured by value.
    std::function<void()> Move(LONG x, LONG y, USHORT kc = 0)
    {
        return [this, x, y, kc] { m_driver.InjectMouse(x, y, WM_MOUSEMOVE, kc); };
    }
    HWND source = 0, first = 0, second = 0;
    // SetUp allocates it but nothing in the fixture frees it: each test frees it itself or lets
    // the target do so.
    PDRAGINFO info = nullptr;
};
} // namespace

TEST_F(PmDragTest, RecordsItemsAndStringHandles)
{
    EXPECT_EQ(DrgAllocDraginfo(0), nullptr);
    EXPECT_EQ(DrgQueryDragitemCount(info), 1u);
    EXPECT_EQ(DrgQueryDragitemPtr(info, 1), nullptr);
    EXPECT_EQ(info->usOperation, DO_DEFAULT);
    DRAGITEM* item = DrgQueryDragitemPtr(info, 0);
    item->hstrRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_TEXT>");
    // The 22 characters leave out the terminating zero.
    EXPECT_EQ(DrgQueryStrNameLen(item->hstrRMF), 22u);
    char small[8];
    // Eight bytes hold seven characters and the zero, so the name is cut short and the return
    // value is the number copied.
    EXPECT_EQ(DrgQueryStrName(item->hstrRMF, sizeof small, small), 7u);
    EXPECT_STREQ(small, "<DRM_OS");
    // Also sets the item's handle fields to 0, so no stale handle stays in the record.
    EXPECT_TRUE(DrgDeleteDraginfoStrHandles(info));
    EXPECT_EQ(item->hstrRMF, 0u);
    int local = 0;
    EXPECT_FALSE(DrgAccessDraginfo(reinterpret_cast<PDRAGINFO>(&local))) << "no record";
    // Another program's use keeps the record after the allocator frees its own.
    os2::testing::ForeignProgram other;
    BOOL accessed = FALSE;
    other.Run([&] { accessed = DrgAccessDraginfo(info); });
    EXPECT_TRUE(accessed);
    // Uses are counted per program: this one's use ends here, but the record stays readable
    // because the other program still holds it.
    EXPECT_TRUE(DrgFreeDraginfo(info));
    EXPECT_FALSE(DrgFreeDraginfo(info)) << "this program has no use left";
    EXPECT_EQ(DrgQueryDragitemCount(info), 1u);
    other.Run([&] { accessed = DrgFreeDraginfo(info); });
    EXPECT_TRUE(accessed);
    EXPECT_FALSE(DrgAccessDraginfo(info)) << "gone with the last use";
}

TEST_F(PmDragTest, TheLoopSendsDragOverAndLeaveAndPostsTheDrop)
{
    // The modifiers choose the operation: Ctrl copies, Shift moves, both link and none leaves the
    // default. A change of keys within the same window is asked about again.
    Input({Move(250, 50, KC_CTRL), Move(450, 50, KC_SHIFT), Move(460, 50, KC_CTRL | KC_SHIFT), Move(470, 50),
           [&] { m_driver.InjectMouse(470, 50, WM_BUTTON1UP); }});
    EXPECT_EQ(DrgDrag(source, info, nullptr, 0, VK_BUTTON1, nullptr), second);
    // Delivers the posted DM_DROP, without which the last expected entry would be missing.
    m_driver.Pump();
    // The leave still carries DO_COPY though Shift is already down by then: the old target is told
    // with the operation it was last asked about.
    const std::vector<std::tuple<HWND, ULONG, USHORT>> expected{
        {first, DM_DRAGOVER, DO_COPY},
        {first, DM_DRAGLEAVE, DO_COPY},
        {second, DM_DRAGOVER, DO_MOVE},
        {second, DM_DRAGOVER, DO_LINK},
        {second, DM_DRAGOVER, DO_DEFAULT},
        {second, DM_DROP, DO_DEFAULT}}; // the release where the last move was asks nothing new
    ASSERT_EQ(g_heard.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(g_heard[i].hwnd, std::get<0>(expected[i])) << i;
        EXPECT_EQ(g_heard[i].msg, std::get<1>(expected[i])) << i;
        EXPECT_EQ(g_heard[i].operation, std::get<2>(expected[i])) << i;
    }
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u) << "the capture ends with the loop";
    EXPECT_FALSE(DrgAccessDraginfo(info)) << "the target freed the record";
}

TEST_F(PmDragTest, RefusedEscapedAndKeyEndedDrags)
{
    struct Case
    {
        const char* name;
        USHORT answer;
        LONG vkTerminate;
        bool escape;
        bool dropped;
    };
    const Case cases[] = {
        {"refused", DOR_NODROP, VK_BUTTON1, false, false},
        {"escaped", DOR_DROP, VK_BUTTON1, true, false},
        {"ended by VK_ENDDRAG", DOR_DROP, VK_ENDDRAG, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_heard.clear();
        g_answer = c.answer;
        // A new record for each case, because a drop makes the target free it.
        PDRAGINFO each = DrgAllocDraginfo(1);
        // Keys go to the focus window, so Escape and VK_ENDDRAG need one.
        WinSetFocus(HWND_DESKTOP, source);
        Input({Move(250, 50), [&, c]
               {
                   if (c.escape)
                       m_driver.Key(VK_ESC);
                   else if (c.vkTerminate == VK_ENDDRAG)
                       m_driver.Key(VK_ENDDRAG);
                   else
                       m_driver.InjectMouse(250, 50, WM_BUTTON1UP);
               }});
        const HWND target = DrgDrag(source, each, nullptr, 0, c.vkTerminate, nullptr);
        m_driver.Pump();
        EXPECT_EQ(target, c.dropped ? first : 0u);
        ASSERT_FALSE(g_heard.empty());
        // A drag that is refused or cancelled ends for the target with a leave, so it can undo
        // whatever it showed for the drag.
        EXPECT_EQ(g_heard.back().msg, c.dropped ? DM_DROP : DM_DRAGLEAVE);
        if (!c.dropped)
            DrgFreeDraginfo(each);
    }
    DrgFreeDraginfo(info);
}
