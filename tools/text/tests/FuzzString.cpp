// Runs sequences of String and WString operations taken from the input on a few shared
// values, and checks after each step that every value is terminated, within its limits and
// unchanged by edits of the values it shares a buffer with.
#include "tools/text/String.h"
#include "tools/text/WString.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// A cursor over the fuzzer's bytes, which it does not own. Byte answers 0 once the data is used
// up, so an operation near the end of the input still gets all its arguments.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    USHORT Word()
    {
        // The high byte is read in a statement of its own, because the operands of | have no fixed
        // order and the same input must replay the same way.
        const USHORT n = Byte();
        return static_cast<USHORT>(n << 8 | Byte());
    }
    // A chunk of the input as text, its length given by the next byte.
    std::string Chunk()
    {
        const size_t n = std::min<size_t>(Byte(), m_size - std::min(m_pos, m_size));
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Aborts instead of using assert, so that a broken rule ends the run as a crash even in a build
// with NDEBUG.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Takes the length from Len() on both lines: a NUL inside the text takes part in the comparison,
// and the terminator must stand exactly behind the last character.
void CheckValue(const String& s, const std::string& expected)
{
    Check(s.GetStr()[s.Len()] == 0);
    Check(std::string(s.GetStr(), s.Len()) == expected);
}

// Appends of every kind against the same appends to std::string; the other values keep their
// texts, whether or not they share a buffer with the growing one.
void AppendAgainstModel(Input& in, const String (&values)[3], String& s, const String& other)
{
    // Holds the text of s too, but the closing loop skips s by its address, as that value is meant
    // to change.
    std::string texts[3];
    for (int i = 0; i < 3; ++i)
        texts[i] = std::string(values[i].GetStr(), values[i].Len());
    std::string expected(s.GetStr(), s.Len());
    auto join = [&expected](const char* text, size_t len)
    {
        // A String can already be longer than STRING_MAXLEN, for example 65535 characters after
        // Expand. Without this test the subtraction would wrap and the model would append
        // everything.
        if (expected.size() < STRING_MAXLEN)
            expected.append(text, std::min<size_t>(len, STRING_MAXLEN - expected.size()));
    };
    // Runs one to eight appends, as the remainder 0 still gives one pass.
    for (int steps = in.Byte() % 8; steps >= 0; --steps)
    {
        switch (in.Byte() % 3)
        {
        case 0:
        {
            const std::string chunk = in.Chunk();
            s += chunk.c_str();
            // The chunk may hold a NUL, where the append of a C string ends, so the model must
            // measure it with strlen and not with size().
            join(chunk.c_str(), std::strlen(chunk.c_str()));
            break;
        }
        case 1:
        {
            const char c = static_cast<char>(in.Byte());
            s += c;
            // Appending a NUL character leaves a String as it is.
            if (c != 0)
                join(&c, 1);
            break;
        }
        default:
        {
            // other can be s itself, so its text is saved before the append changes it.
            const std::string otherText(other.GetStr(), other.Len());
            s += other;
            // An empty String takes the other text whole, without the cut at STRING_MAXLEN, so the
            // model must not go through join here.
            if (expected.empty())
                expected = otherText;
            else
                join(otherText.data(), otherText.size());
            break;
        }
        }
        CheckValue(s, expected);
    }
    for (int i = 0; i < 3; ++i)
    {
        if (&values[i] != &s)
            CheckValue(values[i], texts[i]);
    }
}

// Gives the numbers 0 to 11. The conversion tests cast 11 as well and expect no conversion from
// it.
CharSet SomeCharSet(Input& in)
{
    return static_cast<CharSet>(in.Byte() % 12);
}
} // namespace

