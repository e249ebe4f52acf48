// Reads arbitrary bytes as persistent object streams (single references, object lists, whole
// index tables) and as packed geometry; the first byte picks the reader. Nothing may crash,
// allocate without bound or leak, and every object created must be freed again.
#include "tools/containers/Rectangle.h"
#include "tools/persist/LuPersistStream.h"
#include "tools/persist/tests/PersistTestNode.h"
#include "tools/stream/LuMemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

// The tables hold no references: every object they know is adopted by a list, so that reference
// counting frees the whole graph once the other holders are gone.
void HoldTable(const LuPersistStream& stream, LuPersistBaseMemberList& hold)
{
    const UniqueIndex& table = stream.GetIndexTable();
    for (ULONG slot = 0; slot < table.GetSlotCount(); ++slot)
    {
        if (auto* p = static_cast<LuPersistBase*>(table.Get(table.GetStartIndex() + slot)))
            hold.Insert(p);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<char> bytes(data + 1, data + size);
    LuMemoryStream input(bytes.data(), ULONG(bytes.size()), StreamRead);
    input.SetNumberFormatInt(data[0] & 0x10 ? 0 : 0xFFFF);
    LuClassManager classes;
    classes.Register(TestNode::kClassId, &TestNode::Create);
    TestNode::s_live = 0;
    {
        LuPersistBaseMemberList hold;
        LuPersistStream stream(classes, nullptr);
        LuPersistBaseMemberList list;
        LuPersistBaseMemberList referenced;
        switch (data[0] & 3)
        {
        case 0:
        {
            stream.SetStream(&input);
            for (int i = 0; i < 16 && !stream.GetError(); ++i)
            {
                LuPersistBase* object = nullptr;
                stream >> object;
                if (object)
                    referenced.Insert(object);
            }
            break;
        }
        case 1:
            stream.SetStream(&input);
            stream >> list;
            break;
        case 2:
            input >> stream;
            break;
        default:
        {
            input.SetCompressMode(0xFFFF);
            Rectangle rect;
            Pair pair;
            for (int i = 0; i < 32 && !input.GetError() && !input.IsEof(); ++i)
                input >> rect >> pair;
            break;
        }
        }
        stream.SetStream(nullptr);
        HoldTable(stream, hold);
    }
    if (TestNode::s_live != 0)
        std::abort();
    return 0;
}
