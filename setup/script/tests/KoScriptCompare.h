// Test support for the script writer: a canonical text of every object of a script (kind,
// identifier, every property, every link by identifier, lists in order), so that two models can
// be compared whole.
#pragma once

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
#include "setup/script/KoScript.h"
#include "setup/script/KoUnixHardLink.h"
#include "setup/script/tests/KoScriptTestSupport.h"

#include <functional>
#include <set>
#include <string>

namespace kotest
{
// Names an object in a description: its identifier, or the one the writer gave it.
using IdOf = std::function<std::string(const KoObject*)>;

// Turns objects into text with the naming function given to it. Links are written as names and
// never followed, so objects that point to each other, such as a module and its submodules, cannot
// lead to endless recursion. Two models compare equal only if the naming function gives matching
// objects the same name.
class Describer
{
public:
    // The function must not be empty, since calling an empty std::function throws.
    explicit Describer(IdOf idOf) : m_idOf(std::move(idOf)) {}

    // A missing link becomes "-", so the naming function is never called with null and need not
    // test for it.
    std::string Ref(const KoObject* object) const { return object != nullptr ? m_idOf(object) : "-"; }
    // Keeps the order of the list, so the same objects in another order give a different text:
    // "[A,B]" against "[B,A]". An empty list gives "[]". The entries must be KoObject pointers.
    std::string Refs(Container& list) const
    {
        std::string text = "[";
        for (ULONG i = 0; i < list.Count(); ++i)
            text += std::string(i ? "," : "") + Ref(static_cast<KoObject*>(list.GetObject(i)));
        return text + "]";
    }
    // For lists that hold String values instead of objects. Each entry is dereferenced, so none
    // may be null.
    static std::string Texts(Container& list)
    {
        std::string text = "[";
        for (ULONG i = 0; i < list.Count(); ++i)
            text += std::string(i ? "," : "") + Std(*static_cast<String*>(list.GetObject(i)));
        return text + "]";
    }

    // Tries one class after the other and returns at the first that fits. A new class, or a new
    // property of an existing one, has to be added here, or differences in it stay unnoticed by
    // the comparison.
    std::string Describe(KoObject* o) const
    {
        std::string d = Ref(o) + (o->IsPredefined() ? " predefined" : "") + " ";
        // The quotes make an empty string visible as '' and set neighbouring strings apart.
        auto s = [](const String& v) { return std::string("'") + Std(v) + "'"; };
        // Flags go through the same conversion and appear as 0 or 1.
        auto n = [](long v) { return std::to_string(v); };
        if (auto* x = As<KoInstallation>(o))
            return d + "Installation " + n(x->GetMode()) + s(x->GetSourcePath()) + n(x->IsInstallFromNet()) +
                   s(x->GetDefaultDestPath()) + n(x->GetScriptVersion()) + s(x->GetUpdateFor()) +
                   s(x->GetUpgradeFor()) + n(x->IsForceOverwrite()) + n(x->IsKeepOldVersion()) +
                   n(x->IsOldVersionRequired()) + n(x->IsWinRequiresShare()) + n(x->IsOs2ModifyPath());
        // Parent and submodules are both written, so a link that was entered on one side only
        // shows up as a difference.
        if (auto* x = As<KoModule>(o))
            return d + "Module " + Ref(x->GetParent()) + s(x->GetName()) + s(x->GetDescription()) +
                   s(x->GetOnSelect()) + s(x->GetOnDeselect()) + n(x->IsMinimal()) + n(x->IsDefault()) +
                   n(x->IsInstalled()) + Refs(x->GetFiles()) + Refs(x->GetProcedures()) +
                   Refs(x->GetSubmodules()) + Refs(x->GetProfiles()) + Refs(x->GetProfileItems()) +
                   Refs(x->GetRegistryItems()) + Refs(x->GetRegistryAreas()) + Refs(x->GetFolderItems()) +
                   Refs(x->GetOs2Classes()) + Refs(x->GetOs2Templates());
        if (auto* x = As<KoDirectory>(o))
            return d + "Directory " + Ref(x->GetParent()) + s(x->GetHostName()) + n(x->IsWorkstation()) +
                   n(x->IsOwnSystemDir()) + Refs(x->GetSubdirectories());
        // Styles are compared as raw bits and date and time as their stored numbers. The owner
        // count is included, so models that differ only in how many owners a file has are told
        // apart.
        if (auto* x = As<KoFile>(o))
            return d + "File " + s(x->GetFileName()) + s(x->GetPackedName()) + s(x->GetFontName()) +
                   n(x->GetDate().GetDate()) + n(x->GetTime().GetTime()) + n(x->GetStyles().GetBits()) +
                   n(x->GetSize()) + Ref(x->GetDir()) + Ref(x->GetNetDir()) + Ref(x->GetCarrier()) +
                   n(x->GetPart()) + Ref(x->GetPartOf()) + Texts(x->GetContains()) + Refs(x->GetParts()) +
                   Ref(x->GetOs2Creator()) + Ref(x->GetOs2EAFile()) + n(x->GetUnixRights()) +
                   Refs(x->GetHardLinks()) + s(x->GetMacCreator()) + n(x->GetOwnerCount());
        if (auto* x = As<KoDataCarrier>(o))
            return d + "DataCarrier " + s(x->GetName()) + n(x->GetDiskNo()) + s(x->GetArchive()) +
                   n(x->GetType());
        if (auto* x = As<KoProcedure>(o))
            return d + "Procedure " + s(x->GetProcName()) + s(x->GetCode()) + n(x->GetStyles());
        if (auto* x = As<KoUnixHardLink>(o))
            return d + "UnixHardLink " + Ref(x->GetFile()) + s(x->GetLinkName());
        if (auto* x = As<KoProfile>(o))
            return d + "Profile " + Ref(x->GetModule()) + s(x->GetProfileName()) + Ref(x->GetDir()) +
                   n(x->IsNetwork());
        if (auto* x = As<KoProfileItem>(o))
            return d + "ProfileItem " + Ref(x->GetModule()) + Ref(x->GetProfile()) + s(x->GetSection()) +
                   s(x->GetKey()) + s(x->GetValue()) + n(x->GetOrder()) + n(x->IsInstallInfo());
        // A folder gives only the number of its items; which items these are shows in the
        // descriptions of the items, since each names its folder.
        if (auto* x = As<KoFolder>(o))
            return d + "Folder " + s(x->GetFolderName()) + s(x->GetOs2Id()) + Ref(x->GetOs2OpenIcon()) +
                   Ref(x->GetOs2CloseIcon()) + n(x->GetItemCount());
        if (auto* x = As<KoFolderItem>(o))
            return d + "FolderItem " + Ref(x->GetModule()) + s(x->GetItemName()) + Ref(x->GetFolder()) +
                   Ref(x->GetFile()) + s(x->GetOs2Id()) + Ref(x->GetOs2Class()) + Ref(x->GetOs2Creator()) +
                   s(x->GetOs2Filters()) + Ref(x->GetOs2Reference());
        if (auto* x = As<KoOs2Class>(o))
            return d + "Os2Class " + Ref(x->GetModule()) + s(x->GetClassName()) + Ref(x->GetDll());
        if (auto* x = As<KoOs2Creator>(o))
            return d + "Os2Creator " + s(x->GetCreatorName()) + s(x->GetIcon()) + Ref(x->GetIconDir());
        if (auto* x = As<KoOs2Template>(o))
            return d + "Os2Template " + Ref(x->GetOs2Class()) + s(x->GetTemplateId()) + Ref(x->GetIcon());
        // The root key name is written beside the parent, as an item may hang below a predefined
        // root or below another item.
        if (auto* x = As<KoRegistryItem>(o))
            return d + "RegistryItem " + Ref(x->GetModule()) + Ref(x->GetParent()) + s(x->GetRootKeyName()) +
                   s(x->GetSubkey()) + s(x->GetValueName()) + s(x->GetValue()) + n(x->IsHexValue()) +
                   n(x->IsDontDelete()) + n(x->IsDeleteAll());
        if (auto* x = As<KoRegistryArea>(o))
            return d + "RegistryArea " + Ref(x->GetModule()) + s(x->GetSubkey()) + s(x->GetFromKey()) +
                   s(x->GetToKey());
        // Reached for a class that has no branch above. Only its name is compared then, none of
        // its properties.
        return d + "unknown";
    }