// The values live on from step to step, so later operations meet buffers that earlier ones left
// shared, full or with spare room. An input thus acts as a small program of edits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    String values[3];
    WString wide[2];
    while (!in.Empty())
    {
        const uint8_t op = in.Byte();
        // The operation byte is split like a number with mixed digits: target + 3 * other + 9 *
        // kind. 46 gives target 1, other 0 and kind 5, an Insert. Target and other may be the same
        // value.
        String& s = values[op % 3];
        const String& other = values[(op / 3) % 3];
        const unsigned kind = (op / 9) % 25;
        // A copy taken before the edit must keep its text whatever the edit does. The appends
        // of kind 24 go without one, so that a String may grow inside its own buffer.
        String before;
        if (kind != 24)
            before = s;
        const std::string beforeText(before.GetStr(), before.Len());
        switch (kind)
        {
        case 0:
            s = String(in.Chunk().c_str());
            break;
        case 1:
        {
            const std::string chunk = in.Chunk();
            // A chunk has at most 255 bytes, so the cast loses nothing.
            s = String(chunk.data(), static_cast<USHORT>(chunk.size()));
            break;
        }
        case 2:
            s += other;
            break;
        case 3:
            s += in.Chunk().c_str();
            break;
        case 4:
            s += static_cast<char>(in.Byte());
            break;
        case 5:
            s.Insert(other, in.Word(), in.Word(), in.Word());
            break;
        case 6:
            s.Insert(static_cast<char>(in.Byte()), in.Word());
            break;
        case 7:
            s.Erase(in.Word(), in.Word());
            break;
        case 8:
            s.Replace(other, in.Word());
            break;
        case 9:
            s.Fill(in.Word(), static_cast<char>(in.Byte()));
            break;
        case 10:
            s.Expand(in.Word(), static_cast<char>(in.Byte()));
            break;
        case 11:
            s.EraseAllChars(static_cast<char>(in.Byte())).EraseLeadingChars(' ').EraseTrailingChars('x');
            break;
        case 12:
            s.SearchAndReplace(other.Copy(in.Word(), in.Byte()), String(in.Chunk().c_str()), in.Word());
            break;
        case 13:
            s.ConvertLineEnd(static_cast<LineEnd>(in.Byte() % 4));
            break;
        case 14:
        {
            const CharSet from = SomeCharSet(in);
            s.Convert(from, SomeCharSet(in));
            break;
        }
        case 15:
        {
            USHORT index = in.Word();
            const String token = s.GetToken(in.Byte(), static_cast<char>(in.Byte()), index);
            Check(token.Len() <= s.Len());
            break;
        }
        case 16:
            Check(s.Search(other, in.Word()) == STRING_NOTFOUND || s.Len() >= other.Len());
            Check(s.Match(other) == STRING_NOTFOUND || s.Match(other) < s.Len());
            // Both comparisons answer 0 for equal, 1 for greater and 2 for less.
            Check(s.Compare(other, in.Word()) <= 2 && s.ICompare(other, in.Word()) <= 2);
            break;
        case 17:
            // The sum itself does not matter; the parsers just have to get through any text.
            static_cast<void>(static_cast<LONG>(s) + static_cast<ULONG>(s) + static_cast<SHORT>(s));
            s.ToUpper().Reverse();
            break;
        case 18:
            s = s.Cut(in.Word(), in.Word()) + s;
            break;
        case 19:
            // The source points into the string's own buffer, at the terminator at the furthest,
            // so Insert must cope with moving the text it reads from. The assignment of kind 20
            // does the same.
            s.Insert(s.GetStr() + std::min<USHORT>(in.Word(), s.Len()), in.Word());
            break;
        case 20:
            s = s.GetStr() + std::min<USHORT>(in.Byte(), s.Len());
            break;
        case 21:
        {
            // The two indexes may pick the same WString, which tries inserting a text into itself.
            WString& w = wide[op % 2];
            w += WString(other, in.Word(), in.Word(), SomeCharSet(in));
            w.Insert(wide[(op / 2) % 2], in.Word(), in.Word(), in.Word());
            break;
        }
        case 22:
        {
            WString& w = wide[op % 2];
            w.Fill(in.Word(), in.Byte());
            w.ConvertLineEnd(static_cast<LineEnd>(in.Byte() % 3));
            w.Erase(in.Word(), in.Word());
            break;
        }
        case 23:
        {
            WString& w = wide[op % 2];
            w.SearchAndReplace(wide[(op / 2) % 2].Copy(in.Word(), in.Byte()), WString(other, CHARSET_SYSTEM));
            w.Insert(static_cast<WChar>(in.Word()), in.Word());
            break;
        }
        case 24:
            AppendAgainstModel(in, values, s, other);
            break;
        }
        // If s was edited in place while before still shared its buffer, the change shows here.
        CheckValue(before, beforeText);
        for (const String& v : values)
            Check(v.GetStr()[v.Len()] == 0);
        // The limit is checked for WString alone, since a String may pass STRING_MAXLEN by
        // assignment or Expand.
        for (const WString& w : wide)
            Check(w.GetStr()[w.Len()] == 0 && w.Len() <= WSTRING_MAXLEN);
    }
    return 0;
}
