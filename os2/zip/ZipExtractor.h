// Extraction of the matching members of an open archive, one by one, as the options say.
#pragma once

#include "os2/Os2Types.h"
#include "os2/zip/Unzip.h"
#include "os2/zip/ZipArchive.h"
#include "os2/zip/ZipHostPaths.h"
#include "os2/zip/ZipStreams.h"

#include <string>

namespace os2::zip
{
class ZipTarget;
struct ZipPlace;

struct UnzipOptions
{
    bool toScreen = false;  // c
    bool junkPaths = false; // d, j
    bool freshen = false;   // f
    bool update = false;    // u (f sets it too)
    bool never = false;     // n
    bool overwrite = false; // o
    int quiet = 0;          // q, qq
    bool test = false;      // t
    bool list = false;      // v

    // Each letter anywhere in the string sets its option; other characters are ignored.
    static UnzipOptions Parse(const char* letters);
};

class ZipExtractor
{
public:
    // The buffers come allocated from the caller: input blocks, and the output window plus
    // one block.
    ZipExtractor(ZipArchive& archive, const UnzipOptions& options, const UnzipCallbacks& callbacks,
                 ZipBuffer& inputBuffer, ZipBuffer& outputBuffer);

    // Extracts every member matching pattern below the target directory. asListed: each member
    // is written under the name the listing gives it (the pattern's part before its first '*'
    // cut off; members left without a name skipped).
    LONG Run(const std::string& pattern, const ZipDirectory& target, bool asListed = false);

private:
    LONG ExtractMember(const ZipEntry& entry, const std::string& name, bool isDirectory);
    bool WantMember(const ZipEntry& entry, const ZipPlace& place, LONG& result);
    void Report(const std::string& name, const char* what) const;
    void Written(const std::string& name) const;

    ZipArchive& m_archive;
    UnzipOptions m_options;
    UnzipCallbacks m_callbacks;
    ZipBuffer& m_inputBuffer;
    ZipBuffer& m_outputBuffer;
    ZipTarget* m_target = nullptr; // during Run
};
} // namespace os2::zip
