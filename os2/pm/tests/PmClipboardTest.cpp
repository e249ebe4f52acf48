// The clipboard: data kinds, opening, enumeration, and the owner's rendering and destroy
// notifications, with a second program on its own thread.
#include "os2/pm/tests/PmTestSupport.h"

#include "os2/DosMemory.h"
#include "os2/Os2Errors.h"
#include "os2/pm/WinAtoms.h"
#include "os2/pm/WinClipboard.h"
#include "os2/testing/ForeignProgram.h"

#include <cstring>
#include <string>

using namespace pmtest;

namespace
{
// Copies the bytes into a new giveable shared block of exactly their number. No terminator is
// added, so text that needs one must bring it in the string. A block that a later set accepts
// belongs to the clipboard, so the tests do not free it themselves.
void* Block(const std::string& bytes)
{
    void* p = nullptr;
    EXPECT_EQ(DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(bytes.size()),
                                PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE),
              NO_ERROR);
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

LHANDLE H(void* p)
{
    return reinterpret_cast<LHANDLE>(p);
}

class PmClipboardTest : public PmTest
{
};
} // namespace

TEST_F(PmClipboardTest, PutQueryEnumerateAndEmpty)
{
    // The length of 6 takes the literal's terminating NUL along with its five letters.
    void* text = Block(std::string("hello", 6));
    // A refused set leaves the block with the caller, which is why the same one can be offered
    // again until a call accepts it.
    EXPECT_FALSE(WinSetClipbrdData(m_hab, H(text), CF_TEXT, CFI_POINTER)) << "not open";
    ASSERT_TRUE(WinOpenClipbrd(m_hab));
    char onStack[8] = {};
    EXPECT_FALSE(WinSetClipbrdData(m_hab, H(onStack), CF_TEXT, CFI_POINTER)) << "no shared memory block";
    EXPECT_FALSE(WinSetClipbrdData(m_hab, H(text), CF_TEXT, 0)) << "no kind";
    ASSERT_TRUE(WinSetClipbrdData(m_hab, H(text), CF_TEXT, CFI_POINTER));
    const ATOM own = WinAddAtom(WinQuerySystemAtomTable(), "Own Format");
    void* raw = Block("12345");
    ASSERT_TRUE(WinSetClipbrdData(m_hab, H(raw), own, CFI_POINTER));
    ASSERT_TRUE(WinSetClipbrdData(m_hab, 0, CF_BITMAP, CFI_HANDLE)) << "an empty entry to render";
    // Enumeration starts from 0, takes the previous answer each time and ends with 0. The formats
    // come back in the order in which they were set.
    EXPECT_EQ(WinEnumClipbrdFmts(m_hab, 0), CF_TEXT);
    EXPECT_EQ(WinEnumClipbrdFmts(m_hab, CF_TEXT), own);
    EXPECT_EQ(WinEnumClipbrdFmts(m_hab, own), CF_BITMAP);
    EXPECT_EQ(WinEnumClipbrdFmts(m_hab, CF_BITMAP), 0u);
    EXPECT_EQ(WinQueryClipbrdData(m_hab, CF_TEXT), H(text));
    ULONG cb = 0, flags = 0;
    ASSERT_EQ(DosQueryMem(raw, &cb, &flags), NO_ERROR);
    EXPECT_EQ(cb, 5u) << "the exact length of a giveable block";
    EXPECT_EQ(WinQueryClipbrdData(m_hab, CF_BITMAP), 0u) << "no owner to render it";
    // A new block for a format frees the old one.
    void* text2 = Block(std::string("again", 6));
    // From here on the old address may only be probed with DosQueryMem, not read.
    ASSERT_TRUE(WinSetClipbrdData(m_hab, H(text2), CF_TEXT, CFI_POINTER));
    EXPECT_EQ(DosQueryMem(text, &cb, &flags), ERROR_INVALID_ADDRESS);
    ASSERT_TRUE(WinCloseClipbrd(m_hab));
    EXPECT_EQ(WinQueryClipbrdData(m_hab, CF_TEXT), 0u) << "closed";
    ULONG info = 0;
    EXPECT_TRUE(WinQueryClipbrdFmtInfo(m_hab, own, &info)) << "needs no opening";
    EXPECT_EQ(info, CFI_POINTER);
    ASSERT_TRUE(WinOpenClipbrd(m_hab));
    ASSERT_TRUE(WinEmptyClipbrd(m_hab));
    EXPECT_EQ(DosQueryMem(raw, &cb, &flags), ERROR_INVALID_ADDRESS) << "emptying frees the data";
    EXPECT_FALSE(WinQueryClipbrdFmtInfo(m_hab, CF_TEXT, &info));
    WinCloseClipbrd(m_hab);
}

TEST_F(PmClipboardTest, ASecondProgramRendersOnRequestAndHearsOfTheEmptying)
{
    // Only the format is announced here; the text is handed over when the query below asks for it.
    os2::testing::ForeignProgram other;
    other.renderTexts[CF_TEXT] = "rendered";
    ASSERT_TRUE(other.Announce({{CF_TEXT, CFI_POINTER}}));
    ASSERT_TRUE(WinOpenClipbrd(m_hab));
    const LHANDLE data = WinQueryClipbrdData(m_hab, CF_TEXT);
    ASSERT_NE(data, 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "rendered");
    EXPECT_EQ(WinQueryClipbrdData(m_hab, CF_TEXT), data) << "rendered once";
    ASSERT_TRUE(WinEmptyClipbrd(m_hab));
    WinCloseClipbrd(m_hab);
    // The order matters: rendering comes before the destroy notice. WM_RENDERALLFMTS passes the
    // filter too, so that one arriving unasked would fail the comparison.
    const std::vector<ULONG> seen = other.MessageNumbers();
    std::vector<ULONG> clip;
    for (ULONG m : seen)
        if (m == WM_RENDERFMT || m == WM_DESTROYCLIPBOARD || m == WM_RENDERALLFMTS)
            clip.push_back(m);
    EXPECT_EQ(clip, (std::vector<ULONG>{WM_RENDERFMT, WM_DESTROYCLIPBOARD}));
    EXPECT_EQ(WinQueryClipbrdOwner(m_hab), 0u);
}

TEST_F(PmClipboardTest, AnOwnerThatGoesRendersEverythingFirst)
{
    const HWND owner = Make();
    ASSERT_TRUE(WinOpenClipbrd(m_hab));
    // A zero handle promises the format without data, which leaves the owner something to be asked
    // for when it goes.
    ASSERT_TRUE(WinSetClipbrdData(m_hab, 0, CF_TEXT, CFI_POINTER));
    ASSERT_TRUE(WinSetClipbrdOwner(m_hab, owner));
    WinCloseClipbrd(m_hab);
    // Drops the messages of the window's creation, so that the first two recorded below are those
    // of its destruction.
    TakeSeen();
    WinDestroyWindow(owner);
    std::vector<ULONG> seen;
    for (const Seen& s : TakeSeen())
        seen.push_back(s.msg);
    // Later messages of the destruction are allowed; only the first two have a fixed place.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], WM_RENDERALLFMTS);
    EXPECT_EQ(seen[1], WM_DESTROY);
    ULONG info = 0;
    EXPECT_FALSE(WinQueryClipbrdFmtInfo(m_hab, CF_TEXT, &info)) << "what was not rendered is gone";
}
