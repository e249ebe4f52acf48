// Extraction of the matching members of an open archive, one by one, as the options say.
#pragma once

#include "os2/Os2Types.h"
#include "os2/zip/Unzip.h"
#include "os2/zip/ZipArchive.h"

#include <string>
#include <vector>

namespace os2::zip
{
class ZipTarget;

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
    ZipExtractor(ZipArchive& archive, const UnzipOptions& options, UnzipProgress progress,
                 std::vector<BYTE>& inputBuffer, std::vector<BYTE>& outputBuffer);

    // Extracts every member matching pattern below targetDirectory (a host path).
    LONG Run(const std::string& pattern, const std::string& targetDirectory);

private:
    LONG ExtractMember(const ZipEntry& entry, const std::string& name, bool isDirectory);
    bool WantMember(const ZipEntry& entry, const std::string& name, LONG& result);
    void Report(const std::string& name, const char* what) const;

    ZipArchive& m_archive;
    UnzipOptions m_options;
    UnzipProgress m_progress;
    std::vector<BYTE>& m_inputBuffer;
    std::vector<BYTE>& m_outputBuffer;
    ZipTarget* m_target = nullptr; // during Run
};
} // namespace os2::zip
