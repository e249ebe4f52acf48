// The rows a multi-line field shows its text in: one per line, or with word wrap as many as a
// line needs to fit the text area. Internal to os2/pm.
#pragma once

#include "os2/pm/ControlSupport.h"

#include <string>
#include <vector>

namespace os2::pm
{
struct MleRow
{
    std::size_t start; // its first character
    std::size_t end;   // its line feed, or the next row's start where the line wraps
};

class MleRows
{
public:
    // Lays the text out anew only when it, the width or the wrap differ from the last time.
    void Update(HWND hwnd, const std::string& text, LONG width, bool wrap);
    const std::vector<MleRow>& Rows() const { return m_rows; }
    LONG Count() const { return static_cast<LONG>(m_rows.size()); }
    // The row showing position pos (a wrapped row's end shows at the next row's start).
    LONG RowOf(std::size_t pos) const;
    // Pixels from the row's start to pos within it.
    LONG XOf(HWND hwnd, LONG row, std::size_t pos) const;
    // The row's last place for the cursor: a wrapped row's is before its last character.
    std::size_t LastOf(LONG row) const;
    // The position in the row nearest to x pixels from its start.
    std::size_t PosAt(HWND hwnd, LONG row, LONG x) const;

private:
    std::string m_text;
    LONG m_width = -1;
    bool m_wrap = false;
    std::vector<MleRow> m_rows;
};

// The width of text[from, to) in a control's face, measured in pieces a text box can take.
LONG PieceWidth(TextMeasure& measure, const std::string& text, std::size_t from, std::size_t to);
} // namespace os2::pm