    // Every object of the table, and the script's own links; predefined objects only when asked.
    std::set<std::string> DescribeScript(KoScript& script, bool predefined = true) const
    {
        // A sorted set, so the order in which the hash table yields the objects has no influence
        // on the comparison.
        std::set<std::string> all;
        KoHashTableIterator it(script.GetObjects());
        for (void* o = it.First(); o != nullptr; o = it.Next())
            if (predefined || !static_cast<KoObject*>(o)->IsPredefined())
                all.insert(Describe(static_cast<KoObject*>(o)));
        // Root directories are collected in one string in the order of their list, so here the
        // order does count, unlike that of the table.
        std::string roots;
        Container& dirs = script.GetRootDirectories();
        for (ULONG i = 0; i < dirs.Count(); ++i)
        {
            KoObject* dir = static_cast<KoObject*>(dirs.GetObject(i));
            // Without predefined objects only their own entries are dropped. Where another object
            // links to one, its name still appears in that object's description.
            if (predefined || !dir->IsPredefined())
                roots += Ref(dir) + ",";
        }
        // The links of the script itself form one more entry of the set; a link that is not set
        // appears as "-".
        all.insert("script " + Ref(script.GetInstallation()) + Ref(script.GetInstallInfo()) +
                   Ref(script.GetRootModule()) + "[" + roots + "]");
        return all;
    }

private:
    // Returns null if the object is of another class, which lets the tests in Describe stand
    // directly in their if. The static_cast checks nothing by itself and relies on the IsA before
    // it. The object must not be null.
    template <class T> static T* As(KoObject* o)
    {
        return o->IsA(&T::CreateType) ? static_cast<T*>(o) : nullptr;
    }

    IdOf m_idOf;
};

// Naming function for objects that carry their own identifiers. It has the signature of IdOf and
// can be passed to Describer as it is; null never reaches it by way of Ref. It is inline because
// several source files may include this header.
inline std::string OwnId(const KoObject* object)
{
    return Std(object->GetId());
}
} // namespace kotest
