/*
 * Checks the persistent stream against exact bytes and by reading back what it wrote: compressed
 * numbers, single references, lists, child streams and whole index tables. Damaged input must end
 * in an error with bounded tables and without lost objects. The fixture registers the test node
 * class and compares its live count with 0 after each test, so each test has to adopt and release
 * what it reads.
 */
#include "tools/persist/LuPersistStream.h"
#include "tools/persist/tests/PersistTestNode.h"
#include "tools/stream/LuMemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<BYTE> Bytes(LuMemoryStream& stream)
{
    // Takes the bytes from the start up to the current position, so the stream must still stand at
    // the end of what was written.
    ULONG size = stream.Tell();
    const BYTE* data = reinterpret_cast<const BYTE*>(stream.GetData());
    return std::vector<BYTE>(data, data + size);
}

// A read-only stream over fixed bytes.
struct Input
{
    explicit Input(std::vector<BYTE> bytes)
        : m_bytes(std::move(bytes)),
          m_stream(reinterpret_cast<char*>(m_bytes.data()), ULONG(m_bytes.size()), StreamRead)
    {
    }
    // Declared before the stream, which points into this buffer: members are initialized in the
    // order of their declaration.
    std::vector<BYTE> m_bytes;
    LuMemoryStream m_stream;
};

class LuPersistStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter is static and would otherwise carry a failed test's objects into the next
        // one.
        TestNode::s_live = 0;
        m_classes.Register(TestNode::kClassId, &TestNode::Create);
    }
    void TearDown() override { EXPECT_EQ(TestNode::s_live, 0) << "objects leaked or freed twice"; }

    LuClassManager m_classes;
};

