// Code page 850 and UTF-8: the page's table held against ICU's where ICU is there, the way back,
// and what broken or foreign UTF-8 becomes.
#include "dqa/host/engine/DqdbCodePage850.h"

#include <gtest/gtest.h>

#include <string>

#if LU_TEST_ICU
#include <unicode/ucnv.h>
#endif

namespace
{
TEST(CodePage850, EveryByteGoesToUtf8AndBack)
{
    for (int b = 0; b < 256; ++b)
    {
        const char byte = static_cast<char>(b);
        const std::string utf8 = DqdbUtf8From850(&byte, 1);
        EXPECT_EQ(utf8.size(), b < 0x80                                                    ? 1u
                               : DqdbCodePointOf850(static_cast<unsigned char>(b)) < 0x800 ? 2u
                                                                                           : 3u)
            << b;
        EXPECT_EQ(Dqdb850FromUtf8(utf8.data(), utf8.size()), std::string(1, byte)) << b;
    }
    EXPECT_EQ(DqdbCodePointOf850(0x41), 0x41u);
    EXPECT_EQ(DqdbCodePointOf850(0x00), 0x00u);
}

#if LU_TEST_ICU
TEST(CodePage850, TheUpperHalfIsIcusIbm850)
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("ibm-850", &error);
    ASSERT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    for (int b = 0x80; b < 256; ++b)
    {
        const char byte = static_cast<char>(b);
        UChar out[4] = {};
        error = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(converter, out, 4, &byte, 1, &error);
        ASSERT_TRUE(U_SUCCESS(error) && n == 1) << b;
        EXPECT_EQ(DqdbCodePointOf850(static_cast<unsigned char>(b)), static_cast<std::uint32_t>(out[0]))
            << std::hex << b;
    }
    ucnv_close(converter);
}
#endif

TEST(CodePage850, Utf8ThePageCannotHoldBecomesQuestionMarks)
{
    const struct
    {
        std::string utf8;
        std::string page;
    } cases[] = {
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "\x84\x94\x81\xE1"}, // äöüß
        {"\xE2\x82\xAC", "?"},                                    // € is not on the page
        {"\xE2\x95\x94\xE2\x96\x88", "\xC9\xDB"},                 // ╔█
        {"\xC6\x92\xC4\xB1", "\x9F\xD5"},                         // ƒı
        {"\xF0\x9F\x98\x80x", "?x"},                              // four bytes, off the page
        {"a\xC3", "a?"},                                          // cut short at the end
        {"\xC3(", "?("},                                          // no continuation
        {"\x80\xBF", "??"},                                       // continuations alone
        {"\xC0\x80\xE0\x80\x80", "?????"},                        // overlong forms
        {"\xED\xA0\x80", "???"},                                  // a surrogate
        {"\xF4\x90\x80\x80", "????"},                             // past U+10FFFF
        {"\xFE\xFF", "??"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dqdb850FromUtf8(c.utf8.data(), c.utf8.size()), c.page) << c.utf8;
}
} // namespace
