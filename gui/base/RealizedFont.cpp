// The font matcher and the realised-font lists.
#include "gui/base/RealizedFont.h"

#include "gui/base/DeviceMaps.h"
#include "gui/base/LuData.h"
#include "gui/base/OutputDevice.h"
#include "tools/memory/Locks.h"
#include "tools/text/CharSet.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Idle fonts a list keeps for reuse.
constexpr USHORT MAX_IDLE = 15;

// Hands out the owning pointer by reference, so that the getter can fill the slot and the delete
// function can empty it. With no LUDATA record the process-wide fallback serves instead.
std::unique_ptr<RealizedFontList>& GlobalListSlot()
{
    // Kept to the end of the process, as the devices that may still use it.
    static auto* fallback = new std::unique_ptr<RealizedFontList>;
    LUDATA* d = GetLUData();
    return d ? d->fonts.realizedFonts : *fallback;
}

LONG Distance(LONG a, LONG b)
{
    return a > b ? a - b : b - a;
}

// The request the list is searched with and the new font is made from.
struct Request
{
    String name;
    // Width and height are absolute pixel sizes. A 0 means none was asked for, and Match then
    // derives one for the device size.
    LONG width = 0;
    LONG height = 0;
    ULONG charSet = 0;
    ULONG family = 0;
    ULONG pitch = 0;
    ULONG weight = 0;
    ULONG italic = 0;
    SHORT orientation = 0;
    BYTE outline = 0;
    BYTE underline = 0;
    BYTE strikeout = 0;
    BYTE decoration = 0;
};

// Compares what was asked for, not the face that was chosen, so two different requests that end at
// the same face still get separate records. The generation test keeps out fonts matched against an
// older font set.
bool Fits(const RealizedFont& f, const Request& r, USHORT generation)
{
    return f.width == r.width && f.height == r.height && f.weight == r.weight && f.italic == r.italic &&
           f.outline == r.outline && f.underline == r.underline && f.strikeout == r.strikeout &&
           f.decoration == r.decoration && f.name == r.name && f.charSet == r.charSet &&
           f.family == r.family && f.pitch == r.pitch && f.orientation == r.orientation &&
           f.generation == generation;
}

// How well an entry's family name fits a name that was not found.
ULONG NameScore(const String& upperName, const DeviceFontEntry& e, const Request& r, BOOL printer)
{
    const String family = e.familyName.Upper();
    const USHORT m = upperName.Match(family);
    ULONG score = 0;
    // A result of 0xFFFF scores 200 if both names are equally long, otherwise the requested name's
    // length plus 10. A smaller result counts from 3 upwards: 5 gives 15, while 2 gives nothing.
    if (m == 0xFFFF)
        score = upperName.Len() == family.Len() ? 200 : upperName.Len() + 10u;
    else if (m >= 3)
        score = m + 10u;
    if (r.pitch && r.pitch == e.pitch)
        score += 100;
    if (r.family && r.family == e.family)
        score += 50;
    // The outline bonus only separates entries that already have something in common with the
    // request; an entry with no likeness stays at 0.
    if (score)
        score += (printer && e.deviceFont && e.outline) ? 5 : (e.outline ? 3 : 0);
    return score;
}

// The score of one face of the chosen family.
ULONG FaceScore(const DeviceFontEntry& e, const Request& r, BOOL printer, BOOL window)
{
    // On a printer the extra 100 puts an outline device font ahead of every other face before the
    // width penalty: it reaches at least 105 with the 4 added for outlines below, while another
    // face reaches at most 101.
    ULONG s = (printer && e.deviceFont && e.outline) ? 101 : 1;
    if (r.italic)
    {
        if (e.italic)
            s += e.italic == r.italic ? 26 : 25;
    }
    else if (!e.italic)
        s += 25;
    if (r.outline && e.outline)
        s += 25;
    // With no weight requested, normal weight is preferred. In a window, a family whose name
    // starts with "System" earns the same 30 whatever its weight.
    if (!r.weight)
    {
        if (e.weight == WEIGHT_NORMAL)
            s += 30;
        else if (window && e.familyName.Len() >= 6 && std::strncmp(e.familyName.GetStr(), "System", 6) == 0)
            s += 30;
        else if (e.weight == 6)
            s += 29;
        else if (e.weight == 4)
            s += 28;
    }
    else
    {
        const LONG d = Distance(static_cast<LONG>(e.weight), static_cast<LONG>(r.weight));
        s += d == 0 ? 30 : d == 1 ? 29 : d == 2 ? 27 : 0;
    }
    if (e.outline)
    {
        // An outline face scales, so its size needs no comparison. The 15 applies when a width or
        // a rotation is requested; without them, a bitmap face of exactly the right height gains
        // 16 against the 4 here.
        s += 4;
        if (r.width || r.orientation)
            s += 15;
    }
    else
    {
        // Bitmap faces are judged by the line height less the internal leading. A face that is too
        // tall loses one point against one equally far below: for a request of 16, a cell of 15
        // adds 10 and one of 17 adds 9.
        const LONG cell = e.lineHeight - e.internalLeading;
        const LONG dh = Distance(cell, r.height);
        ULONG add = dh == 0 ? 16 : dh == 1 ? 10 : dh == 2 ? 5 : 0;
        if (add && cell > r.height)
            --add;
        s += add;
        if (r.width)
        {
            const LONG dw = Distance(e.averageWidth, r.width);
            add = dw == 0 ? 4 : dw == 1 ? 3 : dw == 2 ? 2 : 0;
            if (add && e.averageWidth > r.width)
                --add;
            s += add;
        }
    }
    // The score is unsigned, so the penalty is subtracted only where the result stays above zero.
    if (s > e.widthPenalty)
        s -= e.widthPenalty;
    return s;
}

