// The editing both entry fields share: a text with a cursor and an anchor (the selection lies
// between them), a length limit, insert or overwrite, the keys that edit and move, and the
// exchange of the selection with the clipboard. Internal to os2/pm.
#pragma once

#include "os2/pm/ControlSupport.h"

#include <functional>
#include <string>

namespace os2::pm
{
struct EditText
{
    std::size_t cursor = 0;
    std::size_t anchor = 0;
    std::size_t limit = 32;
    bool insert = true;
    bool readOnly = false;
    bool changed = false; // since EM_QUERYCHANGED last asked
    bool multiLine = false;

    std::size_t SelMin() const { return cursor < anchor ? cursor : anchor; }
    std::size_t SelMax() const { return cursor < anchor ? anchor : cursor; }
    // Keeps the positions inside a text that may have changed behind the field's back.
    void Clamp(const std::string& text);
    // Replaces the selection; false when nothing changed (read-only, or over the limit).
    bool Replace(std::string& text, const std::string& with);
    // Handles a key; `edited` tells whether the text changed. False for keys it leaves alone.
    bool HandleKey(std::string& text, const Key& key, bool& edited);
};

// Cut, copy and paste: the messages' and, by the keys, Shift+Delete, Ctrl+Insert and Shift+Insert.
enum class ClipAsk
{
    None,
    Cut,
    Copy,
    Paste
};
ClipAsk ClipAskOf(const Key& key);
// EM_CUT, EM_COPY, EM_PASTE and the multi-line field's MLM_ counterparts.
ClipAsk ClipAskOfMessage(ULONG msg);

// Carries out `ask` on the field's text through the clipboard's CF_TEXT (line breaks CR LF
// there, LF in the field; a one-line field pastes up to the first break). `replace` puts a text
// in place of the selection as the field edits, with its notification, and tells whether it
// changed. A secret field (`secret`) gives nothing to the clipboard. True when something was
// exchanged.
bool ExchangeWithClipboard(HWND hwnd, EditText& edit, const std::string& text, ClipAsk ask, bool oneLine,
                           bool secret, const std::function<bool(const std::string&)>& replace);
} // namespace os2::pm
