// Builds binary dialog templates (the layout os2/pm/WinDialogs.h reads) for tests and seeds.
#pragma once

#include "os2/pm/WinDialogs.h"

#include <string>
#include <vector>

namespace os2::testing
{
// Collects the dialog and its children as items and turns them into one template block in Bytes.
// Dialog puts its item at the front and Add counts children on the front item, so Dialog has to
// come before Add for the count to land on the dialog. Bytes can be called repeatedly, as it
// changes nothing in the builder.
class DlgTemplateBuilder
{
public:
    struct Item
    {
        std::string className; // "#n" becomes a class number
        std::string text;
        ULONG style = 0;
        SHORT x = 0, y = 0, cx = 0, cy = 0;
        USHORT id = 0;
        USHORT children = 0;
        std::vector<BYTE> ctlData;
    };

    // The first item is the dialog; the frame class takes its FCF_ flags as control data.
    DlgTemplateBuilder& Dialog(const std::string& text, ULONG style, ULONG fcf, SHORT x, SHORT y, SHORT cx,
                               SHORT cy, USHORT id = 0)
    {
        Item d{"#1", text, style, x, y, cx, cy, id, 0, {}};
        // Lowest byte first: flags of 0x0000083B become 3B 08 00 00.
        for (int i = 0; i < 4; ++i)
            d.ctlData.push_back(static_cast<BYTE>(fcf >> (8 * i)));
        m_items.insert(m_items.begin(), d);
        return *this;
    }
    // A child of the dialog (or, with `children`, the parent of the next ones).
    DlgTemplateBuilder& Add(const Item& item)
    {
        m_items.push_back(item);
        if (!m_items.empty())
            ++m_items.front().children;
        return *this;
    }
    DlgTemplateBuilder& Focus(USHORT index)
    {
        m_focus = index;
        return *this;
    }

    std::vector<BYTE> Bytes() const
    {
        // A 14-byte header and 30 bytes for each item come first, and names, texts and control
        // data follow. With two items the first name or text starts at 74.
        std::vector<BYTE> out(14 + 30 * m_items.size());
        // Keeps only the low 16 bits of v, so the offsets and total size fit only while the
        // template stays below 65536 bytes.
        auto put16 = [&](std::size_t at, ULONG v)
        {
            out[at] = static_cast<BYTE>(v);
            out[at + 1] = static_cast<BYTE>(v >> 8);
        };
        // Returns the offset where the data begins. Growing may move the buffer, which is why the
        // fields are written by index and not through pointers.
        auto append = [&](const void* p, std::size_t n)
        {
            const std::size_t at = out.size();
            out.insert(out.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
            return at;
        };
        put16(2, 0);
        put16(4, 850);
        put16(6, 14);
        put16(8, 1);
        put16(10, m_focus);
        for (std::size_t i = 0; i < m_items.size(); ++i)
        {
            const Item& it = m_items[i];
            const std::size_t base = 14 + 30 * i;
            put16(base + 2, it.children);
            // "#3" is stored as length 0 with 3 in the place of the name's offset. stoul throws
            // when no digit follows the '#'.
            if (it.className.size() > 1 && it.className[0] == '#')
            {
                put16(base + 4, 0);
                put16(base + 6, static_cast<ULONG>(std::stoul(it.className.substr(1))));
            }
            else
            {
                put16(base + 4, static_cast<ULONG>(it.className.size()));
                put16(base + 6, static_cast<ULONG>(append(it.className.data(), it.className.size())));
            }
            // The terminator is stored too, but the length written next leaves it out.
            const std::size_t text = append(it.text.c_str(), it.text.size() + 1);
            put16(base + 8, static_cast<ULONG>(it.text.size()));
            put16(base + 10, static_cast<ULONG>(text));
            put16(base + 12, it.style & 0xFFFF);
            put16(base + 14, it.style >> 16);
            put16(base + 16, static_cast<USHORT>(it.x));
            put16(base + 18, static_cast<USHORT>(it.y));
            put16(base + 20, static_cast<USHORT>(it.cx));
            put16(base + 22, static_cast<USHORT>(it.cy));
            put16(base + 24, it.id);
            put16(base + 26, 0xFFFF);
            // 0xFFFF marks an item without control data, since an offset would point at bytes that
            // are not there.
            put16(base + 28, it.ctlData.empty()
                                 ? 0xFFFF
                                 : static_cast<ULONG>(append(it.ctlData.data(), it.ctlData.size())));
        }
        // The total is known only after the last append.
        put16(0, static_cast<ULONG>(out.size()));
        return out;
    }

private:
    std::vector<Item> m_items;
    USHORT m_focus = 0xFFFF;
};
} // namespace os2::testing
