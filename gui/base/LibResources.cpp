// lugui's own resources (the library pointers), compiled by the resource tool at build time and
// registered as the module "LUGUI" when the library is loaded.
#include "os2/Os2Extensions.h"
#include "tools/Types.h"

namespace
{
const BYTE kLibResources[] = {
#include "LibResources.inc"
};

struct Registration
{
    Registration() { ExtRegisterModule("LUGUI", kLibResources, sizeof kLibResources); }
} g_registration;
} // namespace
