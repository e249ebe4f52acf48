// Cut, copy and paste of both entry fields through the clipboard, by their messages and by the
// keys Shift+Delete, Ctrl+Insert and Shift+Insert.
#include "os2/DosMemory.h"
#include "os2/Os2Errors.h"
#include "os2/pm/WinClipboard.h"
#include "os2/pm/WinControls.h"
#include "os2/pm/WinKeys.h"
#include "os2/pm/tests/PmTestSupport.h"

#include <cstring>
#include <string>

namespace
{
using pmtest::PmTest;
using pmtest::TakeSeen;

// Puts entry fields and multi-line fields through cut, copy and paste and compares the field, the
// clipboard and the notices sent to the owner. Make creates a field under the owner window, Select
// hides the difference between the two kinds' selection messages, and PutClipboard and Clipboard
// write and read the text from the program's side. Changes empties the log of seen messages as it
// counts, so each count covers only what happened since the last one.
class PmEditClipboardTest : public PmTest
{
protected:
    void SetUp() override
    {
        PmTest::SetUp();
        m_owner = MakeOwner();
        ASSERT_NE(m_owner, 0u);
    }
    HWND Make(PCSZ cls, ULONG style, const std::string& text)
    {
        const HWND h = WinCreateWindow(m_owner, cls, "", style | WS_VISIBLE, 10, 10, 200, 60, m_owner,
                                       HWND_TOP, 7, nullptr, nullptr);
        // Compares the pointer and not the text, so callers must pass the WC_ constants
        // themselves. The limit is raised before the text is set, as a lower one could cut the
        // text short.
        if (cls == WC_ENTRYFIELD)
            WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(200), nullptr);
        WinSetWindowText(h, text.c_str());
        m_driver.Pump();
        return h;
    }
    static void Select(HWND h, ULONG from, ULONG to)
    {
        char cls[8] = {};
        WinQueryClassName(h, sizeof cls, cls);
        // An entry field takes both ends of the selection packed in one parameter, a multi-line
        // field one in each.
        if (std::strcmp(cls, "#6") == 0)
            WinSendMsg(h, EM_SETSEL, MPFROM2SHORT(from, to), nullptr);
        else
            WinSendMsg(h, MLM_SETSEL, MPFROMLONG(from), MPFROMLONG(to));
    }
    static std::string Text(HWND h)
    {
        char buf[256];
        return std::string(buf, static_cast<std::size_t>(WinQueryWindowText(h, sizeof buf, buf)));
    }
    // The markers keep an empty clipboard apart from one that could not be opened. The text is
    // copied into a string before closing, because the data belongs to the clipboard.
    std::string Clipboard()
    {
        std::string got = "<none>";
        if (!WinOpenClipbrd(m_hab))
            return "<not open>";
        if (const LHANDLE data = WinQueryClipbrdData(m_hab, CF_TEXT))
            got = reinterpret_cast<const char*>(data);
        WinCloseClipbrd(m_hab);
        return got;
    }
    void PutClipboard(const std::string& text)
    {
        void* p = nullptr;
        // Clipboard text has to lie in shared memory that can be given to other programs; the
        // extra byte is for the terminating zero.
        ASSERT_EQ(DosAllocSharedMem(&p, nullptr, static_cast<ULONG>(text.size() + 1),
                                    PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE),
                  NO_ERROR);
        std::memcpy(p, text.c_str(), text.size() + 1);
        ASSERT_TRUE(WinOpenClipbrd(m_hab));
        WinEmptyClipbrd(m_hab);
        // From here on the clipboard owns the memory, so it is not freed here.
        ASSERT_TRUE(WinSetClipbrdData(m_hab, reinterpret_cast<LHANDLE>(p), CF_TEXT, CFI_POINTER));
        WinCloseClipbrd(m_hab);
    }
    int Changes(USHORT code)
    {
        int n = 0;
        // WM_CONTROL carries the control's id in the low word of mp1 and the notice code in the
        // high word.
        for (const auto& s : TakeSeen())
            if (s.hwnd == m_owner && s.msg == WM_CONTROL && SHORT2FROMMP(MPFROMLONG(s.mp1)) == code)
                ++n;
        return n;
    }
    HWND m_owner = 0;
};