TEST_F(LuPersistStreamTest, CompressedNumbers)
{
    // The values lie on both sides of each change of length. Only the 16-bit and 32-bit parts
    // depend on the byte order: 0x4000 ends in 00 40 or in 40 00, while the two-byte form is the
    // same in both.
    struct Case
    {
        ULONG value;
        std::vector<BYTE> little, big;
    } cases[] = {
        {0, {0x80}, {0x80}},
        {0x7F, {0xFF}, {0xFF}},
        {0x80, {0x40, 0x80}, {0x40, 0x80}},
        {0x3FFF, {0x7F, 0xFF}, {0x7F, 0xFF}},
        {0x4000, {0x20, 0x00, 0x00, 0x40}, {0x20, 0x00, 0x40, 0x00}},
        {0x1FFFFFFF, {0x3F, 0xFF, 0xFF, 0xFF}, {0x3F, 0xFF, 0xFF, 0xFF}},
        {0x20000000, {0x10, 0x00, 0x00, 0x00, 0x20}, {0x10, 0x20, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases)
    {
        for (bool bigEndian : {false, true})
        {
            LuMemoryStream stream(16, 16);
            stream.SetNumberFormatInt(bigEndian ? 0 : 0xFFFF);
            LuPersistStream::WriteCompressed(stream, c.value);
            EXPECT_EQ(Bytes(stream), bigEndian ? c.big : c.little) << std::hex << c.value;
            stream.Seek(0);
            EXPECT_EQ(LuPersistStream::ReadCompressed(stream), c.value);
            EXPECT_EQ(stream.GetError(), 0u);
        }
    }
    // 0x05 and 0x00 have none of the four length bits. 0x40 announces a second byte that never
    // comes, so its value stays 0.
    struct Bad
    {
        std::vector<BYTE> bytes;
        ULONG value;
    } bad[] = {
        {{0x05}, 0},
        {{0x00}, 0},
        {{0x1F, 1, 0, 0, 0}, 1}, // low bits in the 32-bit form: error, the number is still read
        {{0x40}, 0},             // cut off
        {{}, 0},
    };
    for (const Bad& b : bad)
    {
        Input in(b.bytes);
        EXPECT_EQ(LuPersistStream::ReadCompressed(in.m_stream), b.value);
        EXPECT_EQ(in.m_stream.GetError(), ERRCODE_BAD_FORMAT);
    }
}

TEST_F(LuPersistStreamTest, AnObjectIsWrittenOnceAndThenReferencedByIndex)
{
    LuMemoryStream memory(64, 64);
    auto* node = new TestNode(5);
    // The stream takes no reference, so the test holds one until its end.
    node->AddRef();
    {
        // The inner scope ends the writer, which hands the stream back before its bytes are
        // examined.
        LuPersistStream out(m_classes, &memory);
        out << node << node << static_cast<TestNode*>(nullptr);
        EXPECT_EQ(out.GetError(), 0u);
    }
    // Read as flags, index 1, class id 7, length 5, the value 5 in four bytes, and 0xB0 for the
    // missing child. The second write needs only three bytes.
    EXPECT_EQ(Bytes(memory), (std::vector<BYTE>{0x70, 0x81, 0x87, 5, 0, 0, 0, 5, 0, 0, 0, 0xB0, // new object
                                                0x30, 0x81, 0x87,                               // reference
                                                0xB0}));
    memory.Seek(0);
    LuPersistStream in(m_classes, &memory);
    // The third pointer starts out non-null, so that the check below proves that reading null
    // clears it.
    LuPersistBase *first = nullptr, *second = nullptr, *third = node;
    in >> first >> second >> third;
    EXPECT_EQ(in.GetError(), 0u);
    // Stops the test here on failure, since the pointer is used below.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(third, nullptr);
    EXPECT_EQ(static_cast<TestNode*>(first)->GetValue(), 5);
    // Handed out in the never-referenced state: the first holder adopts it.
    EXPECT_EQ(first->GetRefCount(), LUREF_UNREFERENCED);
    first->AddRef();
    EXPECT_EQ(first->GetRefCount(), 1u);
    // Brings the count from 1 to 0 and deletes the object that was read.
    first->ReleaseRef();
    node->ReleaseRef();
}

TEST_F(LuPersistStreamTest, ListsShareObjectsAcrossTheGraph)
{
    LuMemoryStream memory(64, 64);
    {
        auto* shared = new TestNode(3);
        auto* a = new TestNode(1);
        auto* b = new TestNode(2);
        a->SetChild(shared);
        b->SetChild(shared);
        LuPersistBaseMemberList list;
        list.Insert(a);
        list.Insert(b);
        list.Insert(nullptr);
        list.Insert(a);
        LuPersistStream out(m_classes, &memory);
        out << list;
        EXPECT_EQ(out.GetError(), 0u);
    }
    // The list held the last references, so its end has freed the whole graph.
    EXPECT_EQ(TestNode::s_live, 0);
    const std::vector<BYTE> written = Bytes(memory);
    EXPECT_EQ(written[0], 0x80);
    // The length leaves out the 0x80 byte and its own four bytes, hence the 5. Two of its bytes
    // are enough for data this short.
    EXPECT_EQ(ULONG(written[1]) | ULONG(written[2]) << 8, written.size() - 5); // length of the rest

    memory.Seek(0);
    LuPersistStream in(m_classes, &memory);
    LuPersistBaseMemberList list;
    in >> list;
    EXPECT_EQ(in.GetError(), 0u);
    ASSERT_EQ(list.Count(), 3u); // the null reference is not appended
    auto* a = static_cast<TestNode*>(list.GetObject(0));
    auto* b = static_cast<TestNode*>(list.GetObject(1));
    EXPECT_EQ(list.GetObject(2), a);
    EXPECT_EQ(a->GetValue(), 1);
    EXPECT_EQ(b->GetValue(), 2);
    ASSERT_NE(a->GetChild(), nullptr);
    EXPECT_EQ(a->GetChild(), b->GetChild());
    // The list holds the object at positions 0 and 2, one reference for each.
    EXPECT_EQ(a->GetRefCount(), 2u);
    // One reference from each of the two parents: the child was read once and then found by its
    // index.
    EXPECT_EQ(a->GetChild()->GetRefCount(), 2u);
    EXPECT_EQ(TestNode::s_live, 3);
}

TEST_F(LuPersistStreamTest, WriteObjectsOnlyKnownCountsWhatItWrites)
{
    auto* node = new TestNode(1);
    LuPersistBaseMemberList list;
    list.Insert(node);
    LuMemoryStream memory(64, 64);
    LuPersistStream out(m_classes, &memory);
    list.WriteObjects(out, TRUE);
    // The node has no index yet, so nothing is written for it: the count is 0 and the length 4
    // covers just the count word.
    EXPECT_EQ(Bytes(memory), (std::vector<BYTE>{0x80, 4, 0, 0, 0, 0, 0, 0, 0}));
    out << node;
    list.WriteObjects(out, TRUE);
    std::vector<BYTE> bytes = Bytes(memory);
    // The second list takes 12 bytes: one flag byte, four of length, four of count and three for
    // the reference. Its length is therefore 4 + 3 = 7.
    std::vector<BYTE> tail(bytes.end() - 12, bytes.end());
    EXPECT_EQ(tail, (std::vector<BYTE>{0x80, 7, 0, 0, 0, 1, 0, 0, 0, 0x30, 0x81, 0x87}));
}

TEST_F(LuPersistStreamTest, ChildStreamsContinueTheParentsIndices)
{
    // No underlying stream is needed, as only the tables are used.
    LuPersistStream parent(m_classes, nullptr);
    std::vector<TestNode*> nodes;
    for (int i = 0; i < 5; ++i)
    {
        nodes.push_back(new TestNode(i));
        nodes.back()->AddRef();
        EXPECT_EQ(parent.InsertObj(nodes.back()), ULONG(i + 1));
    }
    EXPECT_EQ(LuPersistStream::GetCurMaxIndex(parent.GetIndexTable()), 5u);
    // Created after the parent was filled, so its own indices start at 6.
    LuPersistStream child(m_classes, nullptr, parent);
    auto* extra = new TestNode(9);
    extra->AddRef();
    EXPECT_EQ(child.InsertObj(extra), 6u);
    // Index 3 lies below the child's start and is answered by the parent.
    EXPECT_EQ(child.GetObject(3), nodes[2]);
    EXPECT_EQ(child.GetObject(6), extra);
    EXPECT_EQ(child.GetIndex(nodes[4]), 5u);
    EXPECT_EQ(child.GetIndex(extra), 6u);
    // Lookups go from child to parent and not back.
    EXPECT_EQ(parent.GetIndex(extra), 0u);
    EXPECT_EQ(child.RemoveObj(extra), 6u);
    EXPECT_EQ(child.GetObject(6), nullptr);
    // A second removal finds no entry and returns 0.
    EXPECT_EQ(child.RemoveObj(extra), 0u);
    extra->ReleaseRef();
    for (TestNode* n : nodes)
        n->ReleaseRef();
}

TEST_F(LuPersistStreamTest, TheWholeIndexTableRoundTrips)
{
    LuMemoryStream memory(64, 64);
    {
        LuPersistStream source(m_classes, nullptr, 10);
        auto* a = new TestNode(1);
        auto* b = new TestNode(2);
        a->AddRef();
        b->AddRef();
        source.InsertObj(a);
        source.InsertObj(b);
        // Frees index 10, so that the table starts with an empty slot, which the writer has to
        // skip.
        source.RemoveObj(a);
        source.InsertObj(a); // a takes the free index 12 after the hint: indices need not be in order
        memory << source;
        EXPECT_EQ(memory.GetError(), 0u);
        a->ReleaseRef();
        b->ReleaseRef();
    }
    memory.Seek(0);
    // Starts at 10 like the source; with a start above 11 the written indices would be refused.
    LuPersistStream target(m_classes, nullptr, 10);
    memory >> target;
    EXPECT_EQ(target.GetError(), 0u);
    auto* b = static_cast<TestNode*>(target.GetObject(11));
    auto* a = static_cast<TestNode*>(target.GetObject(12));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetValue(), 1);
    EXPECT_EQ(b->GetValue(), 2);
    EXPECT_EQ(target.GetIndex(a), 12u);
    // The objects read still carry the never-referenced mark: AddRef makes the count 1 and
    // ReleaseRef then deletes them.
    a->AddRef();
    a->ReleaseRef();
    b->AddRef();
    b->ReleaseRef();
}

TEST_F(LuPersistStreamTest, MalformedObjectStreamsAreErrors)
{
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
        // In the first case 0x88 is class id 8, which the fixture does not register. In the last
        // one the four bytes after 0x10 give 0x10000, one more than a class id can hold.
        ErrCode error;
    } cases[] = {
        {"unregistered class", {0x70, 0x81, 0x88, 0, 0, 0, 0}, ERRCODE_BAD_FORMAT},
        {"bits in the low nibble", {0x71, 0x81, 0x87, 0, 0, 0, 0}, ERRCODE_BAD_FORMAT},
        {"cut off header", {0x70, 0x81}, ERRCODE_BAD_FORMAT},
        {"empty", {}, ERRCODE_BAD_FORMAT},
        {"class id beyond 16 bits", {0x70, 0x81, 0x10, 0, 0, 1, 0}, ERRCODE_BAD_FORMAT},
    };
    for (const Case& c : cases)
    {
        Input in(c.bytes);
        LuPersistStream stream(m_classes, &in.m_stream);
        LuPersistBase* object = nullptr;
        stream >> object;
        EXPECT_EQ(stream.GetError(), c.error) << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
    }
    // A reference to an index nobody wrote is simply none.
    Input in({0x30, 0x85, 0x87});
    LuPersistStream stream(m_classes, &in.m_stream);
    LuPersistBase* object = nullptr;
    stream >> object;
    // 0x85 asks for index 5, whose slot is empty, so the lookup gives nullptr and sets no error.
    EXPECT_EQ(stream.GetError(), 0u);
    EXPECT_EQ(object, nullptr);
}

