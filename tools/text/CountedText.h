// The editing algorithms of String and WString, written once over the rules of a counted,
// shared text buffer with copy on write. Internal to the tools library.
#pragma once

#include "tools/text/String.h"

#include <algorithm>
#include <concepts>
#include <cstring>

namespace tools::detail
{
// The rules one text type gives its buffers. Data is a header with m_share, m_len and Text(),
// followed by the characters and their terminating 0.
template <class B>
concept CountedBuffer = requires(typename B::Data* data, const typename B::Data* constData, USHORT len,
                                 const typename B::Char* text)
{
    requires std::same_as<decltype(B::kMaxLen), const USHORT>; // longest result of a join or insert
    {
        B::Empty()
        } -> std::same_as<typename B::Data*>; // the static empty buffer
    {
        B::Alloc(len)
        } -> std::same_as<typename B::Data*>; // exact length, share word 0, terminated
    {
        B::Share(data)
        } -> std::same_as<typename B::Data*>; // a further owner, or a private copy
    B::Release(data);                         // drops one owner
    {
        B::MustCopyBeforeWrite(constData)
        } -> std::same_as<bool>;
    // Joining: whether len characters fit the buffer in place, the buffer for a join that does
    // not fit, and what a join in place leaves in the share word.
    {
        B::HasRoom(constData, len)
        } -> std::same_as<bool>;
    {
        B::AllocJoined(constData, len)
        } -> std::same_as<typename B::Data*>;
    B::JoinedInPlace(data);
    // Order of two zero-terminated texts, whole or up to a count: < 0, 0 or > 0.
    {
        B::Order(text, text)
        } -> std::same_as<int>;
    {
        B::Order(text, text, len)
        } -> std::same_as<int>;
};

template <CountedBuffer Buffer> struct CountedText
{
    using Char = typename Buffer::Char;
    using Data = typename Buffer::Data;
    static constexpr USHORT kMaxLen = Buffer::kMaxLen;

    // One owner of a buffer for the length of a scope: a text that an edit of the very buffer it
    // came from must not see change.
    class Held
    {
    public:
        explicit Held(Data* data) : m_data(Buffer::Share(data)) {}
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        ~Held() { Buffer::Release(m_data); }
        Data* Get() const { return m_data; }

    private:
        Data* m_data;
    };

    static USHORT Measure(const Char* str, USHORT limit)
    {
        if constexpr (sizeof(Char) == 1)
        {
            return static_cast<USHORT>(strnlen(str, limit));
        }
        else
        {
            USHORT n = 0;
            while (n < limit && str[n])
                ++n;
            return n;
        }
    }

    static void CopyChars(Char* dest, const Char* src, size_t count)
    {
        std::memcpy(dest, src, count * sizeof(Char));
    }

    static void Set(Data*& data, Data* newData)
    {
        Data* old = data;
        data = newData;
        Buffer::Release(old);
    }

    // Creation.

    static Data* FromText(const Char* str, USHORT len)
    {
        if (len == 0)
            return Buffer::Share(Buffer::Empty());
        Data* data = Buffer::Alloc(len);
        CopyChars(data->Text(), str, len);
        return data;
    }

    static Data* FromZeroTerminated(const Char* str)
    {
        return str ? FromText(str, Measure(str, kMaxLen)) : Buffer::Share(Buffer::Empty());
    }

    // Counted text taken as it is; STRING_LEN means up to the terminator.
    static Data* FromCounted(const Char* str, USHORT len)
    {
        if (!str)
            len = 0;
        else if (len == STRING_LEN)
            len = Measure(str, kMaxLen);
        else
            len = std::min(len, kMaxLen);
        return FromText(str, len);
    }

    // The part (index, count) of another buffer, always in a buffer of its own.
    static Data* FromPart(const Data* other, USHORT index, USHORT count)
    {
        const USHORT len = other->m_len;
        count = index >= len ? 0 : std::min<USHORT>(count, len - index);
        return FromText(other->Text() + (count ? index : 0), count);
    }

    // Assignment and joining.

    static void Assign(Data*& data, Data* other)
    {
        if (data != other)
            Set(data, Buffer::Share(other));
    }

    // A whole text, not held to the joining limit; the text may lie in this very buffer.
    static void AssignText(Data*& data, const Char* str)
    {
        const USHORT len = str ? Measure(str, 0xFFFF) : 0;
        if (len != 0 && len == data->m_len && data->m_share.load(std::memory_order_acquire) == 0)
            std::memmove(data->Text(), str, len * sizeof(Char));
        else
            Set(data, FromText(str, len));
    }

    // The total is cut at the limit by dropping the end of the appended text. The text may lie
    // in this very buffer.
    static void Append(Data*& data, const Char* str, USHORT len)
    {
        const USHORT ownLen = data->m_len;
        if (ownLen >= kMaxLen)
            return;
        len = std::min<USHORT>(len, kMaxLen - ownLen);
        const USHORT newLen = ownLen + len;
        if (Buffer::HasRoom(data, newLen))
        {
            // A text from this buffer ends before the own end, so the two ranges do not meet.
            Char* text = data->Text();
            CopyChars(text + ownLen, str, len);
            text[newLen] = 0;
            data->m_len = newLen;
            Buffer::JoinedInPlace(data);
            return;
        }
        Data* newData = Buffer::AllocJoined(data, newLen);
        CopyChars(newData->Text(), data->Text(), ownLen);
        CopyChars(newData->Text() + ownLen, str, len);
        Set(data, newData);
    }

    // An empty text takes a share of the other buffer.
    static void AppendShared(Data*& data, Data* other)
    {
        if (data->m_len == 0)
            Assign(data, other);
        else if (other->m_len != 0)
            Append(data, other->Text(), other->m_len);
    }

    static void AppendText(Data*& data, const Char* str)
    {
        if (!str || !*str)
            return;
        const USHORT len = Measure(str, kMaxLen);
        if (data->m_len == 0)
            Set(data, FromText(str, len));
        else
            Append(data, str, len);
    }

    // Writing: the same character position in a buffer of one owner.
    static Char* UniqueAt(Data*& data, Char* at)
    {
        if (!Buffer::MustCopyBeforeWrite(data))
            return at;
        const std::ptrdiff_t offset = at - data->Text();
        Set(data, FromText(data->Text(), data->m_len));
        return data->Text() + offset;
    }

    // Editing.

    // Over the limit the own text before the position stays, then what fits of the inserted
    // text, then what fits of the own rest.
    static void Insert(Data*& data, const Char* str, USHORT len, USHORT pos)
    {
        const USHORT ownLen = data->m_len;
        if (len == 0 || ownLen > kMaxLen)
            return;
        pos = std::min(pos, ownLen);
        const USHORT insertLen = std::min<USHORT>(len, kMaxLen - pos);
        const USHORT restLen = std::min<USHORT>(ownLen - pos, kMaxLen - pos - insertLen);
        Data* newData = Buffer::Alloc(pos + insertLen + restLen);
        CopyChars(newData->Text(), data->Text(), pos);
        CopyChars(newData->Text() + pos, str, insertLen);
        CopyChars(newData->Text() + pos + insertLen, data->Text() + pos, restLen);
        Set(data, newData);
    }

    static void InsertPart(Data*& data, const Data* other, USHORT index, USHORT count, USHORT pos)
    {
        if (index < other->m_len)
            Insert(data, other->Text() + index, std::min<USHORT>(count, other->m_len - index), pos);
    }

    static void InsertText(Data*& data, const Char* str, USHORT pos)
    {
        if (str)
            Insert(data, str, Measure(str, kMaxLen), pos);
    }

    // At the limit the last character makes way; an insert at the end does nothing.
    static void InsertChar(Data*& data, Char c, USHORT pos)
    {
        const USHORT ownLen = data->m_len;
        if (c == 0 || ownLen > kMaxLen)
            return;
        pos = std::min(pos, ownLen);
        if (ownLen == kMaxLen && pos == ownLen)
            return;
        const USHORT newLen = ownLen == kMaxLen ? ownLen : ownLen + 1;
        Data* newData = Buffer::Alloc(newLen);
        CopyChars(newData->Text(), data->Text(), pos);
        newData->Text()[pos] = c;
        CopyChars(newData->Text() + pos + 1, data->Text() + pos, newLen - pos - 1);
        Set(data, newData);
    }

    static void Replace(Data*& data, Data* other, USHORT index)
    {
        if (index >= data->m_len)
            return;
        const USHORT count = std::min<USHORT>(other->m_len, data->m_len - index);
        if (count == 0)
            return;
        // The other text may be this very buffer: an owner of its own keeps it as it was.
        const Held source(other);
        Char* dest = UniqueAt(data, data->Text() + index);
        std::memmove(dest, source.Get()->Text(), count * sizeof(Char));
    }

    static void Erase(Data*& data, USHORT index, USHORT count)
    {
        const USHORT len = data->m_len;
        if (index >= len || count == 0)
            return;
        count = std::min<USHORT>(count, len - index);
        if (count == len)
        {
            Set(data, Buffer::Share(Buffer::Empty()));
            return;
        }
        Data* newData = Buffer::Alloc(len - count);
        CopyChars(newData->Text(), data->Text(), index);
        CopyChars(newData->Text() + index, data->Text() + index + count, len - index - count);
        Set(data, newData);
    }

    static void Fill(Data*& data, USHORT count, Char c)
    {
        count = std::min(count, kMaxLen);
        if (data->m_len < count)
        {
            Data* newData = Buffer::Alloc(count);
            std::fill_n(newData->Text(), count, c);
            Set(data, newData);
        }
        else if (count != 0)
        {
            std::fill_n(UniqueAt(data, data->Text()), count, c);
        }
    }

    // Not held to the joining limit.
    static void Expand(Data*& data, USHORT count, Char c)
    {
        const USHORT len = data->m_len;
        if (len >= count)
            return;
        Data* newData = Buffer::Alloc(count);
        CopyChars(newData->Text(), data->Text(), len);
        std::fill_n(newData->Text() + len, count - len, c);
        Set(data, newData);
    }

    static void EraseLeading(Data*& data, Char c)
    {
        USHORT n = 0;
        while (n < data->m_len && data->Text()[n] == c)
            ++n;
        Erase(data, 0, n);
    }

    static void EraseTrailing(Data*& data, Char c)
    {
        USHORT n = data->m_len;
        while (n > 0 && data->Text()[n - 1] == c)
            --n;
        Erase(data, n, data->m_len - n);
    }

    static void EraseAll(Data*& data, Char c)
    {
        const USHORT len = data->m_len;
        const Char* chars = data->Text();
        const USHORT found = static_cast<USHORT>(std::count(chars, chars + len, c));
        if (found == 0)
            return;
        if (found == len)
        {
            Erase(data, 0, len);
            return;
        }
        Data* newData = Buffer::Alloc(len - found);
        std::remove_copy(chars, chars + len, newData->Text(), c);
        Set(data, newData);
    }

    static void Reverse(Data*& data)
    {
        Char* chars = UniqueAt(data, data->Text());
        std::reverse(chars, chars + data->m_len);
    }

    // A line end is CR, LF, or a pair of the two different ones (CR LF or LF CR).
    static void ConvertLineEnd(Data*& data, LineEnd lineEnd)
    {
        if (lineEnd != LINEEND_CR && lineEnd != LINEEND_LF && lineEnd != LINEEND_CRLF)
            return;
        const Char* chars = data->Text();
        const USHORT len = data->m_len;
        auto isEnd = [](Char c) { return c == '\r' || c == '\n'; };
        // First pass: the resulting length, and whether any line end differs from the wanted form.
        ULONG newLen = 0;
        bool differs = false;
        for (USHORT i = 0; i < len; ++i)
        {
            const Char c = chars[i];
            if (isEnd(c))
            {
                const bool pair = i + 1 < len && isEnd(chars[i + 1]) && chars[i + 1] != c;
                if (lineEnd == LINEEND_CR)
                    differs |= c == '\n' || pair;
                else if (lineEnd == LINEEND_LF)
                    differs |= c == '\r' || pair;
                else
                    differs |= !(c == '\r' && pair);
                if (pair)
                    ++i;
                newLen += lineEnd == LINEEND_CRLF ? 2 : 1;
            }
            else
            {
                ++newLen;
            }
            if (newLen >= kMaxLen)
                return;
        }
        if (!differs)
            return;
        Data* newData = Buffer::Alloc(static_cast<USHORT>(newLen));
        Char* out = newData->Text();
        for (USHORT i = 0; i < len; ++i)
        {
            const Char c = chars[i];
            if (isEnd(c))
            {
                if (i + 1 < len && isEnd(chars[i + 1]) && chars[i + 1] != c)
                    ++i;
                if (lineEnd != LINEEND_LF)
                    *out++ = '\r';
                if (lineEnd != LINEEND_CR)
                    *out++ = '\n';
            }
            else
            {
                *out++ = c;
            }
        }
        Set(data, newData);
    }

    // Finds the first occurrence of one text from an index; equal lengths overwrite it in place,
    // others erase it and insert the replacement whole.
    static USHORT SearchAndReplace(Data*& data, Data* search, Data* replacement, USHORT index)
    {
        // Own owners: either text may be this very buffer, which the edit below changes.
        const Held searchCopy(search);
        const Held replacementCopy(replacement);
        const USHORT searchLen = searchCopy.Get()->m_len;
        const USHORT replacementLen = replacementCopy.Get()->m_len;
        const USHORT pos = Search(data, searchCopy.Get()->Text(), searchLen, index);
        if (pos == STRING_NOTFOUND)
            return pos;
        if (searchLen == replacementLen)
        {
            Replace(data, replacementCopy.Get(), pos);
        }
        else
        {
            Erase(data, pos, searchLen);
            Insert(data, replacementCopy.Get()->Text(), replacementLen, pos);
        }
        return pos;
    }

    // Search and tokens.

    static const Char* FindChar(const Char* from, const Char* end, Char c)
    {
        if constexpr (sizeof(Char) == 1)
        {
            const void* p = std::memchr(from, c, static_cast<size_t>(end - from));
            return p ? static_cast<const Char*>(p) : end;
        }
        else
        {
            return std::find(from, end, c);
        }
    }

    // Position of the pattern (a zero-terminated text of at most patLen characters) from the
    // index on, where the rest of the text is at least patLen long.
    static USHORT Search(const Data* data, const Char* pat, USHORT patLen, USHORT index)
    {
        const USHORT len = data->m_len;
        if (patLen == 0 || index >= len || len - index < patLen)
            return STRING_NOTFOUND;
        const Char* chars = data->Text();
        if (patLen == 1)
        {
            const Char* p = FindChar(chars + index, chars + len, *pat);
            return p != chars + len ? static_cast<USHORT>(p - chars) : STRING_NOTFOUND;
        }
        // A NUL inside the pattern ends it, as it would end a zero-terminated text; the text must
        // then hold a NUL there too.
        const USHORT effective = Measure(pat, patLen);
        const USHORT compareLen = effective < patLen ? effective + 1 : patLen;
        const Char* last = chars + (len - patLen);
        for (const Char* p = chars + index; p <= last; ++p)
        {
            p = FindChar(p, last + 1, *pat);
            if (p > last)
                break;
            // The last compared character first: it turns most near misses away cheaply.
            if (p[compareLen - 1] == pat[compareLen - 1] &&
                std::memcmp(p, pat, (compareLen - 1) * sizeof(Char)) == 0)
                return static_cast<USHORT>(p - chars);
        }
        return STRING_NOTFOUND;
    }

    static USHORT SearchText(const Data* data, const Char* str, USHORT index)
    {
        return str ? Search(data, str, Measure(str, 0xFFFF), index) : STRING_NOTFOUND;
    }

    // Index of the first character that differs from the other text; STRING_NOTFOUND when all
    // agree.
    static USHORT Match(const Data* data, const Char* other, size_t otherLen)
    {
        const Char* own = data->Text();
        for (USHORT i = 0; i < data->m_len; ++i)
        {
            if (i >= otherLen || own[i] != other[i])
                return i;
        }
        return STRING_NOTFOUND;
    }

    static USHORT MatchText(const Data* data, const Char* str)
    {
        static constexpr Char kNoText[] = {0};
        return str ? Match(data, str, Measure(str, data->m_len)) : Match(data, kNoText, 0);
    }

    static USHORT TokenCount(const Data* data, Char sep)
    {
        if (data->m_len == 0)
            return 0;
        return static_cast<USHORT>(1 + std::count(data->Text(), data->Text() + data->m_len, sep));
    }

    // Token n from a running index: false when fewer than n separators follow it, else the
    // token's start and count. The index moves behind the separator that ends the token, or to
    // STRING_NOTFOUND when the token ends the text.
    static bool FindToken(const Data* data, USHORT token, Char sep, USHORT& index, USHORT& start,
                          USHORT& count)
    {
        if (index == STRING_NOTFOUND)
            return false;
        start = index;
        for (USHORT found = 0; found < token; ++found)
        {
            const USHORT sepPos = Search(data, &sep, 1, start);
            if (sepPos == STRING_NOTFOUND)
            {
                index = STRING_NOTFOUND;
                return false;
            }
            start = sepPos + 1;
        }
        const USHORT end = Search(data, &sep, 1, start);
        if (end == STRING_NOTFOUND)
        {
            index = STRING_NOTFOUND;
            count = STRING_LEN;
        }
        else
        {
            index = end + 1;
            count = end - start;
        }
        return true;
    }

    // Comparison: all stop at the first NUL, as zero-terminated texts do.

    // 0 equal, 1 the own text sorts after the other, 2 before; a null text is empty.
    static USHORT Compare(const Char* own, const Char* other, USHORT count)
    {
        static constexpr Char kNoText[] = {0};
        if (!other)
            other = kNoText;
        const int order = count == STRING_LEN ? Buffer::Order(own, other) : Buffer::Order(own, other, count);
        return order == 0 ? 0 : order > 0 ? 1 : 2;
    }

    static int OrderTexts(const Char* text1, const Char* text2)
    {
        static constexpr Char kNoText[] = {0};
        return Buffer::Order(text1 ? text1 : kNoText, text2 ? text2 : kNoText);
    }

    // Two handles of one buffer are equal without a look at the texts, and neither sorts first.
    static bool Equal(const Data* data1, const Data* data2)
    {
        if (data1 == data2)
            return true;
        return data1->m_len == data2->m_len && Buffer::Order(data1->Text(), data2->Text()) == 0;
    }

    static bool Less(const Data* data1, const Data* data2)
    {
        return data1 != data2 && Buffer::Order(data1->Text(), data2->Text()) < 0;
    }

    static bool Greater(const Data* data1, const Data* data2)
    {
        return data1 != data2 && Buffer::Order(data1->Text(), data2->Text()) > 0;
    }
};
} // namespace tools::detail
