// Member names of ZIP archives: cleaning them so that they stay below the target directory, and
// the kit's wildcard matching.
#pragma once

#include <string>
#include <string_view>

namespace os2::zip
{
// Turns an archive member name into a relative path with '/' separators: backslashes become
// separators, a drive letter and leading separators are dropped, "." and empty components
// vanish. A name with a ".." component, a NUL byte or nothing left is refused (false). A name
// that ended in a separator is a directory (isDirectory); the result never ends in one.
bool CleanMemberName(std::string_view raw, std::string& clean, bool& isDirectory);

// The kit's wildcard matching: '*' matches any run of characters (separators included), '?' any
// one character, "[...]" a set ("[!...]" or "[^...]" its complement, "a-z" a range). ASCII
// letters match without regard to case and '\' matches '/', as on the OS/2 file systems. A
// trailing "*.*" matches every name, with or without a dot. An empty pattern matches every name.
bool MatchPattern(std::string_view pattern, std::string_view name);

// The listing's cut: with a '*' in pattern, the first characters of name, as many as stand
// before the pattern's first '*', are cut off (the archive directory the caller asked for).
// False when nothing would be left.
bool CutListedPrefix(std::string_view pattern, std::string& name);
} // namespace os2::zip
