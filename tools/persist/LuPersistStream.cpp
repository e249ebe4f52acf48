/*
 * Stores object graphs by giving each object an index at its first write and putting only that
 * index at later ones; reading creates the objects again through the class manager and fills the
 * same tables. m_objectTable finds the index of an object and m_indexTable the object of an index,
 * so both are changed together. The bytes pass through to an underlying stream, whose position and
 * error are exchanged as it is attached or detached. No reference is taken for a table entry, so
 * whoever reads an object has to adopt it.
 */
#include "tools/persist/LuPersistStream.h"

namespace
{

// Combined values: 0x70 heads a new object with index, class id and length, 0x30 a reference to a
// known one, and 0xB0 stands for null.
constexpr BYTE kFlagNull = 0x80;
constexpr BYTE kFlagData = 0x40;
constexpr BYTE kFlagClassId = 0x20;
constexpr BYTE kFlagIndex = 0x10;
constexpr BYTE kFlagReserved = 0x0F;

// Smallest new-object form of a whole-table stream: flag, index, class id and the length word.
constexpr ULONG kMinObjectBytes = 7;

// Objects loaded inside one another take stack on every level; deeper data is malformed.
constexpr ULONG kMaxLoadDepth = 4096;

} // namespace

LuPersistStream::LuPersistStream(LuClassManager& classManager, LuStream* stream, ULONG startIndex)
    : m_classManager(classManager), m_indexTable(startIndex, 16, 16), m_startIndex(startIndex)
{
    SetStream(stream);
}

// The start is fixed here: a parent filled up to index 5 gives a child that starts at 6. The child
// keeps a plain pointer, so the parent must outlive it.
LuPersistStream::LuPersistStream(LuClassManager& classManager, LuStream* stream,
                                 const LuPersistStream& parent)
    : m_classManager(classManager), m_indexTable(GetCurMaxIndex(parent.m_indexTable) + 1, 16, 16),
      m_startIndex(GetCurMaxIndex(parent.m_indexTable) + 1), m_parent(&parent)
{
    SetStream(stream);
}

LuPersistStream::~LuPersistStream()
{
    // Detaching gives position and error back to the underlying stream, which therefore must still
    // exist here.
    SetStream(nullptr);
}

void LuPersistStream::TakeErrorOf(const LuStream& stream)
{
    // The first error wins; a later one from the underlying stream does not replace it.
    if (!GetError())
        SetError(stream.GetError());
}

void LuPersistStream::SetStream(LuStream* stream)
{
    // The outgoing stream gets this stream's error. Attaching the same stream again skips this and
    // only takes its error and position anew.
    if (stream != m_stream && m_stream)
    {
        SyncSysStream();
        m_stream->SetError(GetError());
    }
    m_stream = stream;
    if (m_stream)
    {
        TakeErrorOf(*m_stream);
        SyncLuStream(m_stream->Tell());
    }
}

ULONG LuPersistStream::GetData(char* data, ULONG size)
{
    // Without an underlying stream nothing is moved, so a stream built with nullptr can still
    // serve for its tables alone.
    if (!m_stream)
        return 0;
    ULONG n = m_stream->Read(data, size);
    TakeErrorOf(*m_stream);
    return n;
}

ULONG LuPersistStream::PutData(const char* data, ULONG size)
{
    if (!m_stream)
        return 0;
    ULONG n = m_stream->Write(data, size);
    TakeErrorOf(*m_stream);
    return n;
}

ULONG LuPersistStream::SeekPos(ULONG pos)
{
    if (!m_stream)
        return 0;
    ULONG n = m_stream->Seek(pos);
    TakeErrorOf(*m_stream);
    return n;
}

void LuPersistStream::FlushData() {}

void LuPersistStream::ResetError()
{
    // Both errors have to go: one left in the underlying stream would be taken over again by the
    // next transfer.
    LuStream::ResetError();
    if (m_stream)
        m_stream->ResetError();
}

USHORT LuPersistStream::IsA() const
{
    return ID_PERSISTSTREAM;
}