// Each way of asking, on both fields: what the clipboard and the field hold after it, and
// whether the field told its owner of a change.
TEST_F(PmEditClipboardTest, CutCopyAndPasteByMessageAndByKey)
{
    enum Way
    {
        Message,
        Keys
    };
    for (const Way way : {Message, Keys})
    {
        for (const bool multi : {false, true})
        {
            SCOPED_TRACE(std::string(multi ? "multi-line" : "one-line") +
                         (way == Keys ? ", keys" : ", messages"));
            const USHORT change = multi ? MLN_CHANGE : EN_CHANGE;
            // The line break counts as one character, so the offsets 7 and 13 used below mean the
            // same places in both texts.
            const HWND h =
                Make(multi ? WC_MLE : WC_ENTRYFIELD, 0, multi ? "one\ntwo three" : "one two three");
            // The keys go to whichever window has the focus; the message way does not need this.
            WinSetFocus(HWND_DESKTOP, h);
            m_driver.Pump();
            auto ask = [&](ULONG msg, USHORT vk, USHORT kc)
            {
                if (way == Message)
                    WinSendMsg(h, msg, nullptr, nullptr);
                else
                    ASSERT_TRUE(m_driver.Key(vk, kc));
                m_driver.Pump();
            };
            const ULONG cut = multi ? MLM_CUT : EM_CUT, copy = multi ? MLM_COPY : EM_COPY,
                        paste = multi ? MLM_PASTE : EM_PASTE;
            // Throws away the notices from creating and filling the field, which would otherwise
            // spoil the first count.
            TakeSeen();
            // Copy "one?two": a line break goes to the clipboard as CR LF.
            Select(h, 0, 7);
            ask(copy, VK_INSERT, KC_CTRL);
            EXPECT_EQ(Clipboard(), multi ? "one\r\ntwo" : "one two");
            EXPECT_EQ(Changes(change), 0);
            // Cut " three" from the end.
            Select(h, 7, 13);
            ask(cut, VK_DELETE, KC_SHIFT);
            EXPECT_EQ(Clipboard(), " three");
            EXPECT_EQ(Text(h), multi ? "one\r\ntwo" : "one two");
            EXPECT_EQ(Changes(change), 1);
            // Paste at the start: CR LF becomes the field's line break; a one-line field takes
            // the first line only.
            PutClipboard("A\r\nB ");
            Select(h, 0, 0);
            ask(paste, VK_INSERT, KC_SHIFT);
            // The multi-line field holds "one", a break and "two", and gets all of "A", a break
            // and "B " in front. The one-line field stops at the CR, so only "A" goes before "one
            // two".
            EXPECT_EQ(Text(h), multi ? "A\r\nB one\r\ntwo" : "Aone two");
            EXPECT_EQ(Changes(change), 1);
            // Nothing selected: copy and cut leave the clipboard as it is.
            ask(copy, VK_INSERT, KC_CTRL);
            ask(cut, VK_DELETE, KC_SHIFT);
            EXPECT_EQ(Clipboard(), "A\r\nB ");
            EXPECT_EQ(Changes(change), 0);
            WinDestroyWindow(h);
        }
    }
}

// A read-only field copies but neither cuts nor pastes; a secret field gives nothing away.
TEST_F(PmEditClipboardTest, ReadOnlyAndSecretFieldsKeepTheirLimits)
{
    // Make fills these fields with WinSetWindowText, which works in spite of the read-only style:
    // that style stops only editing.
    const HWND mle = Make(WC_MLE, MLS_READONLY, "notes");
    const HWND entry = Make(WC_ENTRYFIELD, ES_READONLY, "fixed");
    const HWND secret = Make(WC_ENTRYFIELD, ES_UNREADABLE, "password");
    for (const HWND h : {mle, entry})
    {
        const bool multi = h == mle;
        Select(h, 0, 5);
        // A text unlike either field's, so a cut that wrongly reached the clipboard would show.
        PutClipboard("other");
        EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, multi ? MLM_CUT : EM_CUT, nullptr, nullptr)));
        EXPECT_FALSE(LONGFROMMR(WinSendMsg(h, multi ? MLM_PASTE : EM_PASTE, nullptr, nullptr)));
        EXPECT_EQ(Text(h), multi ? "notes" : "fixed");
        EXPECT_EQ(Clipboard(), "other");
        EXPECT_TRUE(LONGFROMMR(WinSendMsg(h, multi ? MLM_COPY : EM_COPY, nullptr, nullptr)));
        EXPECT_EQ(Clipboard(), multi ? "notes" : "fixed");
    }
    PutClipboard("other");
    Select(secret, 0, 8);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(secret, EM_COPY, nullptr, nullptr)));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(secret, EM_CUT, nullptr, nullptr)));
    EXPECT_EQ(Clipboard(), "other");
    // The program can still read the text with WinQueryWindowText; only the clipboard way out is
    // closed.
    EXPECT_EQ(Text(secret), "password");
    // The refused cut left all eight characters selected, so the paste replaces the whole word
    // instead of adding to it.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(secret, EM_PASTE, nullptr, nullptr)));
    EXPECT_EQ(Text(secret), "other");
}
} // namespace