// Between two bitmap faces of equal score and name length: how far the line height lies below
// the requested height (above counts as far).
LONG BelowDistance(const DeviceFontEntry& e, LONG height)
{
    return e.lineHeight < height ? height - e.lineHeight : e.lineHeight + 10000;
}

// The chosen entry of the device's list, or null.
const DeviceFontEntry* ChooseEntry(const DeviceFontList& list, const Font& font, Request& r, BOOL printer,
                                   BOOL window)
{
    // Works on a copy: the request keeps the name asked for, under which the new font is later
    // found again.
    String name = r.name;
    if (name.Len() == 0)
        name = GetSubstituteFaceName(font);
    const DeviceFontEntry* taken = nullptr;
    LONG pos = -1;
    if (name.Len())
    {
        // A family name is looked up first. Failing that, an outline face with exactly this face
        // name is taken directly, without the scoring of faces below.
        pos = list.FindByName(name);
        if (pos < 0)
            for (ULONG i = 0; i < list.Count() && !taken; ++i)
                if (list.Get(i)->outline && list.Get(i)->faceName == name)
                    taken = list.Get(i);
    }
    if (!taken && pos < 0)
    {
        name = GetSubstituteFaceName(font);
        pos = list.FindByName(name);
        if (pos < 0)
        {
            const String upper = name.Upper();
            // The test for pos < 0 lets the first entry win even with a score of 0, so a list that
            // isn't empty yields some family here. Equal scores keep the earlier entry.
            ULONG best = 0;
            for (ULONG i = 0; i < list.Count(); ++i)
            {
                const ULONG s = NameScore(upper, *list.Get(i), r, printer);
                if (pos < 0 || s > best)
                {
                    best = s;
                    pos = static_cast<LONG>(i);
                }
            }
        }
    }
    if (taken || pos < 0)
        return taken;
    const String& familyName = list.Get(static_cast<ULONG>(pos))->familyName;
    // Backs up to the first face of the family, then scores forward until the family name changes.
    // This relies on the faces of a family standing next to each other in the list.
    ULONG first = static_cast<ULONG>(pos);
    while (first > 0 && list.Get(first - 1)->familyName == familyName)
        --first;
    const DeviceFontEntry* best = nullptr;
    ULONG bestScore = 0;
    for (ULONG i = first; i < list.Count() && list.Get(i)->familyName == familyName; ++i)
    {
        const DeviceFontEntry* e = list.Get(i);
        const ULONG s = FaceScore(*e, r, printer, window);
        bool wins = !best || s > bestScore;
        // On equal scores the shorter face name wins, so a name of 8 characters beats one of 13.
        // With equal lengths only two bitmap faces are compared further; otherwise the earlier
        // face stays.
        if (best && s == bestScore)
        {
            const USHORT a = e->faceName.Len(), b = best->faceName.Len();
            if (a != b)
                wins = a < b;
            else if (!e->outline && !best->outline)
                wins = BelowDistance(*e, r.height) < BelowDistance(*best, r.height);
        }
        if (wins)
        {
            best = e;
            bestScore = s;
        }
    }
    return best;
}

// The system character set is resolved first, so that it passes through the same table. A set
// without a case takes the code page of the chosen entry, or 0 when there is none.
USHORT CodePageFor(ULONG charSet, const DeviceFontEntry* entry)
{
    if (charSet == CHARSET_SYSTEM)
        charSet = GetSystemCharSet();
    switch (charSet)
    {
    case 3:
        return 437;
    case 4:
        return 850;
    case 5:
        return 860;
    case 6:
        return 861;
    case 7:
        return 863;
    case 8:
        return 865;
    case 10:
        return 65400;
    default:
        return entry ? static_cast<USHORT>(entry->codePage) : 0;
    }
}
} // namespace

