// Writing the objects back as script text belongs to the script writer, which is not part of the
// library yet: until it is, every kind answers that it wrote nothing.
#include "setup/script/KoDataCarrier.h"
#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoFolder.h"
#include "setup/script/KoInstallation.h"
#include "setup/script/KoModule.h"
#include "setup/script/KoOs2Objects.h"
#include "setup/script/KoProcedure.h"
#include "setup/script/KoProfile.h"
#include "setup/script/KoRegistry.h"
#include "setup/script/KoUnixHardLink.h"

#define KO_WRITES_NOTHING_YET(Class)                                                                         \
    bool Class::Write(KoScriptWriter&)                                                                       \
    {                                                                                                        \
        return false;                                                                                        \
    }

KO_WRITES_NOTHING_YET(KoInstallation)
KO_WRITES_NOTHING_YET(KoModule)
KO_WRITES_NOTHING_YET(KoDirectory)
KO_WRITES_NOTHING_YET(KoFile)
KO_WRITES_NOTHING_YET(KoDataCarrier)
KO_WRITES_NOTHING_YET(KoProcedure)
KO_WRITES_NOTHING_YET(KoUnixHardLink)
KO_WRITES_NOTHING_YET(KoProfile)
KO_WRITES_NOTHING_YET(KoProfileItem)
KO_WRITES_NOTHING_YET(KoFolder)
KO_WRITES_NOTHING_YET(KoFolderItem)
KO_WRITES_NOTHING_YET(KoOs2Class)
KO_WRITES_NOTHING_YET(KoOs2Creator)
KO_WRITES_NOTHING_YET(KoOs2Template)
KO_WRITES_NOTHING_YET(KoRegistryItem)
KO_WRITES_NOTHING_YET(KoRegistryArea)
