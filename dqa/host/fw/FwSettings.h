// The framework's settings: numbered path entries, numbered entries with a sub-id and named
// groups of keys, kept in one INI file under the stand-in's root.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

#include <memory>

class Config;

class FwSettings
{
public:
    // file: an OS/2 name; the default is the host's INI file on the boot drive.
    explicit FwSettings(const String& file = String("C:\\OS2\\FWHOST.INI"));
    FwSettings(const FwSettings&) = delete;
    FwSettings& operator=(const FwSettings&) = delete;
    ~FwSettings();

    String GetPath(USHORT entry);
    void SetPath(USHORT entry, const String& path);
    String GetEntry(USHORT entry, USHORT subId);
    void SetEntry(USHORT entry, USHORT subId, const String& value);
    // The named group, selected on the settings' Config (owned by the settings).
    Config& OpenGroup(const String& group);
    void Flush();
    const String& GetFileName() const { return m_file; }

private:
    String m_file;
    std::unique_ptr<Config> m_config;
};
