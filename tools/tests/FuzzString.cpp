// Runs sequences of String and WString operations taken from the input on a few shared
// values, and checks after each step that every value is terminated, within its limits and
// unchanged by edits of the values it shares a buffer with.
#include "tools/String.h"
#include "tools/WString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
// Hands out the input front to back. Byte gives 0 once the input is used up, so an operation whose
// arguments are cut off still runs to its end with zeros.
class Input
{
public:
    Input(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    bool Empty() const { return m_nPos >= m_nSize; }
    uint8_t Byte() { return m_nPos < m_nSize ? m_pData[m_nPos++] : 0; }
    USHORT Word()
    {
        // The first byte is read in a statement of its own to fix the order: the bytes 0x12, 0x34
        // give 0x1234.
        const USHORT n = Byte();
        return static_cast<USHORT>(n << 8 | Byte());
    }
    // A chunk of the input as text, its length given by the next byte.
    std::string Chunk()
    {
        const size_t n = std::min<size_t>(Byte(), m_nSize - std::min(m_nPos, m_nSize));
        std::string s(reinterpret_cast<const char*>(m_pData + m_nPos), n);
        m_nPos += n;
        return s;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

// Compares by length, not up to the first NUL, so a NUL inside the text counts too.
void CheckValue(const String& s, const std::string& rExpected)
{
    Check(s.GetStr()[s.Len()] == 0);
    Check(std::string(s.GetStr(), s.Len()) == rExpected);
}

CharSet SomeCharSet(Input& in)
{
    // Gives 0 to 11: the eleven named sets and 11, which names none, so that an unknown set is
    // tried as well.
    return static_cast<CharSet>(in.Byte() % 12);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    Input in(pData, nSize);
    String aValues[3];
    WString aWide[2];
    while (!in.Empty())
    {
        // One byte picks the target (nOp % 3), the second text ((nOp / 3) % 3) and the operation.
        // For 100 these are aValues[1], aValues[0] and case 11; for 0 the target and the second
        // text are the same value, so edits whose source is the edited text itself occur too.
        // Bytes from 216 on wrap round to cases 0-4.
        const uint8_t nOp = in.Byte();
        String& s = aValues[nOp % 3];
        const String& other = aValues[(nOp / 3) % 3];
        // A copy taken before the edit must keep its text whatever the edit does.
        const String aBefore(s);
        // The std::string holds its own bytes, so it can show a write that reached the buffer
        // shared by s and aBefore.
        const std::string aBeforeText(aBefore.GetStr(), aBefore.Len());
        switch ((nOp / 9) % 24)
        {
        case 0:
            s = String(in.Chunk().c_str());
            break;
        case 1:
        {
            const std::string aChunk = in.Chunk();
            // A chunk has at most 255 bytes, so the cast loses nothing; unlike case 0 this keeps
            // NULs inside the text.
            s = String(aChunk.data(), static_cast<USHORT>(aChunk.size()));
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
            const CharSet eFrom = SomeCharSet(in);
            s.Convert(eFrom, SomeCharSet(in));
            break;
        }
        case 15:
        {
            USHORT nIndex = in.Word();
            const String aToken = s.GetToken(in.Byte(), static_cast<char>(in.Byte()), nIndex);
            Check(aToken.Len() <= s.Len());
            break;
        }
        case 16:
            // A pattern can only be found where it fits whole, and Match gives the index of one of
            // the own characters, so a hit stays below Len().
            Check(s.Search(other, in.Word()) == STRING_NOTFOUND || s.Len() >= other.Len());
            Check(s.Match(other) == STRING_NOTFOUND || s.Match(other) < s.Len());
            Check(s.Compare(other, in.Word()) <= 2 && s.ICompare(other, in.Word()) <= 2);
            break;
        case 17:
            static_cast<void>(static_cast<LONG>(s) + static_cast<ULONG>(s) + static_cast<SHORT>(s));
            s.ToUpper().Reverse();
            break;
        case 18:
            s = s.Cut(in.Word(), in.Word()) + s;
            break;
        case 19:
            // The inserted text lies in the buffer being edited, so it must be read before that
            // buffer is released. min keeps the pointer from going beyond the terminator.
            s.Insert(s.GetStr() + std::min<USHORT>(in.Word(), s.Len()), in.Word());
            break;
        case 20:
            s = s.GetStr() + std::min<USHORT>(in.Byte(), s.Len());
            break;
        case 21:
        {
            WString& w = aWide[nOp % 2];
            w += WString(other, in.Word(), in.Word(), SomeCharSet(in));
            w.Insert(aWide[(nOp / 2) % 2], in.Word(), in.Word(), in.Word());
            break;
        }
        case 22:
        {
            WString& w = aWide[nOp % 2];
            w.Fill(in.Word(), in.Byte());
            w.ConvertLineEnd(static_cast<LineEnd>(in.Byte() % 3));
            w.Erase(in.Word(), in.Word());
            break;
        }
        case 23:
        {
            WString& w = aWide[nOp % 2];
            w.SearchAndReplace(aWide[(nOp / 2) % 2].Copy(in.Word(), in.Byte()),
                               WString(other, CHARSET_SYSTEM));
            w.Insert(static_cast<WChar>(in.Word()), in.Word());
            break;
        }
        }
        CheckValue(aBefore, aBeforeText);
        for (const String& v : aValues)
            Check(v.GetStr()[v.Len()] == 0);
        // No operation above gives the wide values more than the limit: Expand, which is not held
        // to it, is left out for them.
        for (const WString& w : aWide)
            Check(w.GetStr()[w.Len()] == 0 && w.Len() <= WSTRING_MAXLEN);
    }
    return 0;
}
