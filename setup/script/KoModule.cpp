/*
 * Keeps one node of the script's module tree and answers which modules are selected and how many
 * bytes their files take. Properties arrive through SetString and SetId, while other objects enter
 * the lists through Join, which stores the link on both sides. Select writes m_selected from the
 * module's other flags, and GetSize reads it for its types 3 and 4, so those sizes depend on an
 * earlier Select. Both go down the tree through m_submodules and use m_parent only to recognise a
 * root. RemoveMember takes an object out of the lists again.
 */
#include "setup/script/KoModule.h"

#include "setup/script/KoDirectory.h"
#include "setup/script/KoFile.h"
#include "setup/script/KoProcedure.h"

#include <vector>

namespace
{
// Passed as all three constructor arguments of each member list, so the ten lists are set up
// alike.
constexpr USHORT kListBlock = 16;
} // namespace

KO_IMPLEMENT_TYPE(KoModule)

KoModule::KoModule(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined), m_files(kListBlock, kListBlock, kListBlock),
      m_procedures(kListBlock, kListBlock, kListBlock), m_submodules(kListBlock, kListBlock, kListBlock),
      m_profiles(kListBlock, kListBlock, kListBlock), m_profileItems(kListBlock, kListBlock, kListBlock),
      m_registryItems(kListBlock, kListBlock, kListBlock),
      m_registryAreas(kListBlock, kListBlock, kListBlock), m_folderItems(kListBlock, kListBlock, kListBlock),
      m_os2Classes(kListBlock, kListBlock, kListBlock), m_os2Templates(kListBlock, kListBlock, kListBlock)
{
}

KoModule::~KoModule() = default;