ULONG LuPersistStream::Remaining()
{
    ULONG pos = Tell();
    ULONG end = Seek(STREAM_SEEK_TO_END);
    // The position is restored, so the caller reads on where it was.
    Seek(pos);
    return end > pos ? end - pos : 0;
}

ULONG LuPersistStream::GetCurMaxIndex(const UniqueIndex& index)
{
    // Searches from the top slot down; the test runs before the decrement, so the unsigned counter
    // still reaches slot 0. With start 10 and slots 1 and 2 in use the result is 12, with none in
    // use 9.
    for (ULONG slot = index.GetSlotCount(); slot-- > 0;)
    {
        if (index.Get(index.GetStartIndex() + slot))
            return index.GetStartIndex() + slot;
    }
    return index.GetStartIndex() - 1;
}

ULONG LuPersistStream::GetIndex(LuPersistBase* object) const
{
    if (!object)
        return 0;
    auto it = m_objectTable.find(object);
    if (it != m_objectTable.end())
        return it->second;
    return m_parent ? m_parent->GetIndex(object) : 0;
}

LuPersistBase* LuPersistStream::GetObject(ULONG index) const
{
    // An index from the start upwards is looked up only here, even when its slot is empty; smaller
    // ones go to the parent. Index 0 thus ends as nullptr.
    if (index >= m_startIndex)
        return static_cast<LuPersistBase*>(m_indexTable.Get(index));
    return m_parent ? m_parent->GetObject(index) : nullptr;
}

ULONG LuPersistStream::InsertObj(LuPersistBase* object)
{
    if (!object)
        return 0;
    // An object already entered here keeps its index. The parent is not asked; WritePointer does
    // that through GetIndex first.
    auto it = m_objectTable.find(object);
    if (it != m_objectTable.end())
        return it->second;
    ULONG index = m_indexTable.Insert(object);
    if (index == UNIQUEINDEX_ENTRY_NOTFOUND)
        return 0;
    m_objectTable.emplace(object, index);
    return index;
}

ULONG LuPersistStream::RemoveObj(LuPersistBase* object)
{
    auto it = m_objectTable.find(object);
    if (it == m_objectTable.end())
        return 0;
    ULONG index = it->second;
    m_objectTable.erase(it);
    m_indexTable.Remove(index);
    return index;
}

bool LuPersistStream::EnterAt(ULONG index, LuPersistBase* object, ULONG limit)
{
    // The lower bound is tested before the subtraction, which would otherwise wrap. The limit
    // keeps a damaged index from growing the table: with start 1 and 16 bytes left, index
    // 0x7FFFFFF0 is refused.
    if (!object || index < m_startIndex || index - m_startIndex > limit || m_objectTable.count(object))
        return false;
    if (m_indexTable.Insert(index, object) == UNIQUEINDEX_ENTRY_NOTFOUND)
        return false;
    m_objectTable.emplace(object, index);
    return true;
}

void LuPersistStream::WriteCompressed(LuStream& stream, ULONG value)
{
    // The highest set bit of the first byte tells the length: 1, 2, 4 or 5 bytes for values of up
    // to 7, 14, 29 or 32 bits. 0x3FFF becomes 0x7F 0xFF; 0x12345 becomes 0x20 0x01 and the 16-bit
    // number 0x2345 in the stream's byte order.
    if (value < 0x80)
        stream << static_cast<unsigned char>(0x80 + value);
    else if (value < 0x4000)
        stream << static_cast<unsigned char>(0x40 + (value >> 8)) << static_cast<unsigned char>(value & 0xFF);
    else if (value < 0x20000000)
        stream << static_cast<unsigned char>(0x20 + (value >> 24))
               << static_cast<unsigned char>((value >> 16) & 0xFF) << static_cast<USHORT>(value & 0xFFFF);
    else
        stream << static_cast<unsigned char>(0x10) << value;
}

