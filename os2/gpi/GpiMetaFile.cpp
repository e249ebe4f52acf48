// Metafile device contexts and their recording, metafile handles, playback, the draw controls,
// boundary data, page units, the default view matrix and window device contexts.
#include "os2/gpi/GpiMeta.h"

#include "os2/gpi/Gpi.h"
#include "os2/gpi/GpiControl.h"
#include "os2/gpi/GpiMetaDoc.h"
#include "os2/gpi/GpiMetaHooks.h"
#include "os2/gpi/GpiMetaState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>

namespace os2::gpi::meta
{
namespace
{
// Turns drawing calls on a metafile device context into GOCA orders and, when the context closes,
// into a finished document kept under a new metafile handle. OpenMetaDc attaches a Recorder to the
// context, PsCreated ties a PS to it, and the Rec functions append orders to it.
// CloseMetaOrWindowDc then passes the orders through Finish, Encode and BuildDoc. The Rec
// functions read position and attributes from the PS, so they must run before the drawing call
// changes them. The tables in MetaState are shared and are used under the graphics lock.
constexpr LHANDLE TAG_HMF = 0x50000000;

// One recorded order: its code bytes, then items that are raw bytes or coordinates; the
// coordinate width is chosen when the document is made.
struct Order
{
    // One byte, or two for the long string order 0xFE 0xF0.
    std::vector<BYTE> code;
    // How Encode writes the data length: left out, one byte, or two bytes. With none, the items
    // follow the code directly, so the reader must know the size from the code.
    enum class Length
    {
        none,
        byte,
        word
    } length = Length::byte;
    // Coordinates stay full LONGs here because one large value anywhere widens all coordinates of
    // the document, and that is known only at the end.
    struct Item
    {
        bool coord;
        LONG value;
    };
    std::vector<Item> items;

