/*
 * Edits a text that the caller owns: EditText keeps only positions and modes, and the string comes
 * in with each call. HandleKey turns a key into a move or a change of the selection and sends each
 * change of the text through Replace, which enforces the limit and the read-only state. Clipboard
 * requests are first recognised from a key or a message, then ExchangeWithClipboard moves the
 * selection out or new text in, changing the field through its callback.
 */
#include "os2/pm/EditText.h"

#include "os2/DosMemory.h"
#include "os2/Os2Errors.h"
#include "os2/pm/WinClipboard.h"
#include "os2/pm/WinKeys.h"

#include <algorithm>
#include <cstring>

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
    // The length after the swap must not exceed the limit: 30 characters with 4 selected and a
    // limit of 32 take at most 6 new ones. An empty replacement is exempt, so a text already too
    // long can still be shortened.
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
    // Without Shift the anchor follows and the selection collapses; with Shift it stays and the
    // selection grows or shrinks.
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
            // Starting one before the cursor skips a line feed right at it, which ends this line:
            // in "ab", line feed, "cd" with the cursor at 2, nothing is found and the start is 0.
            const std::size_t nl = text.rfind('\n', cursor - 1);
            start = nl == std::string::npos ? 0 : nl + 1;
        }
        moveTo(start);
        return true;
    }
    case VK_END:
        // On the last line find gives npos, the largest value, so min picks the end of the text.
        moveTo(multiLine ? std::min(text.find('\n', cursor), text.size()) : text.size());
        return true;
    case VK_INSERT:
        insert = !insert;
        return true;
    case VK_BACKSPACE:
        // With no selection, the character before the cursor is selected so that Replace removes
        // it.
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
    // Overwriting selects the next character first; a line feed is spared, so typing at a line's
    // end does not join two lines.
    if (!insert && cursor == anchor && cursor < text.size() && text[cursor] != '\n')
        anchor = cursor + 1;
    edited = Replace(text, std::string(1, static_cast<char>(ch)));
    return true;
}

ClipAsk ClipAskOf(const Key& key)
{
    // The exact comparison keeps out other mixes, such as Ctrl+Shift+Insert.
    const USHORT mods = key.flags & (KC_SHIFT | KC_CTRL | KC_ALT);
    if (key.vk == VK_DELETE && mods == KC_SHIFT)
        return ClipAsk::Cut;
    if (key.vk == VK_INSERT && mods == KC_CTRL)
        return ClipAsk::Copy;
    if (key.vk == VK_INSERT && mods == KC_SHIFT)
        return ClipAsk::Paste;
    return ClipAsk::None;
}

ClipAsk ClipAskOfMessage(ULONG msg)
{
    if (msg == EM_CUT || msg == MLM_CUT)
        return ClipAsk::Cut;
    if (msg == EM_COPY || msg == MLM_COPY)
        return ClipAsk::Copy;
    if (msg == EM_PASTE || msg == MLM_PASTE)
        return ClipAsk::Paste;
    return ClipAsk::None;
}

namespace
{
bool PutText(HAB hab, const std::string& text)
{
    const std::string bytes = ExportedLines(text);
    void* block = nullptr;
    if (DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(bytes.size() + 1),
                          PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE) != NO_ERROR)
        return false;
    std::memcpy(block, bytes.c_str(), bytes.size() + 1);
    if (!WinOpenClipbrd(hab))
    {
        DosFreeMem(block);
        return false;
    }
    WinEmptyClipbrd(hab);
    const bool put = WinSetClipbrdData(hab, reinterpret_cast<LHANDLE>(block), CF_TEXT, CFI_POINTER) != FALSE;
    WinCloseClipbrd(hab);
    // The clipboard has the block only after a successful set; until then it is ours to free.
    if (!put)
        DosFreeMem(block);
    return put;
}

bool TakeText(HAB hab, std::string& text)
{
    if (!WinOpenClipbrd(hab))
        return false;
    const LHANDLE data = WinQueryClipbrdData(hab, CF_TEXT);
    if (data)
    {
        // The block may not end in a zero: read no further than it reaches.
        const char* p = reinterpret_cast<const char*>(data);
        ULONG cb = 0, flags = 0;
        const std::size_t size = DosQueryMem(const_cast<char*>(p), &cb, &flags) == NO_ERROR ? cb : 0;
        text.assign(p, strnlen(p, size));
    }
    WinCloseClipbrd(hab);
    text = ImportedLines(text);
    return data != 0;
}
} // namespace

bool ExchangeWithClipboard(HWND hwnd, EditText& edit, const std::string& text, ClipAsk ask, bool oneLine,
                           bool secret, const std::function<bool(const std::string&)>& replace)
{
    edit.Clamp(text);
    const HAB hab = WinQueryAnchorBlock(hwnd);
    const std::size_t lo = edit.SelMin(), hi = edit.SelMax();
    switch (ask)
    {
    case ClipAsk::Copy:
        return !secret && lo < hi && PutText(hab, text.substr(lo, hi - lo));
    case ClipAsk::Cut:
        // Cutting depends on this order: the selection is removed only after the clipboard took
        // the copy, so a failure loses no text.
        return !secret && !edit.readOnly && lo < hi && PutText(hab, text.substr(lo, hi - lo)) && replace("");
    case ClipAsk::Paste:
    {
        std::string got;
        if (edit.readOnly || !TakeText(hab, got))
            return false;
        if (oneLine)
            got = got.substr(0, got.find_first_of("\r\n"));
        return !got.empty() && replace(got);
    }
    case ClipAsk::None:
        break;
    }
    return false;
}
} // namespace os2::pm
