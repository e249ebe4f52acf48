// Writers that replace a file whole, in any process, take turns: an open-file-description lock on
// a lock file in the directory's private store, held across read, change and replace, and let go
// by the system however its holder ends. Taking it also removes the temporaries of writers that
// died, since no living writer holds one then. The profile store and the whole-file writers of
// the extensions share it, so that two kinds of writer of one file still take turns.
#pragma once

#include "os2/Os2Types.h"

#include <string>

namespace os2
{
class WriterLock
{
public:
    WriterLock() = default;
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

    // The turn on the file at host path `path`, waiting up to `waitMs`.
    bool Take(const std::string& path, ULONG waitMs);
    // Writes `text` to a new temporary file and renames it over `path`; the descriptor of the new
    // file on success, -1 with the old file left as it was otherwise.
    int Replace(const std::string& text, const std::string& path);

private:
    std::string TempStem() const { return "prf-tmp:" + m_leaf; }
    void RemoveStaleTemporaries();

    int m_store = -1;
    int m_lock = -1;
    std::string m_leaf;
};
} // namespace os2