RealizedFont::~RealizedFont()
{
    delete kerning;
}

RealizedFontList::~RealizedFontList()
{
    while (RealizedFont* f = m_head)
    {
        // The head moves on before the delete, because the link is stored in the record being
        // freed.
        m_head = f->next;
        delete f;
    }
}

// Walks the links rather than the records, so the head needs no special case. A font that is not
// in the list is left alone, which Release relies on for fonts dropped by NewGeneration.
void RealizedFontList::Unlink(RealizedFont* font)
{
    for (RealizedFont** p = &m_head; *p; p = &(*p)->next)
        if (*p == font)
        {
            *p = font->next;
            font->next = nullptr;
            return;
        }
}

// Used fonts leave the list but keep their old generation number; that mismatch is what makes
// Release delete them at their last reference. No idle font survives, hence the idle count of 0.
void RealizedFontList::NewGeneration(USHORT generation)
{
    RealizedFont* f = m_head;
    m_head = nullptr;
    while (f)
    {
        RealizedFont* next = f->next;
        f->next = nullptr;
        if (f->refCount == 0)
            delete f;
        f = next;
    }
    m_generation = generation;
    m_idleCount = 0;
}

void RealizedFontList::Release(RealizedFont* font)
{
    if (!font)
        return;
    LockLU(0);
    if (font->refCount && --font->refCount == 0)
    {
        if (font->generation != m_generation)
        {
            Unlink(font);
            delete font;
        }
        else if (m_idleCount < MAX_IDLE)
            ++m_idleCount;
        else
        {
            // This font would be the sixteenth idle one, so one idle font is deleted and the count
            // stays at 15. It may be the font just released, so a caller must not touch its
            // pointer afterwards. The loop has to stop there, as f is gone.
            USHORT idle = 0;
            for (RealizedFont* f = m_head; f; f = f->next)
                if (f->refCount == 0 && ++idle > MAX_IDLE - 1)
                {
                    Unlink(f);
                    delete f;
                    break;
                }
        }
    }
    UnlockLU(0);
}

