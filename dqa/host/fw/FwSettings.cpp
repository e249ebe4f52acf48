/*
 * Maps numbered settings to keys of one Config object. The selected group is state shared by these
 * methods, so each accessor selects its own group first, and a Config obtained from OpenGroup
 * stands on another group after the next accessor call.
 */
#include "dqa/host/fw/FwSettings.h"

#include "gui/app/Config.h"

FwSettings::FwSettings(const String& file) : m_file(file), m_config(std::make_unique<Config>(file)) {}

FwSettings::~FwSettings() = default;

String FwSettings::GetPath(USHORT entry)
{
    m_config->SetGroup(String("Paths"));
    return m_config->ReadKey(String(entry));
}

void FwSettings::SetPath(USHORT entry, const String& path)
{
    m_config->SetGroup(String("Paths"));
    m_config->WriteKey(String(entry), path);
}

String FwSettings::GetEntry(USHORT entry, USHORT subId)
{
    m_config->SetGroup(String("Entries"));
    // The dot keeps entry and sub-id apart in the key.
    String key(entry);
    key += '.';
    key += subId;
    return m_config->ReadKey(key);
}

void FwSettings::SetEntry(USHORT entry, USHORT subId, const String& value)
{
    m_config->SetGroup(String("Entries"));
    String key(entry);
    key += '.';
    key += subId;
    m_config->WriteKey(key, value);
}

Config& FwSettings::OpenGroup(const String& group)
{
    m_config->SetGroup(group);
    return *m_config;
}

void FwSettings::Flush()
{
    m_config->Flush();
}
