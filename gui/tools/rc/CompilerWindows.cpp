// The window forms: windows, dialogs and controls (the window part, then each class's own
// fields), message boxes and tab page entries.
#include "gui/tools/rc/Compiler.h"

#include <map>
#include <utility>

namespace lurc
{
// What a control reads after the window part of its record.
enum class Own
{
    None,
    Control, // none, but the class of the program's control is named
    Checked,
    TriState,
    // Shared by Edit, MultiLineEdit and SpinField, which all add just the maximum text length.
    Edit,
    ComboBox,
    ListBox,
    FixedBitmap,
    FixedImage,
    FixedIcon,
    ScrollBar,
    ImageButton,
    MenuButton,
    MoreButton,
    TabControl,
    WorkWindow,
};

// One row of the table below: the form's name in a source, the type of its record, and the group
// of own fields that ReadWindow accepts and writes for it.
struct WindowForm
{
    const char* name;
    std::uint16_t type;
    Own own;
};

namespace
{
// A form that adds no new kind of field needs only a row here. A new Own value also needs its
// fields in the loop of ReadWindow and a case in its switch.
const WindowForm kWindowForms[] = {
    {"Window", 309, Own::None},
    {"WorkWindow", 311, Own::WorkWindow},
    {"Dialog", 314, Own::None},
    {"ModelessDialog", 315, Own::None},
    {"ModalDialog", 316, Own::None},
    {"Control", 324, Own::Control},
    {"Button", 325, Own::None},
    {"PushButton", 326, Own::None},
    {"OKButton", 327, Own::None},
    {"CancelButton", 328, Own::None},
    {"HelpButton", 329, Own::None},
    {"ImageButton", 330, Own::ImageButton},
    {"MenuButton", 331, Own::MenuButton},
    {"MoreButton", 332, Own::MoreButton},
    {"SpinButton", 333, Own::None},
    {"RadioButton", 334, Own::Checked},
    {"CheckBox", 335, Own::Checked},
    {"TriStateBox", 336, Own::TriState},
    {"Edit", 337, Own::Edit},
    {"MultiLineEdit", 338, Own::Edit},
    {"ComboBox", 339, Own::ComboBox},
    {"ListBox", 340, Own::ListBox},
    {"MultiListBox", 341, Own::ListBox},
    {"FixedText", 342, Own::None},
    {"FixedLine", 343, Own::None},
    {"FixedBitmap", 344, Own::FixedBitmap},
    {"FixedImage", 345, Own::FixedImage},
    {"FixedIcon", 346, Own::FixedIcon},
    {"GroupBox", 347, Own::None},
    {"ScrollBar", 348, Own::ScrollBar},
    {"ScrollBarBox", 349, Own::None},
    {"SpinField", 352, Own::Edit},
    {"TabControl", 370, Own::TabControl},
};

// Kept apart from the window forms because a message box has no window part and nests no records;
// ReadMessBox reads its body. No type here may be 0, which MessBoxType returns for an unknown
// form.
const std::pair<const char*, std::uint16_t> kMessBoxes[] = {
    {"MessBox", 304}, {"InfoBox", 305}, {"WarningBox", 306}, {"ErrorBox", 307}, {"QueryBox", 308}};

// The style bits by name; a name several classes share with one value is listed once.
const std::vector<Named>& StyleNames()
{
    // One list serves every window form and the button words of message boxes, so a value can
    // stand under several names: 0x0010 is WB_TABSTOP, WB_SIZEABLE and WB_OK. Names are joined by
    // '|', so WB_BORDER|WB_TABSTOP gives 0x0011.
    static const std::vector<Named> names = {
        {"WB_BORDER", 0x0001},        {"WB_CLIPCHILDREN", 0x0002},  {"WB_3DLOOK", 0x0004},
        {"WB_TABSTOP", 0x0010},       {"WB_SIZEABLE", 0x0010},      {"WB_GROUP", 0x0020},
        {"WB_MOVEABLE", 0x0020},      {"WB_MINABLE", 0x0040},       {"WB_MAXABLE", 0x0080},
        {"WB_CLOSEABLE", 0x0100},     {"WB_DIALOGCONTROL", 0x0200}, {"WB_APP", 0x0400},
        {"WB_SYSTEMMODAL", 0x4000},   {"WB_HIDE", 0x8000},          {"WB_OK", 0x0010},
        {"WB_OK_CANCEL", 0x0020},     {"WB_YES_NO", 0x0040},        {"WB_YES_NO_CANCEL", 0x0080},
        {"WB_RETRY_CANCEL", 0x0100},  {"WB_DEF_OK", 0x0200},        {"WB_DEF_CANCEL", 0x0400},
        {"WB_DEF_RETRY", 0x0800},     {"WB_DEF_YES", 0x1000},       {"WB_DEF_NO", 0x2000},
        {"WB_DEFBUTTON", 0x0100},     {"WB_SORT", 0x0100},          {"WB_DROPDOWN", 0x0800},
        {"WB_SCALE", 0x0040},         {"WB_REPEAT", 0x4000},        {"WB_SPIN", 0x0800},
        {"WB_OWNTRACKING", 0x0200},   {"WB_ZOOMABLE", 0x0080},      {"WB_DOCKABLE", 0x4000},
        {"WB_FACEVARIANT1", 0x0400},  {"WB_FACEVARIANT2", 0x0800},  {"WB_HSPLITTER", 0x1000},
        {"WB_FLATSPLITDRAW", 0x1000}, {"WB_READONLY", 0x0080},      {"WB_HSCROLL", 0x1000},
        {"WB_VSCROLL", 0x2000},
    };
    return names;
}

// The fields of the window part, in record order, with their mask bits (0 for the fixed ones).
struct WindowPart
{
    // Tells which optional fields follow. ReadWindow sets a bit when it reads the field and Put
    // tests it, so both must use the same values.
    std::uint16_t mask = 0;
    long long options = 0, style = 0, helpId = 0, posUnit = 10, x = 0, y = 0, sizeUnit = 10, w = 0, h = 0,
              childCount = 0, extra = 0, unique = 0;
    std::string text, helpText, quickHelp;