TEST_F(LuPersistStreamTest, CountsAndIndicesAreBoundedByTheData)
{
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
        bool wholeTable;
        // In the table cases a count of 0x7FFFFFFF meets 7 bytes, room for one object. The huge
        // index is 0x7FFFFFF0 with 16 bytes left, and 0x80 in the next case is index 0, below the
        // start of 1.
        ErrCode error;
    } cases[] = {
        {"list header with other bits", {0x81, 0, 0, 0, 0, 0, 0, 0, 0}, false, ERRCODE_GENERAL},
        {"list count beyond the data",
         {0x80, 8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xB0, 0xB0, 0xB0, 0xB0},
         false,
         ERRCODE_BAD_FORMAT},
        {"list cut off", {0x80, 8, 0, 0, 0, 2, 0, 0, 0, 0xB0}, false, ERRCODE_BAD_FORMAT},
        {"table not starting with 0", {1, 0, 0, 0, 0}, true, ERRCODE_BAD_FORMAT},
        {"table count beyond the data",
         {0, 0xFF, 0xFF, 0xFF, 0x7F, 0x70, 0x81, 0x87, 0, 0, 0, 0},
         true,
         ERRCODE_BAD_FORMAT},
        {"huge index",
         {0, 1, 0, 0, 0, 0x70, 0x10, 0xF0, 0xFF, 0xFF, 0x7F, 0x87, 5, 0, 0, 0, 1, 0, 0, 0, 0xB0},
         true,
         ERRCODE_BAD_FORMAT},
        {"index below the start",
         {0, 1, 0, 0, 0, 0x70, 0x80, 0x87, 5, 0, 0, 0, 1, 0, 0, 0, 0xB0},
         true,
         ERRCODE_BAD_FORMAT},
        {"duplicate index",
         {0, 2,    0,    0,    0,    0x70, 0x81, 0x87, 5, 0, 0, 0, 1, 0,   0,
          0, 0xB0, 0x70, 0x81, 0x87, 5,    0,    0,    0, 2, 0, 0, 0, 0xB0},
         true,
         ERRCODE_BAD_FORMAT},
        // The child is registered at index 1 while its parent loads, so the parent is refused
        // there; both stay reachable through the tables.
        {"child took the index",
         {0, 1, 0,    0,    0,    0x70, 0x81, 0x87, 16, 0, 0, 0, 1, 0,
          0, 0, 0x70, 0x82, 0x87, 5,    0,    0,    0,  2, 0, 0, 0, 0xB0},
         true,
         ERRCODE_BAD_FORMAT},
        {"reference in a table", {0, 1, 0, 0, 0, 0x30, 0x81, 0x87, 0, 0, 0, 0}, true, ERRCODE_BAD_FORMAT},
    };
    for (const Case& c : cases)
    {
        Input in(c.bytes);
        LuPersistStream stream(m_classes, nullptr);
        LuPersistBaseMemberList list;
        // Tables are read with the operator of the source stream, which attaches it only for that
        // time; lists need it attached beforehand.
        if (c.wholeTable)
            in.m_stream >> stream;
        else
        {
            stream.SetStream(&in.m_stream);
            stream >> list;
        }
        EXPECT_EQ(stream.GetError(), c.error) << c.what;
        // Shows that a damaged index was refused before the table could grow to reach it.
        EXPECT_LE(stream.GetIndexTable().GetSlotCount(), 64u) << c.what;
        // The tables hold no references: whatever they took is adopted and released here, and
        // nothing else may stay alive (the fixture counts the live objects).
        LuPersistBaseMemberList hold;
        const UniqueIndex& table = stream.GetIndexTable();
        for (ULONG slot = 0; slot < table.GetSlotCount(); ++slot)
        {
            if (auto* p = static_cast<LuPersistBase*>(table.Get(table.GetStartIndex() + slot)))
                hold.Insert(p);
        }
    }
}