// Turns the device's font into a request in pixels, reuses a listed font that fits, or else
// chooses a face, fills a new record and links it at the head.
RealizedFont* FontMatcher::Match(RealizedFontList& list, OutputDevice& device)
{
    const Font& font = device.GetFont();
    const Size size = device.LogicToPixel(font.GetSize());
    const USHORT generation = GetSystemFontGeneration();
    // Must come before the search, so that no font of an older generation is handed out.
    if (list.m_generation != generation)
        list.NewGeneration(generation);

    Request r;
    r.name = font.GetName();
    r.width = std::abs(size.Width());
    r.height = std::abs(size.Height());
    r.charSet = font.GetCharSet();
    r.family = font.GetFamily();
    r.pitch = font.GetPitch();
    r.weight = font.GetWeight();
    r.italic = font.GetItalic();
    r.orientation = static_cast<SHORT>(font.GetLineOrientation() % 3600);
    r.outline = font.IsOutline();
    BYTE wordLine = font.IsWordLineMode();
    ULONG underline = font.GetUnderline();
    ULONG strikeout = font.GetStrikeout();
    // Rotated text gives up word-line mode, and every kind of underline or strikeout is reduced to
    // a single line, which PM can draw itself.
    if (r.orientation)
    {
        wordLine = 0;
        underline = underline ? 1 : 0;
        strikeout = strikeout ? 1 : 0;
    }
    // In word-line mode the PM flags stay 0 and only decoration is set, so the lines are not drawn
    // twice.
    if (wordLine)
        r.decoration = (underline || strikeout) ? 1 : 0;
    else
    {
        r.underline = underline == 1;
        r.strikeout = strikeout == 1;
        // Kinds above 1 are left to the library: underline 2 alone gives underline 0 and
        // decoration 1.
        r.decoration = (underline > 1 || strikeout > 1) ? 1 : 0;
    }

    for (RealizedFont* f = list.m_head; f; f = f->next)
        if (Fits(*f, r, list.m_generation))
        {
            // A font taken up from idle no longer counts towards the 15 that are kept.
            if (f->refCount++ == 0 && list.m_idleCount)
                --list.m_idleCount;
            return f;
        }

    auto* f = new RealizedFont;
    // The record stores the request's values, not those of the chosen face, since Fits compares
    // these on the next search.
    f->name = r.name;
    f->width = r.width;
    f->height = r.height;
    f->charSet = r.charSet;
    f->family = r.family;
    f->pitch = r.pitch;
    f->weight = r.weight;
    f->italic = r.italic;
    f->orientation = r.orientation;
    f->outline = r.outline;
    f->underline = r.underline;
    f->strikeout = r.strikeout;
    f->decoration = r.decoration;
    f->attrs.usRecordLength = sizeof(FATTRS);

    const BOOL printer = device.GetOutDevType() == OUTDEV_PRINTER;
    const BOOL window = device.GetOutDevType() == OUTDEV_WINDOW;
    const DeviceFontEntry* entry = nullptr;
    if (DeviceFontList* fonts = device.GetDeviceFontList(); fonts && fonts->Count())
        entry = ChooseEntry(*fonts, font, r, printer, window);

    LONG w = r.width, h = r.height;
    BOOL upright = FALSE, light = FALSE;
    if (entry)
    {
        f->attrs.lMatch = entry->match;
        // Copies at most one character less than the field holds; the zeroed attrs supply the
        // terminator.
        std::strncpy(f->attrs.szFacename, entry->faceName.GetStr(), sizeof f->attrs.szFacename - 1);
        // A bitmap face exists in one size only, so its own measures replace the requested ones.
        if (!entry->outline)
        {
            w = entry->averageWidth;
            h = entry->lineHeight;
        }
        upright = entry->italic == ITALIC_NONE;
        light = entry->weight < 7;
    }
    f->attrs.usCodePage = CodePageFor(r.charSet, entry);
    const BOOL bitmapEntry = entry && !entry->outline;
    // Without any entry an outline font is requested too, as nothing fixes the size.
    if (!bitmapEntry)
        f->attrs.fsFontUse |= FATTR_FONTUSE_OUTLINE;
    // Italic and bold are asked of PM only where the chosen face lacks them, so a face that is
    // already slanted or heavy is not altered again.
    if (entry && r.italic && upright)
        f->attrs.fsSelection |= FATTR_SEL_ITALIC;
    if (entry && r.weight >= WEIGHT_BOLD && light)
        f->attrs.fsSelection |= FATTR_SEL_BOLD;
    if (r.outline)
        f->attrs.fsSelection |= FATTR_SEL_OUTLINE;
    if (r.underline)
        f->attrs.fsSelection |= FATTR_SEL_UNDERSCORE;
    if (r.strikeout)
        f->attrs.fsSelection |= FATTR_SEL_STRIKEOUT;
    // Set before the defaults for 0 are worked out below: the attributes keep a 0, and only
    // deviceWidth and deviceHeight receive the derived sizes.
    f->attrs.lMaxBaselineExt = h;
    f->attrs.lAveCharWidth = w;

    if (r.orientation)
    {
        if (!bitmapEntry)
            f->attrs.fsFontUse |= FATTR_FONTUSE_TRANSFORMABLE;
        // The direction is stored as cosine and sine times 1000: an orientation of 900 gives (0,
        // 1000).
        const double theta = r.orientation * 0.01745329251994 / 10;
        f->angleX = static_cast<LONG>(std::cos(theta) * 1000);
        f->angleY = static_cast<LONG>(std::sin(theta) * 1000);
    }

    if (h == 0)
    {
        // The nominal size is in tenths of a point, so 120 means 12 points; without an entry 10
        // points are used. Dividing after the conversion to pixels loses less to rounding.
        const LONG points = entry ? entry->nominalSize : 100;
        h = device.LogicToPixel(Size(0, points), MapMode(MAP_POINT)).Height() / 10;
    }
    if (w == 0)
    {
        const DeviceResolution& res = device.ImplGetResolution();
        // The width follows the height, corrected for unequal resolutions and rounded: height 20
        // at 360 by 180 gives (7200 + 90) / 180 = 40.
        w = res.x == res.y || res.y == 0 ? h : (h * res.x + res.y / 2) / res.y;
    }
    f->deviceWidth = w;
    f->deviceHeight = h;

    f->refCount = 1;
    f->generation = list.m_generation;
    if (printer)
    {
        // The counter cycles through 1 to 10, so the lcid runs from 2 to 11 and then starts again
        // at 2. A listed font that held the reused number is set to 0, so no two fonts in the list
        // share one.
        list.m_lcidCounter = static_cast<USHORT>(list.m_lcidCounter % 10 + 1);
        const USHORT lcid = static_cast<USHORT>(list.m_lcidCounter + 1);
        for (RealizedFont* o = list.m_head; o; o = o->next)
            if (o->lcid == lcid)
                o->lcid = 0;
        f->lcid = lcid;
    }
    f->next = list.m_head;
    list.m_head = f;
    return f;
}

RealizedFontList* GetGlobalRealizedFontList()
{
    std::unique_ptr<RealizedFontList>& slot = GlobalListSlot();
    if (!slot)
        slot.reset(new RealizedFontList);
    return slot.get();
}

void DeleteGlobalRealizedFontList()
{
    // Destroys the list with all its fonts, so pointers obtained earlier become invalid. The slot
    // is left empty, and a later call of the getter would create a new list.
    GlobalListSlot().reset();
}
