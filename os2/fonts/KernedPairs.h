// The pairs of a code page's codes whose glyphs kern in a face, unscaled: which pairs kern at
// all depends on the face and code page only. Safe on the catalogue's threads (malloc only).
#pragma once

#include "os2/fonts/FaceThreads.h"
#include "os2/gpi/GpiDefs.h"

#include <array>
#include <utility>

namespace os2::fonts
{
using CodePairs = HostVector<std::pair<BYTE, BYTE>>;

// From the face's own kerning table where it can be read, else by asking each of the 65,536
// pairs; in code order.
CodePairs KernedPairs(FT_Face face, const std::array<FT_UInt, 256>& glyphIndex);
} // namespace os2::fonts