    void Raw(BYTE b) { items.push_back({false, b}); }
    // Low byte first: 1 becomes 01 00 00 00.
    void Raw32(ULONG v)
    {
        for (int i = 0; i < 4; ++i)
            Raw(static_cast<BYTE>(v >> (8 * i)));
    }
    void Coord(LONG v) { items.push_back({true, v}); }
    void Point(const POINTL& p)
    {
        Coord(p.x);
        Coord(p.y);
    }
};

} // namespace

// The orders of one metafile context together with the attribute values last written to them.
// Comparing against those values keeps repeated attribute orders out of the document.
struct Recorder
{
    HPS ps = 0;
    SIZEL size{0, 0};
    ULONG units = PU_PELS;
    std::vector<Order> orders;
    std::vector<DocImage> images;
    std::map<BYTE, std::string> fonts;
    LONG line = -1, area = -1, chr = -1; // RGB last set; -1 none yet
    LONG lcid = -1;
    LONG cellW = -1, cellH = -1;
    // Starts at the horizontal baseline, so text at the default angle writes no angle order.
    POINTL angle{1, 0};
    // Unit circle: with these parameters a multiplier of 50 gives a radius of 50.
    ARCPARAMS arc{1, 1, 0, 0};
    bool attrSinceLast = true; // an attribute order after the last drawing order
};

namespace
{

#define META_LOCK std::lock_guard<std::recursive_mutex> metaLock(GraphicsMutex())

// Null means the PS does not record, and the Rec functions then do nothing. The test for an empty
// table spares ordinary drawing the device query while no metafile context is open. The caller
// must hold the lock.
Recorder* RecorderOf(HPS hps)
{
    if (MetaState().metaDcs.empty() || !hps)
        return nullptr;
    auto it = MetaState().metaDcs.find(GpiQueryDevice(hps));
    return it == MetaState().metaDcs.end() ? nullptr : it->second.get();
}

POINTL CurrentPosition(HPS hps)
{
    POINTL p{0, 0};
    GpiQueryCurrentPosition(hps, &p);
    return p;
}

// Resolves the current colour of a primitive to plain RGB at recording time, so the document does
// not depend on the colour table of the PS. The mask keeps the result within 0 to 0xFFFFFF, so it
// cannot equal the -1 that stands for no colour yet.
LONG Rgb(HPS hps, LONG prim)
{
    LONG colour = CLR_DEFAULT;
    switch (prim)
    {
    case PRIM_LINE:
    {
        LINEBUNDLE b{};
        GpiQueryAttrs(hps, PRIM_LINE, LBB_COLOR, &b);
        colour = b.lColor;
        break;
    }
    case PRIM_AREA:
    {
        AREABUNDLE b{};
        GpiQueryAttrs(hps, PRIM_AREA, ABB_COLOR, &b);
        colour = b.lColor;
        break;
    }
    default:
    {
        CHARBUNDLE b{};
        GpiQueryAttrs(hps, PRIM_CHAR, CBB_COLOR, &b);
        colour = b.lColor;
        break;
    }
    }
    return GpiQueryRGBColor(hps, 0, colour) & 0xFFFFFF;
}

// Set individual attribute: the colour of one primitive kind as blue, green, red.
void Colour(Recorder& r, LONG prim, LONG& last)
{
    const LONG rgb = Rgb(r.ps, prim);
    if (rgb == last)
        return;
    // Remembered through the reference, which must be the Recorder field belonging to prim. For
    // 0xFF8000 the bytes below end in 00 80 FF.
    last = rgb;
    Order o;
    o.code = {0x14};
    o.Raw(1);
    o.Raw(static_cast<BYTE>(prim));
    o.Raw(0);
    o.Raw(static_cast<BYTE>(rgb));
    o.Raw(static_cast<BYTE>(rgb >> 8));
    o.Raw(static_cast<BYTE>(rgb >> 16));
    r.orders.push_back(std::move(o));
    // Blocks the merging in RecBox and the skipping in RecSetPel, which hold only while the
    // colours are unchanged.
    r.attrSinceLast = true;
}

// Appends an order and clears the attribute mark; Colour pushes its order directly because it has
// to set that mark instead.
void Add(Recorder& r, Order o)
{
    r.orders.push_back(std::move(o));
    r.attrSinceLast = false;
}

// Lines from `start` through the points, in orders of at most 30 points.
void Lines(Recorder& r, POINTL start, const std::vector<POINTL>& pts)
{
    std::size_t i = 0;
    bool first = true;
    // Runs at least once, so an empty point list still records an order holding just the start
    // point.
    do
    {
        Order o;
        o.code = {static_cast<BYTE>(first ? 0xC1 : 0x81)};
        if (first)
            o.Point(start);
        // The start takes one of the 30 places in the first order. 70 points split into 29, 30 and
        // 11, and the later 0x81 orders continue from where the previous one ended. Thirty wide
        // points take 240 bytes, which fits the one-byte length.
        for (std::size_t n = 0; n < (first ? 29u : 30u) && i < pts.size(); ++n, ++i)
            o.Point(pts[i]);
        Add(r, std::move(o));
        first = false;
    } while (i < pts.size());
}

// Tells whether the newest order is a line whose last coordinate pair is p, with no colour change
// since.
bool LastLineEndsAt(const Recorder& r, const POINTL& p)
{
    if (r.orders.empty() || r.attrSinceLast)
        return false;
    const Order& o = r.orders.back();
    if (o.code.size() != 1 || (o.code[0] != 0xC1 && o.code[0] != 0x81) || o.items.size() < 2)
        return false;
    const auto& it = o.items;
    return it[it.size() - 2].value == p.x && it[it.size() - 1].value == p.y;
}

std::vector<POINTL> ArcPoints(const ARCPARAMS& a, const POINTL& c, double mult, double start, double sweep)
{
    // About one step per 6 degrees: a 90 degree sweep gives 17 points, a full circle 62. The
    // minimum of 3 also keeps the division by n - 1 below from being by zero. Both ends of the
    // sweep are included.
    const int n = std::clamp(static_cast<int>(std::fabs(sweep) / 6) + 2, 3, 62);
    std::vector<POINTL> pts;
    for (int i = 0; i < n; ++i)
    {
        const double t = (start + sweep * i / (n - 1)) * std::numbers::pi / 180;
        // The arc parameters map the unit circle to an ellipse: P and S are the image of its x
        // axis, R and Q that of its y axis.
        const double x = c.x + mult * (a.lP * std::cos(t) + a.lR * std::sin(t));
        const double y = c.y + mult * (a.lS * std::cos(t) + a.lQ * std::sin(t));
        pts.push_back({static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))});
    }
    return pts;
}

