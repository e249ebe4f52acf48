/*
 * Builds a comparable file identity from the host device and inode of a resolved path, and passes
 * reset hooks on to the root's list.
 */
#include "os2/Os2Extensions.h"

#include "os2/Os2Errors.h"
#include "os2/Os2Root.h"
#include "os2/PathMap.h"

APIRET ExtQueryFileIdentity(PCSZ pszPathName, PEXTFILEIDENTITY pIdentity)
{
    using namespace os2;
    if (!pIdentity)
        return ERROR_INVALID_PARAMETER;
    ResolvedPath path;
    if (APIRET rc = ResolvePath(pszPathName, PathUse::Lookup, path))
        return rc;
    // Lookup can succeed for a name with no file, so existence is tested separately.
    if (!path.exists)
        return ERROR_FILE_NOT_FOUND;
    pIdentity->volume = static_cast<std::uint64_t>(path.st.dev);
    pIdentity->file = static_cast<std::uint64_t>(path.st.ino);
    return NO_ERROR;
}

void ExtRegisterMachineResetHook(void (*hook)())
{
    os2::RegisterRootResetHook(hook);
}
