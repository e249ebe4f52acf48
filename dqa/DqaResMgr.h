// The plug-in's resources: one manager for its resource module "dqa312" + language code, kept in
// the tools library's per-application slot 22, and the resource id every dialog, box, string
// and bitmap of the plug-in is built from.
#pragma once

#include "gui/base/ResMgr.h"
#include "tools/text/String.h"

class LuStream;

inline constexpr USHORT DQA_APPDATA_SLOT = 22;

// What slot 22 holds.
struct DqaResData
{
    ResMgr* m_resMgr = nullptr;
};

// The plug-in's manager, created on the first request; none when the module cannot be loaded.
ResMgr* GetDqaResMgr();
ResMgr* CreateDqaResMgr();
// Deletes the manager and clears its pointer; the record in slot 22 stays.
void DeleteDqaResMgr();

class DqaResId : public ResId
{
public:
    explicit DqaResId(USHORT id) : ResId(id, GetDqaResMgr()) {}
};

// A string of the plug-in's module (empty when it is missing).
String DqaResString(USHORT id);

// Copies the raw data of a resource of the plug-in's module into a stream: as many bytes as the
// resource's size less one (its last byte is the terminating 0 of the text it holds).
class LoadResourceIntoStream
{
public:
    LoadResourceIntoStream(const ResId& id, LuStream& stream, USHORT type = RSC_STRING);
    ULONG GetCopied() const { return m_copied; }

private:
    ULONG m_copied = 0;
};
