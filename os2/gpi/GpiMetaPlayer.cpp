// The stand-in's player of GOCA drawing orders: each order becomes the PS's own drawing calls,
// through the default view matrix.
#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiMetaState.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

namespace os2::gpi::meta
{
namespace
{
// Replays a document's orders one at a time: Run frames each order and hands its code to Order,
// whose handlers read operands through the shared m_data, m_size and m_at cursor. Positions,
// sizes, areas and paths stay in document units until T or ScaleX and ScaleY convert them for a
// drawing call. Document and PsInfo are held by reference, so both must outlive the Player.
class Player
{
public:
    Player(HPS hps, const Doc& doc, PsInfo& info, bool draw)
        : m_ps(hps), m_doc(doc), m_info(info), m_draw(draw)
    {
    }

    void Run()
    {
        // LCOLF_RGB makes the PS take colour values directly as 0x00RRGGBB, the form in which
        // m_line, m_area and m_char are kept.
        if (m_draw)
            GpiCreateLogColorTable(m_ps, 0, LCOLF_RGB, 0, 0, nullptr);
        const std::vector<BYTE>& run = m_doc.orders;
        std::size_t pos = 0;
        while (pos < run.size())
        {
            std::size_t header = 0, length = 0;
            // A frame that cannot be read ends the replay; the orders before it have already been
            // carried out. An area or path still open at that point is not drawn or stored.
            if (!OrderFrame(run.data(), run.size(), pos, header, length))
                break;
            ULONG code = run[pos];
            // The byte after 0xFE is part of the code, so FE followed by F0 becomes 0xFEF0, the
            // form the switch in Order tests.
            if (code == 0xFE)
                code = 0xFE00 | run[pos + 1];
            m_data = run.data() + pos + header;
            m_size = length;
            m_at = 0;
            Order(code);
            // Advances by the framed length and not by what the handler read, so operands left
            // unread or skipped cannot shift the start of the next order.
            pos += header + length;
        }
    }

private:
    // Byte and Skip keep m_at at or below m_size, so m_size - m_at cannot wrap below zero.
    bool Has(std::size_t n) const { return m_at + n <= m_size; }
    // Reading past the operands gives 0 and leaves the cursor alone, so a short order reads as if
    // padded with zeros.
    BYTE Byte() { return Has(1) ? m_data[m_at++] : 0; }
    void Skip(std::size_t n) { m_at = std::min(m_size, m_at + n); }
    // Least significant byte first: 78 56 34 12 gives 0x12345678. Image reads its name the other
    // way round.
    ULONG U32()
    {
        ULONG v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<ULONG>(Byte()) << (8 * i);
        return v;
    }
    std::size_t CoordSize() const { return m_doc.coords32 ? 4 : 2; }
    // On too few bytes it returns false with both v and the cursor untouched, which lets callers
    // preset a default.
    bool Coord(LONG& v)
    {
        if (!Has(CoordSize()))
            return false;
        if (m_doc.coords32)
            v = static_cast<LONG>(U32());
        else
        {
            // The low byte is fetched in its own statement because C++ does not fix the order in
            // which the two sides of | are evaluated. The SHORT cast carries the sign: FE FF gives
            // -2.
            const BYTE lo = Byte();
            v = static_cast<SHORT>(lo | Byte() << 8);
        }
        return true;
    }
    bool Point(POINTL& p) { return Coord(p.x) && Coord(p.y); }

