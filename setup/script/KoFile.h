// A file of a setup script: a plain file, a ZIP archive, a font or a piece of a split file, with
// the directory it goes to and the data carrier it comes from.
#pragma once

#include "setup/script/KoObject.h"
#include "tools/containers/Container.h"

class KoDataCarrier;
class KoDirectory;
class KoOs2Creator;
class KoUnixHardLink;

enum : USHORT
{
    KO_FILE_PACKED = 1,
    KO_FILE_ARCHIVE = 2,
    KO_FILE_FONT = 4,
    KO_FILE_CHECK_VERSION = 8,
    KO_FILE_DELETE_ONLY = 16,
    KO_FILE_DONT_DELETE = 32,
    KO_FILE_DONT_OVERWRITE = 64,
    KO_FILE_OVERWRITE_ONLY = 128,
    KO_FILE_WORKSTATION = 256,
    KO_FILE_UNIX_SOFTLINK = 512,
    KO_FILE_README = 1024
};

class KoFileStyles
{
public:
    bool Has(USHORT style) const { return (m_bits & style) != 0; }
    void Set(USHORT style) { m_bits = static_cast<USHORT>(m_bits | style); }
    void Clear(USHORT style) { m_bits = static_cast<USHORT>(m_bits & ~style); }
    USHORT GetBits() const { return m_bits; }

private:
    USHORT m_bits = 0;
};

class KoFile : public KoObject
{
public:
    KoFile(const String& id, KoScriptBuilder* builder, bool predefined = false);
    ~KoFile() override;
    KO_DECLARE_TYPE();

    bool SetString(const String& name, const String& value) override;
    bool SetInteger(const String& name, LONG value) override;
    bool SetId(const String& name, KoObject* value) override;
    bool CheckMandatory() override;
    bool Write(KoScriptWriter& writer) override;
    // The directory's name, "//" and the file's Name.
    String GetName() override;

    const String& GetFileName() const { return m_name; }
    const String& GetPackedName() const { return m_packedName; }
    const String& GetFontName() const { return m_fontName; }
    const Date& GetDate() const { return m_date; }
    const Time& GetTime() const { return m_time; }
    const KoFileStyles& GetStyles() const { return m_styles; }
    ULONG GetSize() const { return m_size; }
    // The engine moves the sizes of a file's parts into the joined file.
    void SetSize(ULONG size) { m_size = size; }
    KoDirectory* GetDir() const { return m_dir; }
    KoDirectory* GetNetDir() const { return m_netDir; }
    KoDataCarrier* GetCarrier() const { return m_carrier; }
    LONG GetPart() const { return m_part; }
    KoFile* GetPartOf() const { return m_partOf; }
    KoOs2Creator* GetOs2Creator() const { return m_os2Creator; }
    KoFile* GetOs2EAFile() const { return m_os2EAFile; }
    LONG GetUnixRights() const { return m_unixRights; }
    const String& GetMacCreator() const { return m_macCreator; }

    // Member names of an archive (owned Strings). A name is inserted at the list's current
    // position, which stays on the first name inserted.
    Container& GetContains() { return m_contains; }
    void AddContains(const String& name);
    // Every file whose PartOf names this one, and the hard links to this file.
    Container& GetParts() { return m_parts; }
    void AddPart(KoFile* part) { m_parts.Insert(part, m_parts.Count()); }
    Container& GetHardLinks() { return m_hardLinks; }
    void AddHardLink(KoUnixHardLink* link) { m_hardLinks.Insert(link, m_hardLinks.Count()); }

    // Modules that list the file, plus one when it is a part of another file.
    ULONG GetOwnerCount() const { return m_ownerCount; }
    void IncOwnerCount() { ++m_ownerCount; }
    void DecOwnerCount()
    {
        if (m_ownerCount != 0)
            --m_ownerCount;
    }

private:
    String m_name;
    String m_packedName;
    String m_fontName;
    Date m_date{ULONG(0)};
    Time m_time{LONG(0)};
    KoFileStyles m_styles;
    ULONG m_size = 0;
    KoDirectory* m_dir = nullptr;
    KoDirectory* m_netDir = nullptr;
    KoDataCarrier* m_carrier = nullptr;
    LONG m_part = 0;
    KoFile* m_partOf = nullptr;
    Container m_contains;
    Container m_parts;
    KoOs2Creator* m_os2Creator = nullptr;
    KoFile* m_os2EAFile = nullptr;
    LONG m_unixRights = 0;
    Container m_hardLinks;
    String m_macCreator;
    ULONG m_ownerCount = 0;
};
