#include "os2/pm/MleRows.h"

#include <algorithm>

namespace os2::pm
{
namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The end of the row that starts at `start` in the line ending at `end`: after the last blank
// that still fits, else after the last character that fits (at least one, to move on). A blank
// right after the characters that fit ends the row too: it need not show.
std::size_t RowEnd(TextMeasure& measure, const std::string& text, std::size_t start, std::size_t end,
                   LONG width)
{
    // The most characters that fit: grown by doubling (a row is measured, never the rest of a
    // long line), then halved down.
    std::size_t fits = 0, over = 1;
    while (true)
    {
        const std::size_t n = std::min(over, end - start);
        if (PieceWidth(measure, text, start, start + n) > width)
        {
            over = n;
            break;
        }
        if (n == end - start)
            return end;
        fits = n;
        over *= 2;
    }
    while (over - fits > 1)
    {
        const std::size_t mid = fits + (over - fits) / 2;
        (PieceWidth(measure, text, start, start + mid) <= width ? fits : over) = mid;
    }
    if (fits == 0)
        return start + 1;
    for (std::size_t i = start + fits + 1; i > start; --i)
        if (IsBlank(text[i - 1]))
            return i;
    return start + fits;
}
} // namespace

LONG PieceWidth(TextMeasure& measure, const std::string& text, std::size_t from, std::size_t to)
{
    // A text box measures at most 512 characters at a time.
    constexpr std::size_t kPiece = 256;
    LONG width = 0;
    to = std::min(to, text.size());
    for (std::size_t at = from; at < to; at += kPiece)
        width += measure.Width(text.substr(at, std::min(kPiece, to - at)));
    return width;
}

void MleRows::Update(HWND hwnd, const std::string& text, LONG width, bool wrap)
{
    if (text == m_text && width == m_width && wrap == m_wrap)
        return;
    m_text = text;
    m_width = width;
    m_wrap = wrap;
    m_rows.clear();
    TextMeasure measure(hwnd);
    std::size_t start = 0;
    while (true)
    {
        std::size_t lineEnd = text.find('\n', start);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::size_t rowStart = start;
        while (wrap && rowStart < lineEnd)
        {
            const std::size_t rowEnd = RowEnd(measure, text, rowStart, lineEnd, width);
            if (rowEnd >= lineEnd)
                break;
            m_rows.push_back({rowStart, rowEnd});
            rowStart = rowEnd;
        }
        m_rows.push_back({rowStart, lineEnd});
        if (lineEnd >= text.size())
            break;
        start = lineEnd + 1;
    }
}

LONG MleRows::RowOf(std::size_t pos) const
{
    const auto after = std::upper_bound(m_rows.begin(), m_rows.end(), pos,
                                        [](std::size_t p, const MleRow& r) { return p < r.start; });
    return std::max<LONG>(static_cast<LONG>(after - m_rows.begin()) - 1, 0);
}

LONG MleRows::XOf(HWND hwnd, LONG row, std::size_t pos) const
{
    if (row < 0 || row >= Count())
        return 0;
    TextMeasure measure(hwnd);
    const MleRow& r = m_rows[static_cast<std::size_t>(row)];
    return PieceWidth(measure, m_text, r.start, std::clamp(pos, r.start, r.end));
}

std::size_t MleRows::LastOf(LONG row) const
{
    if (row < 0 || row >= Count())
        return 0;
    const MleRow& r = m_rows[static_cast<std::size_t>(row)];
    // A wrapped row's end shows at the next row's start.
    const bool wrapped = row + 1 < Count() && m_rows[static_cast<std::size_t>(row) + 1].start == r.end;
    return wrapped && r.end > r.start ? r.end - 1 : r.end;
}

std::size_t MleRows::PosAt(HWND hwnd, LONG row, LONG x) const
{
    if (row < 0 || row >= Count())
        return 0;
    const MleRow& r = m_rows[static_cast<std::size_t>(row)];
    const std::size_t last = LastOf(row);
    TextMeasure measure(hwnd);
    std::size_t lo = r.start, hi = last; // the last place at or left of x lies in [lo, hi]
    while (lo < hi)
    {
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (PieceWidth(measure, m_text, r.start, mid) <= x)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo < last)
    {
        const LONG left = PieceWidth(measure, m_text, r.start, lo);
        const LONG right = PieceWidth(measure, m_text, r.start, lo + 1);
        if (x - left > right - x)
            ++lo;
    }
    return lo;
}
} // namespace os2::pm