// The name must match exactly, case included. For the three flags the result is that of
// ParseYesNo: anything but YES or NO is reported and leaves the flag as it was.
bool KoModule::SetString(const String& name, const String& value)
{
    if (IsText(name, "Name"))
        m_name = value;
    else if (IsText(name, "Description"))
        m_description = value;
    else if (IsText(name, "OnSelect"))
        m_onSelect = value;
    else if (IsText(name, "OnDeselect"))
        m_onDeselect = value;
    else if (IsText(name, "Minimal"))
        return ParseYesNo(m_minimal, value);
    else if (IsText(name, "Default"))
        return ParseYesNo(m_default, value);
    else if (IsText(name, "Installed"))
        return ParseYesNo(m_installed, value);
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoModule::SetId(const String& name, KoObject* value)
{
    if (IsText(name, "ParentID"))
    {
        // Only the upward link is set here; the parent's m_submodules, which Select and GetSize
        // follow, is filled by AddSubmodule. NULL makes the module a root.
        if (value != nullptr && !value->IsA(&KoModule::CreateType))
        {
            ReportError("parent is not a module");
            return false;
        }
        m_parent = static_cast<KoModule*>(value);
        return true;
    }
    if (IsText(name, "Files"))
    {
        // NULL in the list names no file.
        if (value == nullptr)
            return true;
        if (!value->IsA(&KoFile::CreateType))
        {
            ReportError(value->GetId() + " is not a file");
            return false;
        }
        KoFile* file = static_cast<KoFile*>(value);
        // The test sees only a PartOf that is already set, so a file part has to get its PartOf
        // before a module names it.
        if (file->GetPartOf() != nullptr)
        {
            ReportError(value->GetId() + " is a filepart and must not be linked to a module");
            return false;
        }
        // Each call adds one entry at the end and raises the file's owner count by one; the two
        // steps belong together.
        Append(m_files, file);
        file->IncOwnerCount();
        return true;
    }
    if (IsText(name, "Procedures"))
    {
        if (value == nullptr)
            return true;
        if (!value->IsA(&KoProcedure::CreateType))
        {
            ReportError(value->GetId() + " is not a procedure");
            return false;
        }
        Append(m_procedures, value);
        return true;
    }
    return KoObject::SetId(name, value);
}

bool KoModule::CheckMandatory()
{
    // Only the name is required. A missing ParentID is no error, since it marks a root.
    return RequireString(m_name, "Name");
}

void KoModule::Select(LONG type)
{
    const auto selectOne = [type](KoModule& module)
    {
        switch (type)
        {
        case KO_SELECT_ALL:
        case KO_SELECT_ALL_TREE:
            module.m_selected = true;
            break;
        // A root counts as chosen whatever its own flag says, here and for the minimal selection,
        // but not for the installed one.
        case KO_SELECT_DEFAULT:
            module.m_selected = module.m_default || module.m_parent == nullptr;
            break;
        case KO_SELECT_MINIMAL:
            module.m_selected = module.m_minimal || module.m_parent == nullptr;
            break;
        case KO_SELECT_INSTALLED:
            module.m_selected = module.m_installed;
            break;
        // Takes KO_SELECT_NONE, KO_SELECT_NONE_TREE and unknown values. An unknown value also
        // clears the whole subtree, because only types 0 and 1 return before the walk.
        default:
            module.m_selected = false;
            break;
        }
    };
    if (type == KO_SELECT_NONE || type == KO_SELECT_ALL)
    {
        selectOne(*this);
        return;
    }
    // Each module's selection depends on its own flags only, so the tree is walked with an
    // explicit stack: no depth of submodules runs out of stack.
    std::vector<KoModule*> pending{this};
    while (!pending.empty())
    {
        KoModule* module = pending.back();
        pending.pop_back();
        selectOne(*module);
        // Pushed from last to first so that the first submodule is popped next, giving list order.
        // With three submodules i runs 2, 1, 0; the test comes before the decrement, so the
        // unsigned index ends the loop properly at 0.
        for (ULONG i = module->m_submodules.Count(); i-- > 0;)
            pending.push_back(static_cast<KoModule*>(module->m_submodules.GetObject(i)));
    }
}

ULONG KoModule::GetSize(LONG type, bool systemOnly, bool workstationOnly)
{
    const auto ownSize = [type, systemOnly, workstationOnly](const KoModule& module) -> ULONG
    {
        bool counts = false;
        // These numbers are not the KO_SELECT values: 1 means minimal here, while
        // KO_SELECT_MINIMAL is 5. An unknown type counts nothing and gives 0.
        switch (type)
        {
        case 0:
            counts = true;
            break;
        case 1:
            counts = module.m_minimal || module.m_parent == nullptr;
            break;
        case 2:
            counts = module.m_default || module.m_parent == nullptr;
            break;
        case 3:
            counts = module.m_selected && !module.m_installed;
            break;
        case 4:
            counts = module.m_selected && module.m_installed;
            break;
        default:
            break;
        }
        ULONG size = 0;
        if (!counts)
            return size;
        for (ULONG i = 0; i < module.m_files.Count(); ++i)
        {
            KoFile* file = static_cast<KoFile*>(module.m_files.GetObject(i));
            // A file may have no directory; then its style alone decides whether a filter keeps
            // it.
            const KoDirectory* dir = file->GetDir();
            bool take = true;
            if (systemOnly)
                take = file->GetStyles().Has(KO_FILE_FONT) || (dir != nullptr && dir->IsSystemDir());
            else if (workstationOnly)
                take =
                    file->GetStyles().Has(KO_FILE_WORKSTATION) || (dir != nullptr && dir->IsWorkstationDir());
            if (take)
                size += file->GetSize();
        }
        return size;
    };
    // A sum over the whole tree, walked with an explicit stack like Select.
    ULONG size = 0;
    std::vector<const KoModule*> pending{this};
    while (!pending.empty())
    {
        const KoModule* module = pending.back();
        pending.pop_back();
        // A module that does not count adds 0, but its submodules are still visited. A file listed
        // by two counted modules is added twice.
        size += ownSize(*module);
        for (ULONG i = module->m_submodules.Count(); i-- > 0;)
            pending.push_back(static_cast<const KoModule*>(module->m_submodules.GetObject(i)));
    }
    return size;
}

// Looks at this module alone: a module that only groups submodules has no content, even if they
// have some.
bool KoModule::HasContent() const
{
    return m_files.Count() != 0 || m_folderItems.Count() != 0 || m_profiles.Count() != 0 ||
           m_profileItems.Count() != 0 || m_registryItems.Count() != 0 || m_registryAreas.Count() != 0 ||
           m_os2Classes.Count() != 0 || m_os2Templates.Count() != 0;
}

void KoModule::RemoveMember(const KoObject* object)
{
    Container* lists[] = {&m_files,         &m_procedures,    &m_submodules,  &m_profiles,   &m_profileItems,
                          &m_registryItems, &m_registryAreas, &m_folderItems, &m_os2Classes, &m_os2Templates};
    // The position is looked up afresh after each removal, because removing an entry shifts those
    // behind it. The search ends when the object is no longer found.
    for (Container* list : lists)
        for (ULONG pos = list->GetPos(object); pos != CONTAINER_ENTRY_NOTFOUND; pos = list->GetPos(object))
            list->Remove(pos);
}

// Static, with the member's own module field passed by reference, so one routine serves the
// different member classes. The add argument picks the list: with AddProfile the member lands in
// m_profiles. A refused value leaves field and lists untouched.
bool KoModule::Join(KoObject& member, KoModule*& field, KoObject* value, void (KoModule::*add)(KoObject*))
{
    if (value != nullptr && !value->IsA(&KoModule::CreateType))
    {
        member.ReportError(value->GetId() + " is not a module");
        return false;
    }
    field = static_cast<KoModule*>(value);
    if (field != nullptr)
        (field->*add)(&member);
    return true;
}