    // Applies the view matrix, whose four factors are 16.16 fixed point (0x10000 is 1.0) and whose
    // offsets are whole units. With fxM11 0x8000, fxM21 0 and lM31 10, x = 100 becomes 50 + 10 =
    // 60. The products are formed in 64 bits.
    POINTL T(const POINTL& p) const
    {
        const MATRIXLF& m = m_info.view;
        const std::int64_t x =
            (static_cast<std::int64_t>(p.x) * m.fxM11 + static_cast<std::int64_t>(p.y) * m.fxM21) >> 16;
        const std::int64_t y =
            (static_cast<std::int64_t>(p.x) * m.fxM12 + static_cast<std::int64_t>(p.y) * m.fxM22) >> 16;
        // Limiting to half the 32-bit range means the sum or difference of two results still fits
        // in 32 bits.
        auto cut = [](std::int64_t v)
        { return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
        return POINTL{cut(x + m.lM31), cut(y + m.lM32)};
    }
    // For lengths, not positions: the offset is left out, and the factor's absolute value keeps a
    // mirrored view from turning a width negative. A negative v stays negative.
    LONG ScaleX(LONG v) const
    {
        return static_cast<LONG>((static_cast<std::int64_t>(v) * std::abs(m_info.view.fxM11)) >> 16);
    }
    LONG ScaleY(LONG v) const
    {
        return static_cast<LONG>((static_cast<std::int64_t>(v) * std::abs(m_info.view.fxM22)) >> 16);
    }

    // Callers pass untransformed points, so the bounds are in document units. They also call this
    // before testing m_draw, so a replay without drawing still measures. hasBounds tells an empty
    // boundary from one that is a single point at the origin.
    void Extend(const POINTL& p)
    {
        if (!m_info.boundary)
            return;
        RECTL& b = m_info.bounds;
        if (!m_info.hasBounds)
        {
            b = RECTL{p.x, p.y, p.x, p.y};
            m_info.hasBounds = true;
            return;
        }
        b.xLeft = std::min(b.xLeft, p.x);
        b.yBottom = std::min(b.yBottom, p.y);
        b.xRight = std::max(b.xRight, p.x);
        b.yTop = std::max(b.yTop, p.y);
    }

    // An index beyond the document's table gives 0, black.
    LONG TableColour(ULONG index) const
    {
        return index < m_doc.colours.size() ? static_cast<LONG>(m_doc.colours[index]) : 0;
    }
    void SetAll(LONG rgb) { m_line = m_area = m_char = rgb; }

    // The colour is handed over right before drawing, so colour orders need no PS call of their
    // own. LBB_COLOR limits the change to the colour; the other zeroed bundle fields are ignored.
    void LineColour()
    {
        LINEBUNDLE lb{};
        lb.lColor = m_line;
        GpiSetAttrs(m_ps, PRIM_LINE, LBB_COLOR, 0, &lb);
    }
    void AreaColour()
    {
        AREABUNDLE ab{};
        ab.lColor = m_area;
        GpiSetAttrs(m_ps, PRIM_AREA, ABB_COLOR, 0, &ab);
    }

    // Reads points until the operands run out, starting from the order's first point if given,
    // otherwise from the current position. An open area takes the points first, then an open path;
    // only outside both is the line drawn at once.
    void Lines(bool given)
    {
        POINTL start = m_cp;
        if (given && !Point(start))
            return;
        std::vector<POINTL> pts;
        POINTL p;
        while (Point(p))
            pts.push_back(p);
        std::vector<POINTL> all = {start};
        all.insert(all.end(), pts.begin(), pts.end());
        // Moves the current position even when the points are only collected, since a following
        // order may start from it. The list holds at least the start, so back() is valid.
        m_cp = all.back();
        if (m_areaDepth > 0)
        {
            m_areaPoints.insert(m_areaPoints.end(), all.begin(), all.end());
            return;
        }
        // A line that begins where the last figure ends continues it, without repeating the shared
        // point. After a figure ending at (10,10), a line from (10,10) to (20,10) adds just
        // (20,10), while one from (0,0) opens a new figure. Bounds wait until the path is drawn.
        if (m_pathDepth > 0)
        {
            // An empty area closed inside the path leaves an empty figure.
            if (m_path.empty() || m_path.back().empty() || m_path.back().back().x != start.x ||
                m_path.back().back().y != start.y)
                m_path.push_back(all);
            else
                m_path.back().insert(m_path.back().end(), pts.begin(), pts.end());
            return;
        }
        for (const POINTL& q : all)
            Extend(q);
        if (!m_draw)
            return;
        LineColour();
        const POINTL s = T(start);
        GpiMove(m_ps, &s);
        std::vector<POINTL> t;
        for (const POINTL& q : pts)
            t.push_back(T(q));
        // With a start and no further points, the line goes to its own start, so GpiPolyLine gets
        // at least one point.
        if (t.empty())
            t.push_back(s);
        GpiPolyLine(m_ps, static_cast<LONG>(t.size()), t.data());
    }

    void Box(bool given)
    {
        const BYTE flags = Byte();
        Skip(1);
        POINTL a = m_cp, b;
        LONG h = 0, v = 0;
        if ((given && !Point(a)) || !Point(b))
            return;
        // The corner axes are optional: if the operands end here, h and v keep 0 and the corners
        // are square.
        Coord(h);
        Coord(v);
        m_cp = b;
        if (m_pathDepth > 0)
        {
            // The rectangle joins the path as a closed figure with its first corner repeated:
            // (0,0) and (30,20) give (0,0), (30,0), (30,20), (0,20), (0,0).
            m_path.push_back({a, {b.x, a.y}, b, {a.x, b.y}, a});
            return;
        }
        Extend(a);
        Extend(b);
        // Flag 0x40 fills and 0x20 outlines, so 0x60 does both. With neither, the box counts
        // towards the boundary but draws nothing.
        const LONG control = ((flags & 0x40) ? DRO_FILL : 0) | ((flags & 0x20) ? DRO_OUTLINE : 0);
        if (!m_draw || control == 0)
            return;
        LineColour();
        AreaColour();
        const POINTL ta = T(a), tb = T(b);
        // GpiBox takes the current position as its first corner, so the move has to come before
        // it.
        GpiMove(m_ps, &ta);
        GpiBox(m_ps, control, &tb, std::max<LONG>(0, ScaleX(h)), std::max<LONG>(0, ScaleY(v)));
    }

    // Passes the figures in one GpiPolygons call, so that the inclusive fill rule treats them
    // together. Empty figures are dropped, as they have no first vertex to move to.
    void Polygons(const std::vector<std::vector<POINTL>>& figures, bool boundary)
    {
        for (const auto& f : figures)
            for (const POINTL& p : f)
                Extend(p);
        if (!m_draw)
            return;
        std::vector<std::vector<POINTL>> t;
        std::vector<POLYGON> pgs;
        for (const auto& f : figures)
        {
            if (f.empty())
                continue;
            t.emplace_back();
            for (const POINTL& p : f)
                t.back().push_back(T(p));
        }
        // POLYGON holds raw pointers into t, so these entries are made only after t has stopped
        // growing.
        for (auto& f : t)
            pgs.push_back(POLYGON{static_cast<ULONG>(f.size()), f.data()});
        if (pgs.empty())
            return;
        LineColour();
        AreaColour();
        // GpiPolygons starts its first polygon at the current position, so that is put on the
        // first vertex. A non-empty pgs guarantees that t[0][0] exists.
        GpiMove(m_ps, &t[0][0]);
        GpiPolygons(m_ps, static_cast<ULONG>(pgs.size()), pgs.data(), boundary ? POLYGON_BOUNDARY : 0,
                    POLYGON_INCL);
    }

    // Strokes each figure as its own polyline and does not join its end back to its start; a
    // figure is closed only if its points already are.
    void Outline(const std::vector<std::vector<POINTL>>& figures)
    {
        for (const auto& f : figures)
            for (const POINTL& p : f)
                Extend(p);
        if (!m_draw)
            return;
        LineColour();
        for (const auto& f : figures)
        {
            if (f.empty())
                continue;
            std::vector<POINTL> t;
            for (const POINTL& p : f)
                t.push_back(T(p));
            GpiMove(m_ps, &t[0]);
            GpiPolyLine(m_ps, static_cast<LONG>(t.size()), t.data());
        }
    }

    // The extent is reckoned from the cell size, not measured from the font: five characters of
    // width 12 at x = 100 end at 160. That gives the same boundary and current position whether or
    // not the replay draws.
    void Text(const POINTL& at, const BYTE* chars, std::size_t n, bool move)
    {
        // Cells and positions come from the document: the far corner is formed wide and cut.
        auto cut = [](std::int64_t v)
        { return static_cast<LONG>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
        const LONG endX = cut(at.x + static_cast<std::int64_t>(n) * m_cellW);
        Extend(at);
        Extend(POINTL{endX, cut(static_cast<std::int64_t>(at.y) + m_cellH)});
        if (move)
            m_cp = POINTL{endX, at.y};
        if (!m_draw || n == 0)
            return;
        CHARBUNDLE cb{};
        cb.lColor = m_char;
        GpiSetAttrs(m_ps, PRIM_CHAR, CBB_COLOR, 0, &cb);
        // Until a cell with both sides positive has been set, the PS keeps the character box it
        // has. The box is 16.16 fixed point, so a scaled width of 12 is passed as 0xC0000.
        if (m_cellW > 0 && m_cellH > 0)
        {
            const SIZEF box{ScaleX(m_cellW) << 16, ScaleY(m_cellH) << 16};
            GpiSetCharBox(m_ps, &box);
        }
        const POINTL t = T(at);
        GpiCharStringPosAt(m_ps, &t, nullptr, 0, static_cast<LONG>(n), reinterpret_cast<PCSZ>(chars),
                           nullptr);
    }

    void Font(BYTE lcid)
    {
        if (!m_draw)
            return;
        auto it = m_doc.fonts.find(lcid);
        if (it == m_doc.fonts.end())
        {
            GpiSetCharSet(m_ps, LCID_DEFAULT);
            return;
        }
        // The player's own local id for the document's fonts.
        constexpr LONG PLAYER_LCID = 254;
        // The default set is selected first because a font that is still current cannot have its
        // id deleted. It also remains in force if GpiCreateLogFont fails.
        GpiSetCharSet(m_ps, LCID_DEFAULT);
        GpiDeleteSetId(m_ps, PLAYER_LCID);
        FATTRS fa{};
        fa.usRecordLength = sizeof fa;
        // Copying at most one byte less than the field into a zeroed structure keeps a long face
        // name terminated.
        std::strncpy(fa.szFacename, it->second.c_str(), sizeof fa.szFacename - 1);
        if (GpiCreateLogFont(m_ps, nullptr, PLAYER_LCID, &fa) != GPI_ERROR)
            GpiSetCharSet(m_ps, PLAYER_LCID);
    }

    void Image()
    {
        Skip(4);
        ULONG name = 0;
        // Most significant byte first: 12 34 56 78 gives 0x12345678.
        for (int i = 0; i < 4; ++i)
            name = name << 8 | Byte();
        Skip(4);
        POINTL p1, p2;
        if (!Point(p1) || !Point(p2))
            return;
        // The search runs to the end, so among images with the same name the last one is used. An
        // unknown name draws nothing and does not extend the boundary.
        const DocImage* im = nullptr;
        for (const DocImage& d : m_doc.images)
            if (d.name == name)
                im = &d;
        if (!im)
            return;
        Extend(p1);
        Extend(p2);
        if (!m_draw)
            return;
        // Rows are padded to four bytes: 10 pels at 1 bit take 4 bytes, and 3 pels at 24 bits take
        // 12. The copy is 24-bit whatever the source depth is.
        const std::size_t srcStride = (static_cast<std::size_t>(im->width) * im->bits + 31) / 32 * 4;
        const std::size_t stride = (static_cast<std::size_t>(im->width) * 3 + 3) / 4 * 4;
        std::vector<BYTE> bgr(stride * static_cast<std::size_t>(im->height), 0);
        for (LONG y = 0; y < im->height; ++y)
            for (LONG x = 0; x < im->width; ++x)
            {
                const std::size_t rowAt = static_cast<std::size_t>(y) * srcStride;
                ULONG rgb = 0;
                // Source pels are stored red first and written out blue first below. Pels beyond
                // the end of the data stay black.
                if (im->bits == 24)
                {
                    const std::size_t at = rowAt + static_cast<std::size_t>(x) * 3;
                    if (at + 3 <= im->data.size())
                        rgb = static_cast<ULONG>(im->data[at]) << 16 |
                              static_cast<ULONG>(im->data[at + 1]) << 8 | im->data[at + 2];
                }
                else
                {
                    const std::size_t bit = static_cast<std::size_t>(x) * im->bits;
                    const std::size_t at = rowAt + bit / 8;
                    if (at < im->data.size())
                    {
                        // The leftmost pel sits in the highest bits. At 4 bits, x = 3 starts at
                        // bit 12, so it is the low half of the row's second byte.
                        const ULONG index =
                            (im->data[at] >> (8 - im->bits - bit % 8)) & ((1u << im->bits) - 1);
                        rgb = index < im->table.size() ? im->table[index] : 0;
                    }
                }
                BYTE* px =
                    bgr.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
                px[0] = static_cast<BYTE>(rgb);
                px[1] = static_cast<BYTE>(rgb >> 8);
                px[2] = static_cast<BYTE>(rgb >> 16);
            }
        BITMAPINFOHEADER2 hdr{};
        hdr.cbFix = sizeof hdr;
        hdr.cx = static_cast<ULONG>(im->width);
        hdr.cy = static_cast<ULONG>(im->height);
        hdr.cPlanes = 1;
        hdr.cBitCount = 24;
        BITMAPINFO2 info{};
        std::memcpy(&info, &hdr, sizeof hdr);
        const HBITMAP hbm = GpiCreateBitmap(m_ps, &hdr, CBM_INIT, bgr.data(), &info);
        if (!hbm)
            return;
        // The corners' pels inward; far corners saturate at the plane's edge.
        const auto step = [](LONG v, int by)
        { return static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{v} + by, INT32_MIN, INT32_MAX)); };
        // The target corners come first, then the source rectangle. For p1 (10,100) and p2 (50,60)
        // the target corners before the view matrix are (10,101) and (49,60).
        POINTL pts[4] = {
            T(POINTL{p1.x, step(p1.y, 1)}), T(POINTL{step(p2.x, -1), p2.y}), {0, 0}, {im->width, im->height}};
        GpiWCBitBlt(m_ps, hbm, 4, pts, ROP_SRCCOPY, BBO_IGNORE);
        GpiDeleteBitmap(hbm);
    }

