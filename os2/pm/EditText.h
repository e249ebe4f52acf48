// The editing both entry fields share: a text with a cursor and an anchor (the selection lies
// between them), a length limit, insert or overwrite, and the keys that edit and move.
// Internal to os2/pm.
#pragma once

#include "os2/pm/ControlSupport.h"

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
} // namespace os2::pm