// Writes the orders one after another as code, length and data. The data is gathered first because
// its length depends on the coordinate width. Orders with a one-byte length must keep their data
// within 255 bytes even with wide coordinates.
std::vector<BYTE> Encode(const std::vector<Order>& orders, bool wide)
{
    std::vector<BYTE> out;
    for (const Order& o : orders)
    {
        std::vector<BYTE> data;
        for (const Order::Item& it : o.items)
        {
            if (!it.coord)
            {
                data.push_back(static_cast<BYTE>(it.value));
                continue;
            }
            const auto v = static_cast<ULONG>(it.value);
            for (int i = 0; i < (wide ? 4 : 2); ++i)
                data.push_back(static_cast<BYTE>(v >> (8 * i)));
        }
        out.insert(out.end(), o.code.begin(), o.code.end());
        if (o.length == Order::Length::word)
        {
            // High byte first, unlike the coordinates, which go low byte first.
            out.push_back(static_cast<BYTE>(data.size() >> 8));
            out.push_back(static_cast<BYTE>(data.size()));
        }
        else if (o.length == Order::Length::byte)
            out.push_back(static_cast<BYTE>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

std::vector<BYTE> Finish(const Recorder& r)
{
    Doc doc;
    doc.units = r.units;
    doc.left = 0;
    doc.bottom = 0;
    // The bounds are inclusive, so a width of 640 gives 0 to 639. A size of zero is held at 0
    // rather than going to -1.
    doc.right = std::max<LONG>(0, r.size.cx - 1);
    doc.top = std::max<LONG>(0, r.size.cy - 1);
    doc.images = r.images;
    doc.fonts = r.fonts;
    // One coordinate outside the signed 16-bit range switches the whole document to 32 bits, since
    // the width is a property of the document and not of an order.
    bool wide = false;
    for (const Order& o : r.orders)
        for (const Order::Item& it : o.items)
            if (it.coord && (it.value < -32768 || it.value > 32767))
                wide = true;
    doc.coords32 = wide;
    doc.orders = Encode(r.orders, wide);
    return BuildDoc(doc);
}
} // namespace

State& MetaState()
{
    // Allocated once and not deleted, so the tables remain usable while other static objects are
    // being destroyed at exit.
    static State* state = new State;
    return *state;
}

HMF NewMetaFile(std::vector<BYTE> bytes)
{
    // The tag fills the top four bits and the running number the lower 28.
    const HMF h = TAG_HMF | (MetaState().next++ & 0x0FFFFFFF);
    MetaState().metafiles[h] = std::move(bytes);
    return h;
}

std::vector<BYTE>* FindMetaFile(HMF hmf)
{
    auto it = MetaState().metafiles.find(hmf);
    return it == MetaState().metafiles.end() ? nullptr : &it->second;
}

// Creates a default entry for a handle it does not know, so callers check the PS first.
PsInfo& InfoOf(HPS hps)
{
    return MetaState().pss[hps];
}

HDC OpenMetaDc(LONG lCount, const DEVOPENSTRUC* pdopData)
{
    META_LOCK;
    // The count is checked like that of other contexts, but the contents of pdopData are not used.
    if (lCount < 0 || lCount > 9 || (lCount > 0 && !pdopData))
        return DEV_ERROR;
    DEVOPENSTRUC dop{};
    dop.pszDriverName = "DISPLAY";
    // Underneath, a memory context without a bitmap: its PS has nothing to paint on.
    const HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 2, &dop, 0);
    if (hdc)
        MetaState().metaDcs[hdc] = std::make_shared<Recorder>();
    return hdc;
}

bool IsMetaOrWindowDc(HDC hdc)
{
    META_LOCK;
    return MetaState().metaDcs.count(hdc) || MetaState().windowDcs.count(hdc);
}

// The handle must be in one of the two tables, which IsMetaOrWindowDc tells; the second lookup
// relies on it. Closing a metafile context returns the new metafile handle in place of DEV_OK.
LONG CloseMetaOrWindowDc(HDC hdc)
{
    META_LOCK;
    if (auto w = MetaState().windowDcs.find(hdc); w != MetaState().windowDcs.end())
    {
        if (!CloseScreenDc(hdc))
            return DEV_ERROR;
        MetaState().windowDcs.erase(w);
        return DEV_OK;
    }
    auto it = MetaState().metaDcs.find(hdc);
    std::shared_ptr<Recorder> rec = it->second;
    // Removed before the close, because DevCloseDC hands contexts found in this table back to this
    // function. The local pointer keeps the recording alive, and a failed close puts it back.
    MetaState().metaDcs.erase(it);
    if (DevCloseDC(hdc) != DEV_OK)
    {
        MetaState().metaDcs[hdc] = std::move(rec);
        return DEV_ERROR;
    }
    return static_cast<LONG>(NewMetaFile(Finish(*rec)));
}

void PsCreated(HPS hps, HDC hdc, const SIZEL* size, ULONG options)
{
    META_LOCK;
    if (!hps)
        return;
    PsInfo& info = InfoOf(hps);
    // Starts from defaults, so nothing is carried over from an earlier PS with the same handle
    // value.
    info = PsInfo{};
    info.options = options;
    if (size)
        info.size = *size;
    if (auto w = MetaState().windowDcs.find(hdc); w != MetaState().windowDcs.end())
        BindWindowPs(hps, w->second);
    if (auto m = MetaState().metaDcs.find(hdc); m != MetaState().metaDcs.end())
    {
        Recorder& r = *m->second;
        r.ps = hps;
        r.size = info.size;
        r.units = options & PS_UNITS;
        // Without a units code the page counts as pels, as GpiQueryPS also reports it.
        if (r.units == 0)
            r.units = PU_PELS;
    }
}

// Drops the PS settings only; the recording belongs to the device context and survives until that
// is closed.
void PsDestroyed(HPS hps)
{
    META_LOCK;
    MetaState().pss.erase(hps);
}

// A move needs no order, because the line, box and text orders carry their own start point, taken
// from the current position.
void RecMove(HPS, const POINTL*) {}

void RecLine(HPS hps, const POINTL* p)
{
    META_LOCK;
    Recorder* r = RecorderOf(hps);
    if (!r || !p)
        return;
    Colour(*r, PRIM_LINE, r->line);
    // The PS has not drawn yet, so its current position is still the start of the line.
    Lines(*r, CurrentPosition(hps), {*p});
}

void RecPolyLine(HPS hps, LONG n, const POINTL* p)
{
    META_LOCK;
    Recorder* r = RecorderOf(hps);
    if (!r || n <= 0 || !p)
        return;
    Colour(*r, PRIM_LINE, r->line);
    const POINTL cp = CurrentPosition(hps);
    std::vector<POINTL> pts(p, p + n);
    // A first point on the current position draws nothing of its own.
    if (pts.size() > 1 && pts[0].x == cp.x && pts[0].y == cp.y)
        pts.erase(pts.begin());
    Lines(*r, cp, pts);
}

void RecBox(HPS hps, LONG control, const POINTL* p, LONG hRound, LONG vRound)
{
    META_LOCK;
    Recorder* r = RecorderOf(hps);
    if (!r || !p || control < DRO_FILL || control > DRO_OUTLINEFILL || hRound < 0 || vRound < 0)
        return;
    Colour(*r, PRIM_LINE, r->line);
    Colour(*r, PRIM_AREA, r->area);
    const POINTL cp = CurrentPosition(hps);
    // 0x40 asks for the fill and 0x20 for the outline; DRO_OUTLINEFILL gives 0x60.
    const BYTE flags =
        static_cast<BYTE>(((control & DRO_FILL) ? 0x40 : 0) | ((control & DRO_OUTLINE) ? 0x20 : 0));
    // An outline right after a fill of the same box is the same box with both flags.
    if (!r->attrSinceLast && !r->orders.empty())
    {
        Order& last = r->orders.back();
        if (last.code == std::vector<BYTE>{0xC0} && last.items.size() == 8 && last.items[2].value == cp.x &&
            last.items[3].value == cp.y && last.items[4].value == p->x && last.items[5].value == p->y &&
            last.items[6].value == hRound && last.items[7].value == vRound)
        {
            // A recorded fill of 0x40 becomes 0x60 when the outline follows. A colour change by
            // either Colour call above sets the attribute mark and so prevents this.
            last.items[0].value |= flags;
            return;
        }
    }
    Order o;
    o.code = {0xC0};
    o.Raw(flags);
    o.Raw(0);
    o.Point(cp);
    o.Point(*p);
    o.Coord(hRound);
    o.Coord(vRound);
    Add(*r, std::move(o));
}

void RecSetPel(HPS hps, const POINTL* p)
{
    META_LOCK;
    Recorder* r = RecorderOf(hps);
    if (!r || !p)
        return;
    const LONG before = r->line;
    Colour(*r, PRIM_LINE, r->line);
    // A line already drew its end point.
    if (r->line == before && LastLineEndsAt(*r, *p))
        return;
    // A single pel is recorded as a line from the point to itself.
    Lines(*r, *p, {*p});
}

// Only remembered, with no order written: arcs are recorded as line points that already have the
// parameters worked in.
void RecArcParams(HPS hps, const ARCPARAMS* params)
{
    META_LOCK;
    if (Recorder* r = RecorderOf(hps); r && params)
        r->arc = *params;
}

// The line runs from the current position to the first arc point and on along the arc. The FIXED
// values have 16 fraction bits, so a start of 0x5A0000 is 90 degrees.
void RecPartialArc(HPS hps, const POINTL* centre, FIXED multiplier, FIXED start, FIXED sweep)
{
    META_LOCK;
    Recorder* r = RecorderOf(hps);
    if (!r || !centre || multiplier < 0)
        return;
    Colour(*r, PRIM_LINE, r->line);
    Lines(*r, CurrentPosition(hps),
          ArcPoints(r->arc, *centre, multiplier / 65536.0, start / 65536.0, sweep / 65536.0));
}

void RecFullArc(HPS hps, LONG control, FIXED multiplier)
{
    META_LOCK;
    Recorder* r = RecorderOf(hps);
    if (!r || control < DRO_FILL || control > DRO_OUTLINEFILL || multiplier < 0)
        return;
    const POINTL cp = CurrentPosition(hps);
    // The current position is the centre here, and the figure starts at its own first point
    // instead.
    std::vector<POINTL> pts = ArcPoints(r->arc, cp, multiplier / 65536.0, 0, 360);
    Colour(*r, PRIM_LINE, r->line);
    if (control & DRO_FILL)
    {
        // Set before the area begins, so no colour order falls between 0x68 and 0x60. The lines
        // between those two form the outline of the area.
        Colour(*r, PRIM_AREA, r->area);
        Order begin;
        begin.code = {0x68};
        begin.length = Order::Length::none;
        begin.Raw((control & DRO_OUTLINE) ? 0x40 : 0x00);
        Add(*r, std::move(begin));
        const POINTL first = pts[0];
        Lines(*r, first, std::vector<POINTL>(pts.begin() + 1, pts.end()));
        Order end;
        end.code = {0x60};
        end.Raw(0);
        Add(*r, std::move(end));
        return;
    }
    const POINTL first = pts[0];
    Lines(*r, first, std::vector<POINTL>(pts.begin() + 1, pts.end()));
}

void RecPolygons(HPS hps, ULONG n, const POLYGON* polygons, ULONG options)
{
    META_LOCK;
    Recorder* r = RecorderOf(hps);
    if (!r || n == 0 || !polygons)
        return;
    Colour(*r, PRIM_LINE, r->line);
    Colour(*r, PRIM_AREA, r->area);
    Order begin;
    begin.code = {0x68};
    begin.length = Order::Length::none;
    // 0x40 asks for the boundary to be drawn as well as the interior.
    begin.Raw((options & POLYGON_BOUNDARY) ? 0x40 : 0x00);
    Add(*r, std::move(begin));
    for (ULONG i = 0; i < n; ++i)
    {
        const POLYGON& pg = polygons[i];
        if (pg.ulPoints == 0 || !pg.aPointl)
            continue;
        // The first point becomes the start of the line order. A polygon of one point leaves this
        // list empty, and Lines then records the start alone.
        std::vector<POINTL> pts(pg.aPointl + 1, pg.aPointl + pg.ulPoints);
        Lines(*r, pg.aPointl[0], pts);
    }
    Order end;
    end.code = {0x60};
    end.Raw(0);
    Add(*r, std::move(end));
}

void RecBeginPath(HPS hps, LONG id)
{
    META_LOCK;
    Recorder* r = RecorderOf(hps);
    // Path 1 is the one path identifier that is recorded; PathOrder applies the same test.
    if (!r || id != 1)
        return;
    Order o;
    o.code = {0xD0};
    o.Raw(0);
    o.Raw(0);
    o.Raw32(static_cast<ULONG>(id));
    Add(*r, std::move(o));
}

void RecEndPath(HPS hps)
{
    META_LOCK;
    Recorder* r = RecorderOf(hps);
    if (!r)
        return;
    Order o;
    o.code = {0x7F};
    o.length = Order::Length::none;
    o.Raw(0);
    Add(*r, std::move(o));
}

namespace
{
// Shared by filling and outlining, which differ in order code and in the colour they need. The
// caller must hold the lock.
void PathOrder(HPS hps, BYTE code, LONG id, LONG prim)
{
    Recorder* r = RecorderOf(hps);
    if (!r || id != 1)
        return;
    Colour(*r, prim, prim == PRIM_LINE ? r->line : r->area);
    Order o;
    o.code = {code};
    o.Raw(0);
    o.Raw(0);
    o.Raw32(static_cast<ULONG>(id));
    Add(*r, std::move(o));
}
} // namespace

void RecFillPath(HPS hps, LONG id)
{
    META_LOCK;
    PathOrder(hps, 0xD7, id, PRIM_AREA);
}

void RecOutlinePath(HPS hps, LONG id)
{
    META_LOCK;
    PathOrder(hps, 0xD4, id, PRIM_LINE);
}

void RecCharString(HPS hps, const POINTL* start, LONG n, PCSZ chars)
{
    META_LOCK;
    Recorder* r = RecorderOf(hps);
    if (!r || n <= 0 || !chars)
        return;
    Colour(*r, PRIM_CHAR, r->chr);
    const LONG lcid = GpiQueryCharSet(hps);
    // The order carries one byte for the set, hence the range test. The typeface is stored under
    // the same number so that the document can name the font.
    if (lcid != r->lcid && lcid >= 0 && lcid < 256)
    {
        FONTMETRICS fm{};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        // Bounded by the field size, as a name that fills the field need not end in a zero.
        r->fonts[static_cast<BYTE>(lcid)] =
            std::string(fm.szFacename, strnlen(fm.szFacename, sizeof fm.szFacename));
        r->lcid = lcid;
        Order o;
        o.code = {0x38};
        o.length = Order::Length::none;
        o.Raw(static_cast<BYTE>(lcid));
        Add(*r, std::move(o));
    }
    SIZEF box{};
    GpiQueryCharBox(hps, &box);
    // The box is FIXED, while the order takes whole units: 12.5 is recorded as 12.
    const LONG w = box.cx / 65536, h = box.cy / 65536;
    if (w != r->cellW || h != r->cellH)
    {
        r->cellW = w;
        r->cellH = h;
        Order o;
        o.code = {0x33};
        o.Coord(w);
        o.Coord(h);
        Add(*r, std::move(o));
    }
    CHARBUNDLE cb{};
    GpiQueryAttrs(hps, PRIM_CHAR, CBB_ANGLE, &cb);
    POINTL angle = cb.ptlAngle;
    // A zero vector has no direction and is taken as the horizontal baseline.
    if (angle.x == 0 && angle.y == 0)
        angle = {1, 0};
    if (angle.x != r->angle.x || angle.y != r->angle.y)
    {
        r->angle = angle;
        Order o;
        o.code = {0x34};
        o.Point(angle);
        Add(*r, std::move(o));
    }
    const POINTL at = start ? *start : CurrentPosition(hps);
    const std::size_t count = static_cast<std::size_t>(std::min<LONG>(n, 0xFFF0));
    Order o;
    // With a wide start point of 8 bytes, 240 characters make 248 bytes, which still fits the
    // one-byte length.
    if (count <= 240)
    {
        o.code = {0xC3};
        o.Point(at);
    }
    else
    {
        // Here the character count goes low byte first, while Encode writes the order length high
        // byte first. For 300 characters and narrow coordinates the count is 2C 01 and the length
        // is 316, written 01 3C.
        o.code = {0xFE, 0xF0};
        o.length = Order::Length::word;
        o.Point(at);
        o.Raw(0);
        o.Raw(0);
        o.Point(at);
        o.Point(at);
        o.Raw(static_cast<BYTE>(count));
        o.Raw(static_cast<BYTE>(count >> 8));
    }
    for (std::size_t i = 0; i < count; ++i)
        o.Raw(static_cast<BYTE>(chars[i]));
    // Pads the data to an even length; the stored count stays the real one.
    if (count > 240 && count % 2)
        o.Raw(0);
    Add(*r, std::move(o));
}

void RecBitmap(HPS hps, HBITMAP hbm, LONG n, const POINTL* p)
{
    META_LOCK;
    Recorder* r = RecorderOf(hps);
    BITMAPINFOHEADER2 info{};
    info.cbFix = sizeof info;
    if (!r || n < 3 || !p || !GpiQueryBitmapInfoHeader(hbm, &info))
        return;
    LONG sx0 = 0, sy0 = 0, sx1 = static_cast<LONG>(info.cx), sy1 = static_cast<LONG>(info.cy);
    if (n >= 4)
    {
        // The source rectangle may be given by any two opposite corners and is cut to the bitmap.
        // With a width of 100, a range from 90 to 120 leaves 90 to 100, the upper end exclusive.
        sx0 = std::max<LONG>(0, std::min(p[2].x, p[3].x));
        sy0 = std::max<LONG>(0, std::min(p[2].y, p[3].y));
        sx1 = std::min<LONG>(static_cast<LONG>(info.cx), std::max(p[2].x, p[3].x));
        sy1 = std::min<LONG>(static_cast<LONG>(info.cy), std::max(p[2].y, p[3].y));
    }
    const LONG w = sx1 - sx0, h = sy1 - sy0;
    // Empty rectangles and those above 16,777,216 pixels are not recorded. The product is formed
    // in 64 bits so that it cannot overflow before the test.
    if (w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > (16 << 20))
        return;
    DocImage im;
    // Numbered from 1 in order of recording; the image order below refers to the image by this
    // number.
    im.name = static_cast<ULONG>(r->images.size() + 1);
    im.width = w;
    im.height = h;
    im.bits = 24;
    // Rows are rounded up to 4 bytes: 5 pixels take 15 bytes and are stored in 16, the spare byte
    // staying zero.
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
    im.data.assign(stride * static_cast<std::size_t>(h), 0);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
        {
            const ULONG c = BitmapPixel(hbm, sx0 + x, sy0 + y);
            BYTE* px =
                im.data.data() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
            px[0] = static_cast<BYTE>(c >> 16);
            px[1] = static_cast<BYTE>(c >> 8);
            px[2] = static_cast<BYTE>(c);
        }
    // The corners as the image order holds them: lower left one row below, upper right one
    // column beyond the inclusive corners.
    const LONG x0 = std::min(p[0].x, p[1].x), x1 = std::max(p[0].x, p[1].x);
    const LONG y0 = std::min(p[0].y, p[1].y), y1 = std::max(p[0].y, p[1].y);
    Order o;
    o.code = {0xD6};
    o.Raw32(0);
    // High byte first, so Raw32 cannot be used: image 1 is written 00 00 00 01.
    for (int i = 3; i >= 0; --i)
        o.Raw(static_cast<BYTE>(im.name >> (8 * i)));
    o.Raw32(0);
    // A target from (10,20) to (19,29) is stored as (10,19) and (20,29).
    o.Point({x0, y0 - 1});
    o.Point({x1 + 1, y1});
    r->images.push_back(std::move(im));
    Add(*r, std::move(o));
}
} // namespace os2::gpi::meta