    // Position, colour, cell, area and path orders take effect even without drawing, because the
    // boundary depends on them. Unknown codes are ignored.
    void Order(ULONG code)
    {
        switch (code)
        {
        case 0x21:
        case 0x61:
            Point(m_cp);
            break;
        // In the line, box and text pairs, the code with bit 0x40 set brings its own start point;
        // its partner starts at the current position.
        case 0xC1:
            Lines(true);
            break;
        case 0x81:
            Lines(false);
            break;
        case 0xC0:
            Box(true);
            break;
        case 0x80:
            Box(false);
            break;
        case 0x0A:
        case 0x4A:
            SetAll(TableColour(Byte()));
            break;
        case 0x26:
        case 0x66:
        {
            const BYTE lo = Byte(), hi = Byte();
            const ULONG v = static_cast<ULONG>(hi) << 8 | lo;
            // 07 00 gives white; 03 FF gives table entry 3. Other values give black, as does a
            // zero low byte under FF.
            SetAll(v == 7 ? 0xFFFFFF : (hi == 0xFF && lo != 0 ? TableColour(lo) : 0));
            break;
        }
        case 0xA6:
        case 0xE6:
        {
            const BYTE flags = Byte();
            if (flags & 0x80)
            {
                SetAll(0);
                break;
            }
            const ULONG v = Byte() | static_cast<ULONG>(Byte()) << 8 | static_cast<ULONG>(Byte()) << 16;
            // With flag 0x40 the value is a special colour: 2 and 4 are white, 1 and 5 black.
            // Anything else is looked up in the table.
            if ((flags & 0x40) && (v == 2 || v == 4))
                SetAll(0xFFFFFF);
            else if ((flags & 0x40) && (v == 1 || v == 5))
                SetAll(0);
            else
                SetAll(TableColour(v & 0xFFFF));
            break;
        }
        case 0x14:
        case 0x54:
        {
            const BYTE attr = Byte(), prim = Byte(), flags = Byte();
            // Only attribute 1, the colour, is handled, and flag 0x80 leaves the present colour as
            // it is.
            if (attr != 1 || (flags & 0x80))
                break;
            // Blue comes first: 00 80 FF gives 0xFF8000. Under flag 0x40 the first byte is a
            // special colour instead.
            const BYTE b = Byte(), g = Byte(), r = Byte();
            LONG rgb = static_cast<LONG>(r) << 16 | static_cast<LONG>(g) << 8 | b;
            if (flags & 0x40)
                rgb = (b == 2 || b == 4) ? 0xFFFFFF : 0;
            if (prim == PRIM_LINE)
                m_line = rgb;
            else if (prim == PRIM_AREA)
                m_area = rgb;
            else if (prim == PRIM_CHAR)
                m_char = rgb;
            break;
        }
        case 0x68:
        {
            // Only the outermost begin clears the points and reads the boundary flag; nested ones
            // are just counted so that the matching end is found.
            if (m_areaDepth == 0)
            {
                m_areaPoints.clear();
                m_areaBoundary = (Byte() & 0x40) != 0;
            }
            ++m_areaDepth;
            break;
        }
        case 0x60:
            // Testing the depth before decrementing ignores an end without a begin. Inside an open
            // path the finished area becomes one of its figures and is not drawn yet.
            if (m_areaDepth > 0 && --m_areaDepth == 0)
            {
                if (m_pathDepth > 0)
                    m_path.push_back(m_areaPoints);
                else
                    Polygons({m_areaPoints}, m_areaBoundary);
                m_areaPoints.clear();
            }
            break;
        case 0xD0:
            if (m_pathDepth == 0)
            {
                m_path.clear();
                Skip(2);
                m_pathId = U32();
            }
            ++m_pathDepth;
            break;
        case 0x7F:
            if (m_pathDepth > 0 && --m_pathDepth == 0)
            {
                // Storing under an id already in use replaces the earlier path.
                m_paths[m_pathId] = m_path;
                m_path.clear();
                m_pathId = 0;
            }
            break;
        case 0xD7:
        case 0xD4:
        {
            Skip(2);
            // Drawing leaves the path stored, so later orders can fill or outline it again.
            auto it = m_paths.find(U32());
            if (it == m_paths.end())
                break;
            if (code == 0xD7)
                Polygons(it->second, false);
            else
                Outline(it->second);
            break;
        }
        case 0xD6:
            Image();
            break;
        case 0xC3:
        case 0x83:
        case 0xF1:
        case 0xB1:
        {
            POINTL at = m_cp;
            if ((code == 0xC3 || code == 0xF1) && !Point(at))
                break;
            // The rest of the order is the string; only 0xF1 and 0xB1 move the current position
            // past it.
            Text(at, m_data + m_at, m_size - m_at, code == 0xF1 || code == 0xB1);
            break;
        }
        case 0xFEF0:
        case 0xFEB0:
        {
            POINTL at = m_cp, unused;
            if (code == 0xFEF0 && !Point(at))
                break;
            Skip(2);
            // Two points are read only to get past them, and the order is dropped unless two bytes
            // for the character count follow.
            if (!Point(unused) || !Point(unused) || !Has(2))
                break;
            const std::size_t n =
                std::min<std::size_t>(Byte() | static_cast<std::size_t>(Byte()) << 8, m_size - m_at);
            Text(at, m_data + m_at, n, false);
            break;
        }
        case 0x33:
        case 0x03:
        {
            LONG w = 0, h = 0;
            // The cell changes only when both values are present, so width and height always come
            // from the same order.
            if (Coord(w) && Coord(h))
            {
                m_cellW = w;
                m_cellH = h;
            }
            break;
        }
        case 0x38:
        case 0x78:
            Font(Byte());
            break;
        default:
            break;
        }
    }

    HPS m_ps;
    const Doc& m_doc;
    PsInfo& m_info;
    bool m_draw;
    const BYTE* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_at = 0;
    // Current position in document units, shared by the line, box and text orders.
    POINTL m_cp{0, 0};
    LONG m_line = 0, m_area = 0, m_char = 0;
    int m_areaDepth = 0;
    bool m_areaBoundary = false;
    std::vector<POINTL> m_areaPoints;
    int m_pathDepth = 0;
    ULONG m_pathId = 0;
    std::vector<std::vector<POINTL>> m_path;
    // Finished paths by id, each a list of figures; they last as long as the Player.
    std::map<ULONG, std::vector<std::vector<POINTL>>> m_paths;
    LONG m_cellW = 0, m_cellH = 0;
};
} // namespace

// A new Player per call means that position, colours, cell and paths start afresh; the bounds in
// info carry over from one call to the next.
void PlayOrders(HPS hps, const Doc& doc, PsInfo& info, bool draw)
{
    Player(hps, doc, info, draw).Run();
}
} // namespace os2::gpi::meta
