// Windows built from resource records: the window fields, child records through the factory,
// the automatic help id, and the work window's show state.
#include "gui/app/WindowImpl.h"
#include "gui/app/tests/AppTestSupport.h"
#include "gui/app/tests/ResRecordBytes.h"

#include "gui/app/SysWin.h"
#include "gui/app/Window.h"
#include "gui/base/ResMgr.h"
#include "os2/ModuleState.h"
#include "os2/pm/WinMenu.h"
#include "os2/testing/ModuleTesting.h"

using namespace apptest;

namespace
{
using namespace resbytes;

// The tests fill this by position, so the order of the members matters. A false flag, a zero count
// or id, or a null text leaves that field out of the record altogether.
struct WindowFields
{
    USHORT options = 0;
    USHORT style = 0;
    ULONG helpId = 0;
    bool pos = false, size = false;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    USHORT children = 0;
    const char* text = nullptr;
    ULONG unique = 0;
};

// Writes the mask, the three fixed fields, then the optional ones in the order of their mask bits;
// a field written without its bit would shift whatever is read after it. The window titled "Title"
// below, with position, size, four children and a unique id, gets the mask 0x0006 + 0x0030 +
// 0x0040 + 0x0080 + 0x1000 = 0x10F6.
Bytes Fields(const WindowFields& f)
{
    USHORT mask = 0;
    if (f.pos)
        mask |= 0x0006;
    if (f.size)
        mask |= 0x0030;
    if (f.children)
        mask |= 0x0040;
    if (f.text)
        mask |= 0x0080;
    if (f.unique)
        mask |= 0x1000;
    Bytes b;
    Word(b, mask);
    Word(b, f.options);
    Word(b, f.style);
    Long(b, f.helpId);
    if (f.pos)
    {
        Long(b, static_cast<ULONG>(f.x));
        Long(b, static_cast<ULONG>(f.y));
    }
    if (f.size)
    {
        Long(b, static_cast<ULONG>(f.cx));
        Long(b, static_cast<ULONG>(f.cy));
    }
    // Only the count is written here; the child records themselves are passed to Record and must
    // agree with it.
    if (f.children)
        Word(b, f.children);
    if (f.text)
        Text(b, f.text);
    if (f.unique)
        Long(b, f.unique);
    return b;
}

class WindowResTest : public AppTest
{
public:
    // The bundle is registered by pointer and length, and m_bundle keeps those bytes in place for
    // the whole test. A failed assertion leaves this function but not the test that called it.
    void Serve(const std::vector<os2::testing::BundleRecord>& records)
    {
        m_bundle = os2::testing::MakeBundle(records);
        ASSERT_TRUE(os2::SetProgramBundle(m_bundle.data(), static_cast<ULONG>(m_bundle.size())));
    }
    Bytes m_bundle;
};
} // namespace

TEST_F(WindowResTest, AWindowRecordPlacesShowsAndBuildsItsChildren)
{
    WorkWindow frame(nullptr, WB_MOVEABLE | WB_SIZEABLE);
    frame.SetPosSizePixel(Point(0, 0), Size(400, 300));
    const Bytes child = Record(11, 309, Fields({0, 0, 0, true, true, 1, 2, 10, 10}));
    const Bytes hidden = Record(12, 309, Fields({0x0001, WB_HIDE, 77}));
    const Bytes fixedLine = Record(13, 343, Fields({}));
    // The mask 0x0080, low byte first, and then the record ends.
    const Bytes damaged = Record(14, 309, Bytes{0x80, 0}); // asks for a text it has no room for
    // The count of 4 is of records, not windows. The fixed line stands second, so the records
    // after it also show that one building nothing does not stop the reading: records 11, 12 and
    // 14 become children 0, 1 and 2.
    const Bytes window = Record(1, 309, Fields({0, 0, 0, true, true, 20, 30, 100, 80, 4, "Title", 0x1234}),
                                {child, fixedLine, hidden, damaged});
    Serve({{309, 1, window}});
    // On the heap because the test deletes it itself, to see the frame left without children.
    auto* w = new Window(&frame, ResId(1));
    EXPECT_EQ(w->GetPosPixel(), Point(20, 30));
    EXPECT_EQ(w->GetSizePixel(), Size(100, 80));
    EXPECT_TRUE(w->IsVisible()) << "a plain window record without the hide bit shows itself";
    EXPECT_EQ(w->GetText(), String("Title"));
    EXPECT_EQ(w->GetUniqueId(), 0x1234u);
    EXPECT_EQ(w->GetHelpId(), 0u) << "no automatic id outside the framed types";
    // The fixed line builds nothing; the damaged record builds a window of no fields.
    ASSERT_EQ(w->GetChildCount(), 3);
    EXPECT_EQ(w->GetChild(0)->GetPosPixel(), Point(1, 2));
    EXPECT_TRUE(w->GetChild(0)->IsVisible());
    EXPECT_FALSE(w->GetChild(1)->IsVisible()) << "the hide bit";
    EXPECT_FALSE(w->GetChild(1)->IsEnabled()) << "options bit 0";
    EXPECT_EQ(w->GetChild(1)->GetHelpId(), 77u);
    EXPECT_EQ(w->GetChild(1)->GetUniqueId(), 77u) << "the help id stands in";
    EXPECT_TRUE(w->GetChild(2)->IsVisible()) << "built with no fields at all";
    EXPECT_EQ(w->GetChild(2)->GetText(), String());
    // The children built from the record die with it.
    delete w;
    EXPECT_EQ(frame.GetChildCount(), 0);
}

