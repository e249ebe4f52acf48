// Compound storage: named streams in one file of the standard compound-file format, version 3
// (512-byte sectors, a mini stream for streams under 4096 bytes). The streams are held in
// memory; Commit writes the whole file anew and renames it over the old one in one step, so a
// reader finds the old file or the new, never part of one.
#pragma once

#include "tools/Types.h"
#include "tools/error/ErrCode.h"
#include "tools/stream/StreamMode.h"
#include "tools/text/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LuMemoryStream;
class LuStream;

struct FwStorageEntry
{
    std::string name;
    std::vector<std::uint8_t> data;
};

class FwStorage
{
public:
    // file: an OS/2 name. An existing file is read; a missing one starts an empty storage when
    // the mode can write (ERRCODE_FILE_NOT_FOUND otherwise); a file that is no compound file of
    // version 3 gives ERRCODE_BAD_FORMAT.
    FwStorage(const String& file, StreamMode mode);
    FwStorage(const FwStorage&) = delete;
    FwStorage& operator=(const FwStorage&) = delete;
    ~FwStorage();

    ErrCode GetError() const { return m_error; }
    const String& GetFileName() const { return m_file; }
    BOOL IsStream(const String& name) const;
    // The named stream of the root storage, made when missing and the mode can write; owned by
    // the storage. None on a storage in error or for a name of more than 31 characters.
    LuStream* OpenStream(const String& name);
    // Writes every stream into a new file and replaces the old one; FALSE (and the error) when
    // the storage is read-only or in error, or writing failed.
    BOOL Commit();

    // The file format on its own: the streams of the root storage from the bytes of a file
    // (FALSE on anything malformed), and the bytes of a file holding the given streams (empty
    // when they do not fit the format).
    static BOOL Parse(const std::uint8_t* data, std::size_t size, std::vector<FwStorageEntry>& streams);
    static std::vector<std::uint8_t> Compose(const std::vector<FwStorageEntry>& streams);

private:
    struct Open;

    String m_file;
    StreamMode m_mode;
    ErrCode m_error = ERRCODE_NONE;
    std::vector<FwStorageEntry> m_entries;
    std::vector<std::unique_ptr<Open>> m_open;
};
