/*
 * Checks text entry through a pair of masks, where the edit mask says what each position accepts
 * and the literal mask gives the fixed characters and the fill for empty positions. ReformatString
 * pours a whole text through the masks, while PatternKeyInput handles single keys in strict mode.
 * Its result tells whether the key was consumed: TRUE even if nothing changed, FALSE if the entry
 * should handle it.
 */
#include "gui/controls/format/PatternFormatter.h"

#include <gtest/gtest.h>

#include "gui/app/KeyEvent.h"
#include "gui/controls/tests/FormatTestSupport.h"

namespace
{
TEST(PatternFormatterTest, ReformatThroughTheMasks)
{
    // Characters that do not fit the next position are skipped, not stored: "a1b2c" fills three
    // letter positions as ABC. Positions left over show the literal mask, as in "aB_", and surplus
    // text is dropped. With empty masks the text passes unchanged.
    const struct
    {
        const char* edit;
        const char* literal;
        const char* text;
        const char* result;
    } cases[] = {
        {"NNLNN", "  -  ", "1234", "12-34"},
        {"NNLNN", "  -  ", "12-34", "12-34"},
        {"AAA", "___", "a1b2c", "ABC"},
        {"aaa", "___", "a1B", "aB_"},
        {"CcN", "...", "x-y?7", "Xy7"},
        {"XxN", "   ", "ab1", "Ab1"},
        {"NLLN", " () ", "(1)()2", "1()2"},
        {"NNn", "...", "123", "12."}, // a lower-case n accepts nothing
        {"NNLNN", "  -  ", "1234567", "12-34"},
        {"", "", "free text", "free text"},
    };
    for (const auto& c : cases)
    {
        PatternFormatter f;
        f.SetMask(c.edit, c.literal);
        EXPECT_EQ(tools::Std(f.ReformatString(c.text)), c.result) << c.edit << " " << c.text;
    }
}

TEST(PatternFormatterTest, LiteralMaskFitsTheEditMask)
{
    PatternFormatter f;
    // The literal mask is cut to the length of the edit mask, or padded with blanks, so that both
    // can be indexed by the same position.
    f.SetMask("NNN", "abcdef");
    EXPECT_EQ(tools::Std(f.GetLiteralMask()), "abc");
    f.SetMask("NNNNN", "ab");
    EXPECT_EQ(tools::Std(f.GetLiteralMask()), "ab   ");

    // A field shows its literal mask from the start.
    FakeEdit edit;
    f.SetField(&edit);
    f.SetMask("NNLNN", "  -  ");
    EXPECT_EQ(edit.Text(), "  -  ");
}

// Caret keys carry no character, so c stays 0; a digit or letter needs both its code and its
// character.
KeyEvent Key(USHORT code, char c = 0)
{
    return KeyEvent(c, KeyCode(code));
}

struct PatternField : ::testing::Test
{
    void SetUp() override
    {
        f.SetField(&edit);
        f.SetMask("NNLNN", "  -  ");
        f.SetStrictFormat(TRUE);
        // Typed last, because setting the mask on a bound field writes the literal mask into it.
        edit.Type("12-34");
    }
    // A caret is a selection whose two ends are equal.
    void Caret(LONG pos) { edit.m_selection = {pos, pos}; }
    LONG CaretPos() const { return edit.m_selection.min; }
    FakeEdit edit;
    PatternFormatter f;
};

TEST_F(PatternField, TypingOverwritesAndSkipsLiterals)
{
    // Position 2 is the literal dash, so the digit lands on position 3 and the caret goes to 4.
    Caret(2);
    EXPECT_TRUE(f.PatternKeyInput(Key(KEY_0 + 7, '7')));
    EXPECT_EQ(edit.Text(), "12-74");
    EXPECT_EQ(CaretPos(), 4);
    // A letter does not fit a digit position: taken, nothing changes.
    EXPECT_TRUE(f.PatternKeyInput(Key(KEY_A, 'a')));
    EXPECT_EQ(edit.Text(), "12-74");
    // Behind the text the last position is written.
    Caret(5);
    EXPECT_TRUE(f.PatternKeyInput(Key(KEY_0 + 9, '9')));
    EXPECT_EQ(edit.Text(), "12-79");
    EXPECT_EQ(CaretPos(), 5);
    // Over a selection the selection is blanked first.
    edit.m_selection = {0, 4};
    EXPECT_TRUE(f.PatternKeyInput(Key(KEY_0 + 5, '5')));
    EXPECT_EQ(edit.Text(), "5 - 9");
    EXPECT_EQ(CaretPos(), 1);
}

TEST_F(PatternField, CaretMovesAndDeletion)
{
    // Moves step over the dash: Left from 3 goes to 1, Right from 1 to 3. Backspace from 3
    // likewise blanks position 1, without closing the gap. A caret at 9 counts as behind the text,
    // at 5, so Left puts it at 4. Delete without a selection changes nothing.
    const struct
    {
        LONG from;
        USHORT key;
        LONG to;
        const char* text;
    } cases[] = {
        {3, KEY_BACKSPACE, 1, "1 -34"}, {3, KEY_DELETE, 3, "12-34"},    {3, KEY_LEFT, 1, "12-34"},
        {1, KEY_RIGHT, 3, "12-34"},     {9, KEY_LEFT, 4, "12-34"},      {5, KEY_RIGHT, 5, "12-34"},
        {0, KEY_LEFT, 0, "12-34"},      {0, KEY_BACKSPACE, 0, "12-34"}, {3, KEY_END, 5, "12-34"},
        {3, KEY_HOME, 0, "12-34"},
    };
    for (const auto& c : cases)
    {
        edit.Type("12-34");
        Caret(c.from);
        EXPECT_TRUE(f.PatternKeyInput(Key(c.key))) << c.from << " " << c.key;
        EXPECT_EQ(CaretPos(), c.to) << c.from << " " << c.key;
        EXPECT_EQ(edit.Text(), c.text) << c.from << " " << c.key;
    }
    // Of positions 1 to 3 only the digits are blanked; the dash survives and the caret goes to the
    // start of the selection.
    edit.m_selection = {1, 4};
    EXPECT_TRUE(f.PatternKeyInput(Key(KEY_DELETE)));
    EXPECT_EQ(edit.Text(), "1 - 4");
    EXPECT_EQ(CaretPos(), 1);
    // Selecting by keyboard, Alt keys and Return are the entry's own.
    EXPECT_FALSE(f.PatternKeyInput(Key(KEY_LEFT | KEY_SHIFT)));
    EXPECT_FALSE(f.PatternKeyInput(Key(KEY_A | KEY_MOD2, 'a')));
    EXPECT_FALSE(f.PatternKeyInput(Key(KEY_RETURN, '\r')));
}

TEST_F(PatternField, WithoutStrictFormatKeysPass)
{
    f.SetStrictFormat(FALSE);
    Caret(2);
    EXPECT_FALSE(f.PatternKeyInput(Key(KEY_0 + 7, '7')));
    EXPECT_EQ(edit.Text(), "12-34");
}
} // namespace