ULONG LuPersistStream::ReadCompressed(LuStream& stream)
{
    unsigned char first = 0;
    stream >> first;
    ULONG value = 0;
    if (first & 0x80)
        value = first & 0x7Fu;
    else if (first & 0x40)
    {
        unsigned char low = 0;
        stream >> low;
        value = ULONG(first & 0x3F) << 8 | low;
    }
    else if (first & 0x20)
    {
        unsigned char mid = 0;
        USHORT low = 0;
        stream >> mid >> low;
        value = (ULONG(first & 0x1F) << 8 | mid) << 16 | low;
    }
    else if (first & 0x10)
    {
        // The 32-bit form has no value bits in its first byte, so low bits there are an error; the
        // number is read all the same.
        if (first & 0x0F)
            stream.SetError(ERRCODE_BAD_FORMAT);
        stream >> value;
    }
    else
        stream.SetError(ERRCODE_BAD_FORMAT);
    // A number cut off by the end of the data is malformed too.
    if (stream.IsEof())
        stream.SetError(ERRCODE_BAD_FORMAT);
    return value;
}

ULONG LuPersistStream::WriteDummyLen()
{
    *this << ULONG(0);
    // The position after the placeholder, which is what WriteLen expects.
    return Tell();
}

void LuPersistStream::WriteLen(ULONG pos)
{
    ULONG end = Tell();
    // The length word lies in the four bytes before pos. With pos 7 and the end at 12 it becomes
    // 5, and writing goes on at 12.
    Seek(pos - 4);
    *this << ULONG(end - pos);
    Seek(end);
}

ULONG LuPersistStream::ReadLen(ULONG* pos)
{
    ULONG length = 0;
    *this >> length;
    if (pos)
        *pos = Tell();
    return length;
}

void LuPersistStream::WriteHeader(BYTE flags, ULONG index, USHORT classId)
{
    flags |= kFlagIndex;
    // Index 0 without data means null and shrinks to the flag byte alone: 0x30 is written as 0xB0.
    if ((flags & kFlagData) || index)
    {
        *this << static_cast<unsigned char>(flags);
        WriteCompressed(*this, index);
        if (flags & (kFlagClassId | kFlagData))
            WriteCompressed(*this, classId);
    }
    else
        *this << static_cast<unsigned char>(flags | kFlagNull);
}

bool LuPersistStream::ReadHeader(BYTE& flags, ULONG& index, USHORT& classId)
{
    unsigned char f = 0;
    index = 0;
    classId = 0;
    *this >> f;
    flags = f;
    if (IsEof())
        return false;
    if (f & kFlagNull)
        return true;
    // With a low nibble of 0 the other flags decide: 0x60 is followed by an index although 0x10 is
    // clear, 0x40 alone is not.
    bool hasIndex = (f & kFlagReserved) ? (f & kFlagIndex) != 0 : ((f & kFlagClassId) || !(f & kFlagData));
    if (hasIndex)
        index = ReadCompressed(*this);
    if (f & (kFlagClassId | kFlagData))
    {
        ULONG id = ReadCompressed(*this);
        // Tested before the cast, which would turn 0x10000 into class id 0.
        if (id > 0xFFFF)
            SetError(ERRCODE_BAD_FORMAT);
        classId = static_cast<USHORT>(id);
    }
    return !IsEof();
}

void LuPersistStream::WriteObj(BYTE flags, LuPersistBase* object)
{
    ULONG pos = 0;
    if (flags & kFlagClassId)
        pos = WriteDummyLen();
    object->Save(*this);
    if (flags & kFlagClassId)
        WriteLen(pos);
}

void LuPersistStream::WritePointer(LuPersistBase* object)
{
    if (!object)
    {
        WriteHeader(0x30, 0, 0);
        return;
    }
    if (ULONG index = GetIndex(object))
    {
        WriteHeader(0x30, index, object->GetClassId());
        return;
    }
    // Entered before its data is saved, so that a cycle leading back to the object writes a
    // reference instead of recursing without end.
    ULONG index = InsertObj(object);
    if (!index)
    {
        SetError(ERRCODE_OUT_OF_MEMORY);
        return;
    }
    WriteHeader(0x60, index, object->GetClassId());
    WriteObj(0x60, object);
}

ULONG LuPersistStream::ReadObj(LuPersistBase*& object, BOOL registerObject)
{
    BYTE flags;
    return ReadObject(object, registerObject, flags);
}

