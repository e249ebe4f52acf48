// 16-byte globally unique names in the layout of a GUID, held as shared, counted records with
// copy on write.
#pragma once

#include "tools/Types.h"
#include "tools/containers/Container.h"
#include "tools/text/String.h"

class LuStream;

struct GUID
{
    ULONG Data1;
    USHORT Data2;
    USHORT Data3;
    BYTE Data4[8];
};

// The shared record: the 16 bytes of the name, then the count of the names that share it.
struct LuGlobalNameData
{
    ULONG first;
    USHORT second;
    USHORT third;
    BYTE bytes[8];
    USHORT refCount;
};

class LuGlobalName
{
public:
    // Shares the process-wide record of 16 zero bytes.
    LuGlobalName();
    explicit LuGlobalName(const GUID& guid);
    LuGlobalName(ULONG first, USHORT second, USHORT third, BYTE b0, BYTE b1, BYTE b2, BYTE b3, BYTE b4,
                 BYTE b5, BYTE b6, BYTE b7);
    LuGlobalName(const LuGlobalName& other);
    ~LuGlobalName();
    LuGlobalName& operator=(const LuGlobalName& other);

    bool operator==(const LuGlobalName& other) const;
    bool operator!=(const LuGlobalName& other) const { return !(*this == other); }
    // Bytes 6 to 15 first, then the second part, then the first part.
    bool operator<(const LuGlobalName& other) const;

    // Adds to the first part; an overflow carries 1 into the second part and no further.
    LuGlobalName& operator+=(ULONG n);
    void MakeFromMemory(const void* memory);
    // Parses the 36-character hyphenated form; on failure nothing changes.
    BOOL MakeId(const String& text);

    String GetHexName() const;  // 00000000-0000-0000-0000-000000000000
    String GetctorName() const; // 0x00000000,0x0000,0x0000,0x00,...

    const LuGlobalNameData& GetData() const { return *m_data; }

    friend LuStream& operator<<(LuStream& stream, const LuGlobalName& name);
    friend LuStream& operator>>(LuStream& stream, LuGlobalName& name);

private:
    friend class LuGlobalNameList;
    explicit LuGlobalName(LuGlobalNameData* shared);

    // A count on the record for a new holder; at the count's limit the holder gets a copy.
    static LuGlobalNameData* Share(LuGlobalNameData* data);
    static void Release(LuGlobalNameData* data);
    void MakeUnique();

    LuGlobalNameData* m_data;
};

// A list of global names; each element holds one count on its record.
class LuGlobalNameList
{
public:
    LuGlobalNameList();
    ~LuGlobalNameList();
    LuGlobalNameList(const LuGlobalNameList&) = delete;
    LuGlobalNameList& operator=(const LuGlobalNameList&) = delete;

    void Append(const LuGlobalName& name);
    // The element at the index (the zero name past the end).
    LuGlobalName GetObject(ULONG index) const;
    BOOL IsEntry(const LuGlobalName& name) const;
    ULONG Count() const { return m_list.Count(); }

private:
    Container m_list;
};