TEST_F(WindowResTest, AutomaticHelpIdsFollowTheRecordNesting)
{
    const Bytes pushButton = Record(5, 326, Bytes(14, 0));
    const Bytes wide = Record(512, 326, Bytes(14, 0));
    Serve({{316, 1000, Record(1000, 316, Bytes(14, 0), {pushButton, wide})}});
    ResMgr* mgr = Resource::GetResManager();
    // Kept open, so the dialog's record stays the current context while its children are read;
    // each successful GetResource here needs its own PopContext, the children's before the
    // dialog's.
    ResId dialog(1000 | RSC_KEEP);
    dialog.SetClassType(316);
    ASSERT_TRUE(mgr->GetResource(dialog));
    EXPECT_EQ(ResMgr::ComputeAutoHelpId(), 0x40000000u | (1000u << 14));
    struct Case
    {
        // 1000 << 14 is 0xFA0000, so the dialog's id is 0x40FA0000. The push button adds 0x1200
        // and its own 5 in the lowest nine bits. 512 is the first id that needs a tenth bit, and
        // it gets no automatic id.
        USHORT id;
        ULONG expected;
    } cases[] = {{5, 0x40FA1205u}, {512, 0u}};
    for (const Case& c : cases)
    {
        ResId child(c.id | RSC_KEEP);
        child.SetClassType(326);
        ASSERT_TRUE(mgr->GetResource(child));
        EXPECT_EQ(ResMgr::ComputeAutoHelpId(), c.expected) << c.id;
        mgr->PopContext();
    }
    mgr->PopContext();
    EXPECT_EQ(ResMgr::ComputeAutoHelpId(), 0u) << "nothing being read";
}

TEST_F(WindowResTest, AWorkWindowRecordTakesItsShowStateAndHelpId)
{
    // A work window's record continues after the common fields with an icon flag and then a show
    // state, in that order.
    Bytes tail;
    Word(tail, 0); // no icon
    Word(tail, 2); // maximized
    Bytes own = Fields({0, WB_MOVEABLE | WB_SIZEABLE | WB_CLOSEABLE});
    own.insert(own.end(), tail.begin(), tail.end());
    Bytes hiddenOwn = Fields({0, WB_MOVEABLE | WB_HIDE});
    Word(hiddenOwn, 0);
    Word(hiddenOwn, 1); // minimized
    Bytes withIcon = Fields({0, WB_MOVEABLE | WB_HIDE});
    Word(withIcon, 1); // an icon record follows
    Word(withIcon, 0);
    Bytes icon;
    Word(icon, ICON_STYLE_INFORMATION);
    Word(icon, 0);
    Word(icon, 0xFFFF); // by its style
    Text(icon, "");
    const Bytes iconRecord = Record(1, 274, icon);
    // The icon record goes after both words, although the flag announcing it is the first of them.
    withIcon.insert(withIcon.end(), iconRecord.begin(), iconRecord.end());
    Serve({{311, 3, Record(3, 311, own)},
           {311, 4, Record(4, 311, hiddenOwn)},
           {311, 5, Record(5, 311, withIcon)}});
    WorkWindow w(nullptr, ResId(3));
    EXPECT_TRUE(w.IsMaximized());
    EXPECT_TRUE(w.IsVisible());
    // The record's own help id is 0, so the automatic one is taken: 3 << 14 is 0xC000, giving
    // 0xA000C000.
    EXPECT_EQ(w.GetHelpId(), 0xA0000000u | (3u << 14));
    EXPECT_TRUE(w.IsCloseable());
    WorkWindow hidden(nullptr, ResId(4));
    EXPECT_TRUE(hidden.IsMinimized());
    EXPECT_FALSE(hidden.IsVisible());
    EXPECT_FALSE(hidden.IsCloseable());
    // The icon is the frame's; a window that may not close has its Close item disabled.
    WorkWindow iconic(nullptr, ResId(5));
    EXPECT_EQ(iconic.GetIcon(), Icon(ICON_STYLE_INFORMATION));
    EXPECT_NE(iconic.GetIcon().GetHandle(), 0u);
    // Asks the native frame as well, since the library object could hold the icon without having
    // passed it on.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(iconic.Impl().GetFrameHandle(), WM_QUERYICON, nullptr, nullptr)),
              iconic.GetIcon().GetHandle());
    // The TRUE makes the menu search its submenus, where the Close item sits. The answer is masked
    // with MIA_DISABLED, so it is 0 for w and the bit itself for the window without WB_CLOSEABLE.
    for (const WorkWindow* x : {&w, &hidden})
        EXPECT_EQ(
            LONGFROMMR(WinSendMsg(WinWindowFromID(x->Impl().GetFrameHandle(), FID_SYSMENU), MM_QUERYITEMATTR,
                                  MPFROM2SHORT(SC_CLOSE, TRUE), MPFROMSHORT(MIA_DISABLED))),
            x->IsCloseable() ? 0u : MIA_DISABLED);
    // A missing record is reported and builds a window of no fields.
    app.exceptions.clear();
    WorkWindow missing(nullptr, ResId(99));
    EXPECT_EQ(app.exceptions, (std::vector<short>{256}));
    // Unlike the plain window built from the damaged record above, a work window with no fields
    // stays hidden.
    EXPECT_FALSE(missing.IsVisible());
}
