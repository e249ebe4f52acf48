/*
 * Holds registry keys and values as a tree linked by ParentID, and ranges of keys as flat records.
 * An item stores just its own Subkey; its path and root key are worked out on request by walking
 * up the parents, so a changed parent shows at once in the names of the items below it.
 * CheckMandatory has extra rules for items styled HEX_VALUE.
 */
#include "setup/script/KoRegistry.h"

#include "setup/script/KoModule.h"

#include <vector>

KO_IMPLEMENT_TYPE(KoRegistryItem)

KoRegistryItem::KoRegistryItem(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoRegistryItem::~KoRegistryItem() = default;

bool KoRegistryItem::SetString(const String& name, const String& value)
{
    if (IsText(name, "Subkey"))
        m_subkey = value;
    else if (IsText(name, "Name"))
        m_name = value;
    else if (IsText(name, "Value"))
        m_value = value;
    else if (IsText(name, "Styles"))
    {
        // Each call sets one flag and clears none, so several Styles values add up.
        if (IsText(value, "DONT_DELETE"))
            m_dontDelete = true;
        else if (IsText(value, "DELETE_ALL"))
            m_deleteAll = true;
        else if (IsText(value, "HEX_VALUE"))
            m_hexValue = true;
        else
        {
            ReportError(value + "is an illegal value");
            return false;
        }
    }
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoRegistryItem::SetId(const String& name, KoObject* value)
{
    if (IsText(name, "ModuleID"))
        return KoModule::Join(*this, m_module, value, &KoModule::AddRegistryItem);
    if (IsText(name, "ParentID"))
        return SetRef(m_parent, value, " is not a registry item");
    return KoObject::SetId(name, value);
}

bool KoRegistryItem::CheckMandatory()
{
    if (!RequireRef(m_parent, "ParentID"))
        return false;
    // The rules below concern hex values only; a plain item needs just its parent.
    if (!m_hexValue)
        return true;
    if (!RequireString(m_name, "Name"))
        return false;
    // Both tests below run, so one value can draw two reports: 12G45 has a wrong digit and, with 5
    // characters, is too long. 1F passes, and so does an empty value.
    bool ok = true;
    static const char kHexDigits[] = "0123456789aAbBcCdDeEfF";
    // The zero character is tested on its own, so the result does not depend on how Search treats
    // it.
    for (USHORT i = 0; i < m_value.Len(); ++i)
        if (m_value[i] == 0 || String(kHexDigits).Search(m_value[i]) == STRING_NOTFOUND)
        {
            ReportError("Value contains illegal digits, digits can be 0-9, a-f and A-F");
            ok = false;
            // One report covers the whole value, however many characters are wrong.
            break;
        }
    if (m_value.Len() > 4)
    {
        ReportError("A hex value cannot be longer than 4 digits");
        ok = false;
    }
    return ok;
}

String KoRegistryItem::GetRootKey() const
{
    const KoRegistryItem* top = this;
    // The chain must end in an item without a parent, as the walk stops nowhere else. An item with
    // no parent answers with its own root-key name.
    while (top->m_parent != nullptr)
        top = top->m_parent;
    return top->m_rootKeyName;
}

String KoRegistryItem::GetKeyPath() const
{
    std::vector<const KoRegistryItem*> chain;
    // Collected from this item upwards and then read backwards, because the path starts at the
    // top.
    for (const KoRegistryItem* item = this; item != nullptr; item = item->m_parent)
        chain.push_back(item);
    String path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        // An empty Subkey adds no separator: from the top down, an empty one, Software and Foo
        // give Software\Foo.
        if (path.Len() != 0 && (*it)->m_subkey.Len() != 0)
            path += '\\';
        path += (*it)->m_subkey;
    }
    return path;
}

String KoRegistryItem::GetName()
{
    return GetRootKey() + "//" + GetKeyPath();
}

KO_IMPLEMENT_TYPE(KoRegistryArea)

KoRegistryArea::KoRegistryArea(const String& id, KoScriptBuilder* builder, bool predefined)
    : KoObject(id, builder, predefined)
{
}

KoRegistryArea::~KoRegistryArea() = default;

bool KoRegistryArea::SetString(const String& name, const String& value)
{
    if (IsText(name, "Subkey"))
        m_subkey = value;
    else if (IsText(name, "FromKey"))
        m_fromKey = value;
    else if (IsText(name, "ToKey"))
        m_toKey = value;
    else
        return KoObject::SetString(name, value);
    return true;
}

bool KoRegistryArea::SetId(const String& name, KoObject* value)
{
    if (IsText(name, "ModuleID"))
        return KoModule::Join(*this, m_module, value, &KoModule::AddRegistryArea);
    return KoObject::SetId(name, value);
}

bool KoRegistryArea::CheckMandatory()
{
    // Unlike KoRegistryItem, an area must have a module. The chain stops at the first property
    // that fails.
    return RequireRef(m_module, "ModuleID") && RequireString(m_subkey, "Subkey") &&
           RequireString(m_fromKey, "FromKey") && RequireString(m_toKey, "ToKey");
}
