// The font catalogue's kept table: what a program's first font listing found (the entries and
// the faces behind them, every entry's listed metrics, advances and kerning, the kerned pairs
// instances at other sizes start from), kept in one file under the stand-in's root, so that the next program
// reads it instead of running fontconfig and hinting, as PM loads its font table once at system start. The
// file is used only while everything the listing depended on is as it was (the library versions, the
// environment that steers fontconfig, the state of every configuration file and directory and font file),
// which is checked by stat before the rest is parsed.
#pragma once

#include "os2/fonts/CacheFile.h"
#include "os2/fonts/FontCatalog.h"
#include "os2/fonts/KernedPairs.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace os2::fonts
{
// A path's state as the table keeps it: missing, or which file it is, its size and its times.
struct PathState
{
    std::uint8_t exists = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtime = 0; // nanoseconds
    std::int64_t ctime = 0;
    bool operator==(const PathState&) const = default;
};

// The path's state now.
PathState StateOf(const std::string& path);

// A path the listing depended on, with its state when the listing read it.
struct WatchedPath
{
    std::string path;
    PathState state;
};

// One listed instance: an entry at the em its listing opens it at.
struct TableInstance
{
    ULONG entry = 0;
    LONG emWidth = 0;
    LONG emHeight = 0;
    USHORT codePage = 0;
    FONTMETRICS metrics{};
    std::array<LONG, 256> advances{};
    std::array<ULONG, 256> glyphs{};
    std::vector<KerningPair> kerning;
};

// The codes of a code page whose glyphs kern in a face.
struct TablePairs
{
    std::string file;
    USHORT codePage = 0;
    CodePairs pairs;
};

struct FontTable
{
    std::vector<CatalogEntry> entries;
    // The advances of each face and em follow from the instances' own.
    std::vector<TableInstance> instances;
    std::vector<TablePairs> pairs;
    // What the listing depended on: paths whose state must stay as it was when they were read.
    std::vector<WatchedPath> watched;
    // The file's content it was read from.
    CacheIdentity identity;
};

// The table's file in the current root; empty while no root is made.
std::string FontTablePath();

// The table when the file is whole and still valid for this FreeType library and the
// environment as it is now; false when missing, damaged or stale.
bool ReadFontTable(const std::string& path, FT_Library library, FontTable& table);

// Writes the file anew through a temporary file beside it, so a reader sees the old file or the
// new one whole; false when it could not (the next program lists afresh). `written`, when given,
// is the identity of what was written.
bool WriteFontTable(const std::string& path, FT_Library library, const FontTable& table,
                    CacheIdentity* written = nullptr);
} // namespace os2::fonts
