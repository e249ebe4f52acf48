#include "os2/pm/EditText.h"

#include "os2/pm/WinKeys.h"

#include <algorithm>

namespace os2::pm
{
void EditText::Clamp(const std::string& text)
{
    cursor = std::min(cursor, text.size());
    anchor = std::min(anchor, text.size());
}

bool EditText::Replace(std::string& text, const std::string& with)
{
    Clamp(text);
    if (readOnly)
        return false;
    const std::size_t lo = SelMin(), hi = SelMax();
    if (text.size() - (hi - lo) + with.size() > limit && !with.empty())
        return false;
    if (lo == hi && with.empty())
        return false;
    text.replace(lo, hi - lo, with);
    cursor = anchor = lo + with.size();
    changed = true;
    return true;
}

bool EditText::HandleKey(std::string& text, const Key& key, bool& edited)
{
    edited = false;
    Clamp(text);
    const bool shift = (key.flags & KC_SHIFT) != 0;
    auto moveTo = [&](std::size_t to)
    {
        cursor = to;
        if (!shift)
            anchor = to;
    };
    switch (key.vk)
    {
    case VK_LEFT:
        moveTo(cursor > 0 ? cursor - 1 : 0);
        return true;
    case VK_RIGHT:
        moveTo(std::min(cursor + 1, text.size()));
        return true;
    case VK_HOME:
    {
        std::size_t start = 0;
        if (multiLine && cursor > 0)
        {
            const std::size_t nl = text.rfind('\n', cursor - 1);
            start = nl == std::string::npos ? 0 : nl + 1;
        }
        moveTo(start);
        return true;
    }
    case VK_END:
        moveTo(multiLine ? std::min(text.find('\n', cursor), text.size()) : text.size());
        return true;
    case VK_INSERT:
        insert = !insert;
        return true;
    case VK_BACKSPACE:
        if (cursor == anchor && cursor > 0)
            anchor = cursor - 1;
        edited = Replace(text, "");
        return true;
    case VK_DELETE:
        if (cursor == anchor && cursor < text.size())
            anchor = cursor + 1;
        edited = Replace(text, "");
        return true;
    case VK_NEWLINE:
    case VK_ENTER:
        if (!multiLine)
            return false;
        edited = Replace(text, "\n");
        return true;
    default:
        break;
    }
    if (key.vk && key.vk != VK_SPACE)
        return false;
    const USHORT ch = key.ch;
    if (!(key.flags & KC_CHAR) || (key.flags & (KC_CTRL | KC_ALT)) || ch < 32 || ch > 255)
        return false;
    if (!insert && cursor == anchor && cursor < text.size() && text[cursor] != '\n')
        anchor = cursor + 1;
    edited = Replace(text, std::string(1, static_cast<char>(ch)));
    return true;
}
} // namespace os2::pm