TEST_F(LuPersistStreamTest, SwitchingStreamsCarriesErrorsAndPositions)
{
    LuMemoryStream first(64, 64), second(64, 64);
    // Leaves the second stream at position 4, where the persistent stream has to go on after the
    // switch.
    second << ULONG(0xAABBCCDD);
    LuPersistStream stream(m_classes, &first);
    stream << ULONG(1);
    stream.SetStream(&second);
    EXPECT_EQ(stream.Tell(), 4u);
    stream << ULONG(2);
    EXPECT_EQ(second.Tell(), 8u);
    // Writing after the switch no longer touches the first stream.
    EXPECT_EQ(first.Tell(), 4u);
    EXPECT_EQ(stream.IsA(), ID_PERSISTSTREAM);

    Input in({});
    stream.SetStream(&in.m_stream);
    in.m_stream << ULONG(3); // refused: the lent block is read-only
    EXPECT_NE(in.m_stream.GetError(), 0u);
    stream.SetStream(&first);
    // The error arose in the underlying stream behind the wrapper's back and has to show in the
    // wrapper once it is switched away.
    EXPECT_NE(stream.GetError(), 0u);
    stream.ResetError();
    EXPECT_EQ(stream.GetError(), 0u);
    EXPECT_EQ(first.GetError(), 0u);
}

} // namespace