ULONG LuPersistStream::ReadObject(LuPersistBase*& object, BOOL registerObject, BYTE& flags)
{
    // The object stays null when the header, the class or the creation fails. An error inside Load
    // still hands it out, and the caller has to adopt it.
    object = nullptr;
    ULONG index;
    USHORT classId;
    bool complete = ReadHeader(flags, index, classId);
    if ((flags & kFlagReserved) || !complete)
        SetError(ERRCODE_BAD_FORMAT);
    if ((flags & kFlagNull) || GetError())
        return index;
    if (!(flags & kFlagData))
    {
        object = GetObject(index);
        return index;
    }
    LuCreateFunction create = m_classManager.Get(classId);
    if (flags & kFlagClassId)
        ReadLen(nullptr);
    if (!create || m_loadDepth >= kMaxLoadDepth)
    {
        SetError(ERRCODE_BAD_FORMAT);
        return 0;
    }
    create(&object);
    if (!object)
    {
        SetError(ERRCODE_OUT_OF_MEMORY);
        return 0;
    }
    // A temporary reference, so that references taken and dropped during Load cannot delete the
    // object.
    object->AddRef();
    // Done before Load, so that nested data can refer back to the object. InsertObj chooses the
    // index; it equals the written one when both sides start alike, because WritePointer enters
    // objects in the same order.
    if (registerObject)
        InsertObj(object);
    ++m_loadDepth;
    object->Load(*this);
    --m_loadDepth;
    // References that Load left on the object survive: a count of 2 becomes 0x80000001, which the
    // next AddRef turns into 2.
    object->ReleaseRefKeepUnreferenced();
    return index;
}

LuStream& operator<<(LuStream& target, LuPersistStream& stream)
{
    LuStream* previous = stream.m_stream;
    stream.SetStream(&target);
    const UniqueIndex& table = stream.m_indexTable;
    stream << static_cast<unsigned char>(0) << table.Count();
    for (ULONG slot = 0; slot < table.GetSlotCount(); ++slot)
    {
        ULONG index = table.GetStartIndex() + slot;
        if (auto* object = static_cast<LuPersistBase*>(table.Get(index)))
        {
            stream.WriteHeader(0x70, index, object->GetClassId());
            stream.WriteObj(0x70, object);
        }
    }
    stream.SetStream(previous);
    return target;
}

LuStream& operator>>(LuStream& source, LuPersistStream& stream)
{
    LuStream* previous = stream.m_stream;
    stream.SetStream(&source);
    unsigned char mark = 0;
    ULONG count = 0;
    stream >> mark >> count;
    if (mark != 0 || stream.IsEof())
        stream.SetError(ERRCODE_BAD_FORMAT);
    // Indices and the count cannot exceed what the data could describe.
    ULONG limit = stream.Remaining();
    // With 16 bytes left at most two objects of 7 bytes fit, so a count of 3 is refused before
    // anything is created.
    if (count > limit / kMinObjectBytes)
        stream.SetError(ERRCODE_BAD_FORMAT);
    for (ULONG i = 0; i < count && !stream.GetError(); ++i)
    {
        LuPersistBase* object = nullptr;
        BYTE flags = 0;
        // Not registered by ReadObject, which would take the next free index instead of the one in
        // the data; EnterAt uses the latter.
        ULONG index = stream.ReadObject(object, FALSE, flags);
        // A new object whose Load failed goes on to EnterAt, so that the caller finds it in the
        // tables; the loop condition then ends the reading.
        if (stream.GetError() && !(object && (flags & kFlagData)))
            break;
        if (!(flags & kFlagData) || !stream.EnterAt(index, object, limit))
        {
            stream.SetError(ERRCODE_BAD_FORMAT);
            // A new object refused at its index still joins the tables under a free one: objects it
            // loaded may be registered there already, so deleting it could leave them dangling,
            // and like every object read it is the caller's to adopt.
            if (object && (flags & kFlagData))
                stream.InsertObj(object);
            break;
        }
    }
    stream.SetStream(previous);
    return source;
}

LuPersistStream& operator>>(LuPersistStream& stream, LuPersistBase*& object)
{
    stream.ReadPointer(object);
    return stream;
}
