// The install engine's side of the ZIP kit: extraction of an archive's members into a
// directory, with progress, the names of the members it wrote, and the listing of member names
// into a File's Contains list. The kit runs one call at a time: one started while another runs
// (from its callback) is refused.
#pragma once

#include "tools/Types.h"
#include "tools/containers/Link.h"

#include <string>
#include <unordered_set>
#include <vector>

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
    // below the current directory, replacing existing files. The kit's result: 0 success, 1001
    // no such archive (also with ".zip"), 2 also when refused because another extraction or
    // listing runs.
    LONG Extract(const String& archivePath, const String& pattern);
    // As Extract, into targetDir (a path on the drives); 2 when it is not a directory.
    LONG ExtractTo(const String& archivePath, const String& pattern, const String& targetDir);

    // Whether the last extraction wrote a member of that name (as listed; compared as file
    // names are).
    bool Wrote(const String& name) const;
    // Appends the names the last extraction wrote to the file's Contains list, in the archive's
    // order, each once as ListMembers does. False when memory ran out.
    bool AddWrittenNames(KoFile* file) const;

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

    // The kit's progress callback, archive its user data: when there is an archive with a
    // progress Link and position is above 0, stores the position and calls the Link with it.
    static void OnProgress(LONG position, void* archive);

private:
    static void AddName(const char* name, void* userData);
    static void OnWritten(const char* name, void* archive);

    KoFile* m_file = nullptr;
    Link m_progress;
    LONG m_position = 0;
    // Of the last extraction: the names in order, and folded for lookups.
    std::vector<std::string> m_written;
    std::unordered_set<std::string> m_writtenFolded;
    bool m_writtenLost = false;
};
