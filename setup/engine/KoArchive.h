// The install engine's side of the ZIP kit: extraction of an archive's members below the
// current directory, with progress, and the listing of its member names into a File's
// Contains list. The kit and the current archive are process-wide: one extraction or listing
// runs at a time, and one started while another runs (from its callback) is refused.
#pragma once

#include "tools/Types.h"
#include "tools/containers/Link.h"

class KoFile;
class String;

class KoArchive
{
public:
    KoArchive() = default;
    KoArchive(const KoArchive&) = delete;
    KoArchive& operator=(const KoArchive&) = delete;

    // Extracts the members matching pattern (a path on the drives, "*.*" all of them,
    // "<dir>\*.*" those of the archive's directory dir, written without the "<dir>/" prefix)
    // below the current directory, replacing existing files; this is the current archive
    // meanwhile. The kit's result: 0 success, 1001 no such archive (also with ".zip"), 2 also
    // when refused because another extraction or listing runs.
    LONG Extract(const String& archivePath, const String& pattern);

    // Appends the member names the kit lists for pattern to the file's Contains list, each name
    // once: a name the list already holds (compared as file names are) is not added again.
    // True when the kit's result was 0.
    bool ListMembers(const String& archivePath, KoFile* file, const String& pattern);

    // Called with this archive while extracting, after each output block of a file.
    void SetProgressHdl(const Link& link) { m_progress = link; }
    const Link& GetProgressHdl() const { return m_progress; }
    // The bytes of the file being written, as last reported.
    LONG GetPosition() const { return m_position; }
    // The file receiving names while listing; none otherwise.
    KoFile* GetFile() const { return m_file; }

    // The kit's progress callback: for the current archive, when it has a progress Link and
    // position is above 0, stores the position and calls the Link with the archive.
    static void OnProgress(LONG position);

private:
    static void AddName(const char* name, void* userData);

    KoFile* m_file = nullptr;
    Link m_progress;
    LONG m_position = 0;
};