    void Put(Bytes& out) const
    {
        // The first four values are written for every window. With pos, size and text given, the
        // mask is 0x0006 | 0x0030 | 0x0080 = 0x00B6, and after the help id come x, y, width,
        // height and the text.
        PutWord(out, mask);
        PutWord(out, options);
        PutWord(out, style);
        PutLong(out, helpId);
        if (mask & 0x0001)
            PutWord(out, posUnit);
        // x and y are read together and set both bits of 0x0006, so testing one bit is enough for
        // the pair.
        if (mask & 0x0002)
            PutLong(out, x), PutLong(out, y);
        if (mask & 0x0008)
            PutWord(out, sizeUnit);
        // Width and height likewise share 0x0030, of which one bit is tested.
        if (mask & 0x0010)
            PutLong(out, w), PutLong(out, h);
        // Writes the number the source gave, which may be smaller than the number of records
        // nested.
        if (mask & 0x0040)
            PutWord(out, childCount);
        if (mask & 0x0080)
            PutText(out, text);
        if (mask & 0x0100)
            PutText(out, helpText);
        if (mask & 0x0200)
            PutText(out, quickHelp);
        if (mask & 0x0800)
            PutLong(out, extra);
        if (mask & 0x1000)
            PutLong(out, unique);
    }
};
} // namespace

const WindowForm* Compiler::FindWindowForm(const std::string& name)
{
    // The match is exact, with case. The pointer returned goes into a static table, so it stays
    // valid and nobody has to free it.
    for (const WindowForm& f : kWindowForms)
        if (name == f.name)
            return &f;
    return nullptr;
}

std::uint16_t Compiler::MessBoxType(const std::string& form)
{
    // A handful of rows, so a plain search does; as with the window forms, case counts.
    for (const auto& [name, type] : kMessBoxes)
        if (form == name)
            return type;
    return 0;
}

void Compiler::ReadChild(Bytes& children, std::vector<std::pair<std::uint16_t, std::uint16_t>>& seen,
                         int& count)
{
    // Kept before the read, because afterwards the token is already past the nested record and a
    // message would name the wrong line.
    const int line = m_tok.line;
    const Record child = ReadRecord(false, kMaxRecord);
    // Type and id together make the key: a PushButton 1 (326, 1) and an Edit 1 (337, 1) can stand
    // side by side, but a second PushButton 1 is refused.
    for (const auto& key : seen)
        if (key.first == child.type && key.second == child.id)
            throw Failure{"line " + std::to_string(line) + ": type " + std::to_string(child.type) + " id " +
                          std::to_string(child.id) + " nested twice in one record"};
    seen.emplace_back(child.type, child.id);
    // Children keep their source order, and are added only once the check has passed.
    Append(children, child.bytes);
    ++count;
}

void Compiler::ReadWindow(const WindowForm& form, Record& r, Bytes& own, Bytes& children)
{
    // Only the type is set on the record here. The id stays as the caller has it, and the bytes go
    // back in two parts: `own` for the window and class fields, `children` for the nested records.
    r.type = form.type;
    Expect(Tok::Open, "'{'");
    WindowPart part;
    std::vector<std::string> given;
    // Fields may come in any order in the source; they wait here under their names until the
    // switch below writes them in record order. An entry exists only for a field that was given,
    // which is how defaults and flags are decided.
    std::map<std::string, Bytes> fields; // the class's own fields given, as their bytes
    long long entries = 0;               // of a list or combo box
    std::vector<std::pair<std::uint16_t, std::uint16_t>> seen;
    int nested = 0;
    while (m_tok.kind == Tok::Name)
    {
        const std::string name = m_tok.text;
        // Tested before Once, so that one body can hold many records of the same form. The token
        // is not advanced, since ReadRecord has to see the form's name itself.
        if (IsRecordName(name))
        {
            ReadChild(children, seen, nested);
            continue;
        }
        Once(given, name);
        Advance();
        // For a field that is a single word: checks the range and stores the word under the
        // field's own name, which also serves in the message.
        const auto word = [&](long long low, long long high)
        { PutWord(fields[name], Number(low, high, name.c_str())); };
        if (name == "pos")
        {
            // The comma operator fixes the order, so x is read before y.
            part.x = LongValue("x"), part.y = LongValue("y");
            part.mask |= 0x0006;
        }
        else if (name == "size")
        {
            part.w = LongValue("width"), part.h = LongValue("height");
            part.mask |= 0x0030;
        }
        else if (name == "posUnit" || name == "sizeUnit")
        {
            (name == "posUnit" ? part.posUnit : part.sizeUnit) = Number(0, 0xFFFF, name.c_str());
            part.mask |= name == "posUnit" ? 0x0001 : 0x0008;
        }
        else if (name == "style")
            part.style = Bits("style", StyleNames(), 0xFFFF);
        else if (name == "options")
            part.options = Number(0, 0xFFFF, "options");
        else if (name == "helpId")
            part.helpId = LongValue("helpId");
        else if (name == "childCount")
        {
            // Only noted here, as more nested records may still follow; it is compared with their
            // number after the closing brace.
            part.childCount = Number(0, 0xFFFF, "childCount");
            part.mask |= 0x0040;
        }
        else if (name == "text" || name == "helpText" || name == "quickHelp")
        {
            (name == "text"       ? part.text
             : name == "helpText" ? part.helpText
                                  : part.quickHelp) = Text(name.c_str());
            part.mask |= name == "text" ? 0x0080 : name == "helpText" ? 0x0100 : 0x0200;
        }
        else if (name == "extra" || name == "uniqueId")
        {
            (name == "extra" ? part.extra : part.unique) = LongValue(name.c_str());
            part.mask |= name == "extra" ? 0x0800 : 0x1000;
        }
        else if (form.own == Own::Control && name == "class")
            Text("class"); // the program's class: the record holds no more than a plain control's
        else if ((form.own == Own::Checked || form.own == Own::ImageButton) && name == "checked")
            word(0, 1);
        else if (form.own == Own::TriState && name == "state")
            word(0, 2);
        else if (form.own == Own::TriState && name == "noTriState")
            word(0, 1);
        else if ((form.own == Own::Edit || form.own == Own::ComboBox) && name == "maxTextLen")
            word(0, 0xFFFF);
        else if (form.own == Own::ListBox && name == "selected")
            word(0, 0xFFFF);
        else if ((form.own == Own::ListBox || form.own == Own::ComboBox) && name == "entries")
        {
            // Creates the entry even when no text follows; the list is then written with a count
            // of 0 and no bytes after it. The reference stays good in the loop, as a map does not
            // move its elements.
            Bytes& out = fields[name];
            // The list has no closing mark: it ends at the first token that is not a text,
            // normally the next field's name or the brace.
            while (m_tok.kind == Tok::Text)
            {
                PutText(out, Text("entry"));
                // A list box entry has its 32-bit value, 0 unless a number follows the text.
                if (form.own == Own::ListBox)
                    PutLong(out, m_tok.kind == Tok::Number ? LongValue("value") : 0);
                // The count goes into one word, so 65535 entries pass and one more is refused.
                if (++entries > 0xFFFF)
                    Fail("more entries than a word counts");
            }
        }
        else if (form.own == Own::FixedBitmap && name == "bitmap")
            fields[name] = ReadNested(275);
        else if ((form.own == Own::FixedImage || form.own == Own::ImageButton) && name == "image")
            fields[name] = ReadNested(291);
        else if ((form.own == Own::FixedIcon || form.own == Own::WorkWindow) && name == "icon")
            fields[name] = ReadNested(274);
        else if (form.own == Own::ScrollBar && name == "range")
        {
            // Both words go under the same key, the minimum first. Two separate statements keep
            // the reads in that order.
            PutWord(fields[name], SignedWord("minimum"));
            PutWord(fields[name], SignedWord("maximum"));
        }
        else if (form.own == Own::ScrollBar &&
                 (name == "thumbPos" || name == "pageSize" || name == "lineSize" || name == "visibleSize"))
            word(-32768, 32767);
        else if (form.own == Own::ImageButton && name == "displayMode")
            word(0, 0xFFFF);
        else if (form.own == Own::MenuButton && name == "menu")
            fields[name] = ReadNested(284);
        else if (form.own == Own::MoreButton && name == "extended")
            word(0, 1);
        else if (form.own == Own::MoreButton && name == "mapUnit")
            word(0, 0xFFFF);
        else if (form.own == Own::MoreButton && name == "delta")
            word(-32768, 32767);
        else if (form.own == Own::WorkWindow && name == "showState")
            word(0, 2);
        else
            Fail(std::string(form.name) + " has no field " + name);
    }
    Expect(Tok::Close, "a field, a nested record or '}'");
    // Fewer than nested is accepted, more is not: with three nested records, childCount 2 passes
    // and 4 fails. A childCount not given is 0 and passes, and its bit stays clear.
    if (part.childCount > nested)
        Fail("childCount " + std::to_string(part.childCount) + ": the record nests only " +
             std::to_string(nested) + " records");

    // The window part comes first in the bytes, so it must be put before any of the class's fields
    // below.
    part.Put(own);
    // For fields without a flag bit, which the record must hold in any case: the bytes given, or
    // the fallback as one word.
    const auto put = [&](const char* name, long long fallback)
    {
        // count is asked first because operator[] would add an empty entry for a field not given.
        if (fields.count(name))
            Append(own, fields[name]);
        else
            PutWord(own, fallback);
    };
    // A flag word, then the fields given, in record order.
    const auto flagged = [&](std::initializer_list<std::pair<const char*, unsigned>> order)
    {
        // Two passes over the same list, since the word with all the bits stands before the first
        // field. An ImageButton with image and checked gives 0x1 | 0x4 = 0x5, then the image
        // record, then the checked word.
        unsigned flags = 0;
        for (const auto& [name, bit] : order)
            if (fields.count(name))
                flags |= bit;
        PutWord(own, flags);
        for (const auto& [name, bit] : order)
            if (fields.count(name))
                Append(own, fields[name]);
    };
    switch (form.own)
    {
    case Own::None:
    // A control's class name was read and dropped, so like the plain forms it ends with the window
    // part.
    case Own::Control:
        break;
    case Own::Checked:
        put("checked", 0);
        break;
    case Own::TriState:
        // Both words are written whether given or not, the state first.
        put("state", 0), put("noTriState", 0);
        break;
    case Own::Edit:
        put("maxTextLen", 0);
        break;
    case Own::ComboBox:
    case Own::ListBox:
        // A combo box leads with its edit field; a list box without a selected position has
        // none selected.
        if (form.own == Own::ComboBox)
            put("maxTextLen", 0);
        else
            put("selected", 0xFFFF);
        // The count is written even when it is 0. A list box with two entries and no selection
        // gives 0xFFFF, 2, then each text followed by its value.
        PutWord(own, entries);
        if (fields.count("entries"))
            Append(own, fields["entries"]);
        break;
    case Own::FixedBitmap:
        // Even a single optional field goes behind a flag word: without a bitmap the word 0 is all
        // that is written.
        flagged({{"bitmap", 0x1}});
        break;
    case Own::FixedImage:
        flagged({{"image", 0x1}});
        break;
    case Own::FixedIcon:
        flagged({{"icon", 0x1}});
        break;
    case Own::ScrollBar:
        // Without a range the scroll bar runs from 0 to 100. Given or not, two words are written
        // here, so the four that follow keep their places.
        if (fields.count("range"))
            Append(own, fields["range"]);
        else
            PutWord(own, 0), PutWord(own, 100);
        // Written in this fixed order whatever the order in the source, with a page and a line of
        // 1 when not given.
        put("thumbPos", 0), put("pageSize", 1), put("lineSize", 1), put("visibleSize", 0);
        break;
    case Own::ImageButton:
        flagged({{"image", 0x1}, {"displayMode", 0x2}, {"checked", 0x4}});
        break;
    case Own::MenuButton:
        flagged({{"menu", 0x1}});
        break;
    case Own::MoreButton:
        flagged({{"extended", 0x1}, {"mapUnit", 0x2}, {"delta", 0x4}});
        break;
    case Own::TabControl:
        // The pages are the nested records, counted from the first.
        PutWord(own, nested ? 0x1 : 0);
        if (nested)
            PutWord(own, nested);
        break;
    case Own::WorkWindow:
        // Written by hand and not with `flagged`, because the show state, which has no bit, stands
        // between the flag word and the icon.
        PutWord(own, fields.count("icon") ? 0x1 : 0);
        put("showState", 0);
        if (fields.count("icon"))
            Append(own, fields["icon"]);
        break;
    }
}

// Button word, default word, help id, system-modal switch, title, text, help text.
Bytes Compiler::ReadMessBox()
{
    Expect(Tok::Open, "'{'");
    std::vector<std::string> given;
    // There is no mask in this record: a field not given is written as 0 or as an empty text, so
    // these starting values reach the bytes.
    long long buttons = 0, defaultButton = 0, helpId = 0, systemModal = 0;
    std::string title, text, helpText;
    while (m_tok.kind == Tok::Name)
    {
        const std::string name = m_tok.text;
        // Tested first, so that a nested form is reported as such and not as an unknown field.
        if (IsRecordName(name))
            Fail("a message box nests no records");
        Once(given, name);
        Advance();
        // Both words take the style names: WB_YES_NO for the buttons is 0x0040, and WB_DEF_YES for
        // the default button is 0x1000.
        if (name == "buttons" || name == "defaultButton")
            (name == "buttons" ? buttons : defaultButton) = Bits(name.c_str(), StyleNames(), 0xFFFF);
        else if (name == "helpId")
            helpId = LongValue("helpId");
        else if (name == "systemModal")
            systemModal = Flag("systemModal");
        else if (name == "title" || name == "text" || name == "helpText")
            (name == "title" ? title : name == "text" ? text : helpText) = Text(name.c_str());
        else
            Fail("a message box has no field " + name);
    }
    Expect(Tok::Close, "a field or '}'");
    Bytes own;
    // The order here is the record's layout and does not depend on the order in the source.
    PutWord(own, buttons);
    PutWord(own, defaultButton);
    PutLong(own, helpId);
    PutWord(own, systemModal);
    PutText(own, title);
    PutText(own, text);
    PutText(own, helpText);
    return own;
}

// Flags, then by 0x0001 the page id, 0x0002 the tab text, 0x0008 the page's resource id.
Bytes Compiler::ReadTabPageEntry()
{
    Expect(Tok::Open, "'{'");
    std::vector<std::string> given;
    unsigned flags = 0;
    long long pageId = 1, pageResId = 0;
    std::string text;
    while (m_tok.kind == Tok::Name)
    {
        const std::string name = m_tok.text;
        Once(given, name);
        Advance();
        // The bit is set after the value has been read, and it alone decides whether the field is
        // written; a page id given as 0 is therefore kept.
        if (name == "pageId")
            pageId = Number(0, 0xFFFF, "pageId"), flags |= 0x1;
        else if (name == "text")
            text = Text("text"), flags |= 0x2;
        else if (name == "pageResId")
            pageResId = Number(0, 0xFFFF, "pageResId"), flags |= 0x8;
        else
            Fail("TabPageEntry has no field " + name);
    }
    Expect(Tok::Close, "a field or '}'");
    Bytes own;
    // With text and pageResId given, the flags are 0x2 | 0x8 = 0xA, followed by the text and the
    // resource id. An empty entry gives the word 0 alone.
    PutWord(own, flags);
    if (flags & 0x1)
        PutWord(own, pageId);
    if (flags & 0x2)
        PutText(own, text);
    if (flags & 0x8)
        PutWord(own, pageResId);
    return own;
}
} // namespace lurc
