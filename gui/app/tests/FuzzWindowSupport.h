// What the fuzz targets that build windows from arbitrary resource records share: an application
// that does nothing, the started presentation with a work window for parents, the record made
// from the input, and a drain of the messages the windows posted. Each target defines its objects
// after its own stand-in root, so that the root is in place before they start.
#pragma once

#include "gui/app/Application.h"
#include "gui/app/SysWin.h"
#include "gui/app/main/AppMain.h"
#include "gui/base/LuData.h"
#include "os2/pm/WinQueue.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzwin
{
class FuzzApp : public Application
{
public:
    void Main(int, char**) override {}
    void Exception(short) override {}
};

struct Start
{
    Start()
    {
        started = InitPresentation();
        if (started)
            parent = new WorkWindow(nullptr, WB_MOVEABLE | WB_SIZEABLE);
    }
    bool started = false;
    WorkWindow* parent = nullptr;
};

// A record of `type` and `id` from the input: its first word gives the length of the record's own
// fields, the bytes after them are nested records.
inline std::vector<BYTE> Record(USHORT id, USHORT type, const std::uint8_t* data, std::size_t size)
{
    const std::size_t body = size >= 2 ? size - 2 : 0;
    const std::uint8_t* at = data + (size >= 2 ? 2 : 0);
    std::size_t own = size >= 2 ? static_cast<std::size_t>(data[0] | (data[1] << 8)) : 0;
    if (own > body)
        own = body;
    std::vector<BYTE> r;
    auto word = [&r](std::size_t v)
    {
        r.push_back(static_cast<BYTE>(v & 0xFF));
        r.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    };
    word(id);
    word(type);
    word(8 + body);
    word(8 + own);
    r.insert(r.end(), at, at + body);
    return r;
}

// The messages the windows posted, a bounded number of them.
inline void Drain()
{
    QMSG q;
    for (int i = 0; i < 1000 && WinPeekMsg(GetLUData()->hab, &q, 0, 0, 0, PM_REMOVE); ++i)
        if (q.msg != WM_QUIT)
            WinDispatchMsg(GetLUData()->hab, &q);
}
} // namespace fuzzwin
