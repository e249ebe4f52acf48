#include "setup/script/KoHostPath.h"

// Until DirEntry joins the tools library these work on the text: both styles use the backslash,
// "." names the current directory, and ".." levels are kept as written.
namespace
{
String WithoutTrailingDelimiter(String path)
{
    // A drive root ("C:\") keeps its backslash.
    while (path.Len() > 1 && path[static_cast<USHORT>(path.Len() - 1)] == '\\' &&
           !(path.Len() == 3 && path[1] == ':'))
        path.Erase(static_cast<USHORT>(path.Len() - 1));
    return path;
}
} // namespace

String KoHostPathJoin(const String& parent, const String& child)
{
    const String base = WithoutTrailingDelimiter(parent);
    if (base.Len() == 0 || base == ".")
        return WithoutTrailingDelimiter(child);
    if (child.Len() == 0 || child == ".")
        return base;
    if (base[static_cast<USHORT>(base.Len() - 1)] == '\\')
        return WithoutTrailingDelimiter(base + child);
    return WithoutTrailingDelimiter(base + "\\" + child);
}

String KoFatPathToHost(const String& fatPath)
{
    return WithoutTrailingDelimiter(fatPath);
}