namespace
{
// Reads a child and lets it go at once, so that any depth of nesting leaves no chain behind.
class ChainLink : public LuPersistBase
{
public:
    // Must stay below 0x80, since the test builds the one-byte compressed form by adding it to
    // 0x80.
    static constexpr USHORT kClassId = 8;
    static void* Create(LuPersistBase** object)
    {
        *object = new ChainLink;
        return *object;
    }
    USHORT GetClassId() const override { return kClassId; }
    void Save(LuPersistStream&) override {}
    void Load(LuPersistStream& stream) override
    {
        // Reading the child calls this Load again one level deeper, inside the ReadObject of the
        // stream.
        LuPersistBase* child = nullptr;
        stream >> child;
        if (child)
        {
            // Adopts the child and drops it again, which deletes it before its parent has finished
            // loading.
            child->AddRef();
            child->ReleaseRef();
        }
    }
};
} // namespace

TEST_F(LuPersistStreamTest, NestingDeeperThanTheStackAllowsIsAnError)
{
    // Each level is a new object (flag, index, class id, length) whose data opens the next one.
    constexpr int kLevels = 200000;
    // Each level repeats index 1 without harm: a single reference is registered under the next
    // free index, not the one in its header.
    std::vector<BYTE> bytes;
    for (int i = 0; i < kLevels; ++i)
        bytes.insert(bytes.end(), {0x70, 0x81, 0x80 + ChainLink::kClassId, 0, 0, 0, 0});
    // A null child closes the chain, so the depth is the one thing wrong with this data.
    bytes.push_back(0xB0);
    m_classes.Register(ChainLink::kClassId, &ChainLink::Create);
    Input in(bytes);
    LuPersistStream stream(m_classes, &in.m_stream);
    LuPersistBase* top = nullptr;
    stream >> top;
    // The first 4096 objects are created one inside another; the next is refused because the load
    // depth has reached the limit.
    EXPECT_EQ(stream.GetError(), ERRCODE_BAD_FORMAT);
    // The outermost object was created before the error arose further in, so it is handed out and
    // must be released here.
    ASSERT_NE(top, nullptr);
    top->AddRef();
    top->ReleaseRef();
}
