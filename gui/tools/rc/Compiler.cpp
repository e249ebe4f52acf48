/*
 * Compiles a textual description of resources into binary records, each with its type, id and
 * bytes. The constructor loads the first token and Run then reads records up to the end of the
 * source. The readers share one current token, m_tok: they test it, take its value and call
 * Advance, so each starts on its first unread token and leaves the one after its part. Simple
 * forms are described by a table that ReadFields interprets, while the others have readers of
 * their own. Bodies are built first and WithHeader puts the sizes in front, so nested records are
 * finished before those around them. Errors leave as a Failure that carries a line number.
 */
#include "gui/tools/rc/Compiler.h"

#include <map>
#include <set>
#include <utility>

namespace lurc
{
// Selects how ReadFields parses a value and lays it out. A new kind needs a case in the switch
// there.
enum class Kind
{
    Word,
    Bool,
    Text,
    Long,
    Color,  // an embedded colour record
    Bitmap, // an embedded bitmap record
};

struct Field
{
    const char* name;
    Kind kind;
    int group; // flag word (0, 1) or -1 for a fixed field
    // Set in the flag word when the field is given; not used for a fixed field.
    unsigned bit;
    // Written as a single word whatever the kind, so a fixed field has to be of a kind that takes
    // one word, as Word and Bool do.
    long long fallback = 0; // of a fixed field
};

struct Form
{
    const char* name;
    std::uint16_t type;
    int flagWords;
    std::vector<Field> fields; // fixed fields first (record order), then flagged by bit
};

namespace
{
// The order of the fields in a form is their order in the record, whatever order the source gives
// them in. The table is built on the first call and lives on, so pointers to its forms and fields
// stay valid.
const std::vector<Form>& Forms()
{
    static const std::vector<Form> forms = {
        {"Time",
         288,
         1,
         {{"hour", Kind::Word, 0, 0x1},
          {"minute", Kind::Word, 0, 0x2},
          {"second", Kind::Word, 0, 0x4},
          {"hundredths", Kind::Word, 0, 0x8}}},
        {"Date",
         289,
         1,
         {{"year", Kind::Word, 0, 0x1}, {"month", Kind::Word, 0, 0x2}, {"day", Kind::Word, 0, 0x4}}},
        {"International",
         290,
         2,
         {{"language", Kind::Word, 0, 0x0001},
          {"formatLanguage", Kind::Word, 0, 0x0002},
          {"dateFormat", Kind::Word, 0, 0x0004},
          {"dateDayLeadingZero", Kind::Bool, 0, 0x0008},
          {"dateMonthLeadingZero", Kind::Bool, 0, 0x0010},
          {"dateCentury", Kind::Bool, 0, 0x0020},
          {"longDateFormat", Kind::Word, 0, 0x0040},
          {"longDateDayOfWeekFormat", Kind::Word, 0, 0x0080},
          {"longDateDayOfWeekSep", Kind::Text, 0, 0x0100},
          {"longDateDayLeadingZero", Kind::Bool, 0, 0x0200},
          {"longDateDaySep", Kind::Text, 0, 0x0400},
          {"longDateMonthFormat", Kind::Word, 0, 0x0800},
          {"longDateMonthSep", Kind::Text, 0, 0x1000},
          {"longDateCentury", Kind::Bool, 0, 0x2000},
          {"longDateYearSep", Kind::Text, 0, 0x4000},
          {"timeFormat", Kind::Word, 0, 0x8000},
          {"timeLeadingZero", Kind::Bool, 1, 0x0001},
          {"timeAM", Kind::Text, 1, 0x0002},
          {"timePM", Kind::Text, 1, 0x0004},
          {"numLeadingZero", Kind::Bool, 1, 0x0008},
          {"numDigits", Kind::Word, 1, 0x0010},
          {"currPositiveFormat", Kind::Word, 1, 0x0020},
          {"currNegativeFormat", Kind::Word, 1, 0x0040},
          {"currDigits", Kind::Word, 1, 0x0080},
          {"numTrailingZeros", Kind::Bool, 1, 0x0100},
          {"measurementSystem", Kind::Word, 1, 0x0200}}},
        {"Color",
         278,
         0,
         {{"red", Kind::Word, -1, 0},
          {"green", Kind::Word, -1, 0},
          {"blue", Kind::Word, -1, 0},
          {"name", Kind::Word, -1, 0, 255}}},
        {"Pen",
         280,
         1,
         {{"width", Kind::Word, -1, 0}, {"style", Kind::Word, -1, 0, 1}, {"color", Kind::Color, 0, 0x1}}},
        {"Brush",
         277,
         1,
         {{"style", Kind::Word, -1, 0, 1},
          {"transparent", Kind::Bool, -1, 0},
          {"color", Kind::Color, 0, 0x1},
          {"fillColor", Kind::Color, 0, 0x2},
          {"bitmap", Kind::Bitmap, 0, 0x4}}},
        {"Font",
         279,
         1,
         {{"family", Kind::Word, -1, 0},
          {"weight", Kind::Word, -1, 0},
          {"charSet", Kind::Word, -1, 0},
          {"pitch", Kind::Word, -1, 0},
          {"align", Kind::Word, -1, 0},
          {"underline", Kind::Word, -1, 0},
          {"strikeout", Kind::Word, -1, 0},
          {"height", Kind::Word, -1, 0},
          {"width", Kind::Word, -1, 0},
          {"charOrientation", Kind::Word, -1, 0},
          {"lineOrientation", Kind::Word, -1, 0},
          {"style", Kind::Word, -1, 0}, // 0x1 transparent, 0x2 shadow, 0x4 outline, 0x8 kerning
          {"italic", Kind::Word, 0, 0x01},
          {"wordLine", Kind::Word, 0, 0x02},
          {"name", Kind::Text, 0, 0x04},
          {"styleName", Kind::Text, 0, 0x08},
          {"color", Kind::Color, 0, 0x10},
          {"fillColor", Kind::Color, 0, 0x20}}},
        {"MapMode",
         281,
         0,
         {{"unit", Kind::Word, -1, 0},
          {"originX", Kind::Word, -1, 0},
          {"originY", Kind::Word, -1, 0},
          {"scaleXNum", Kind::Word, -1, 0, 1},
          {"scaleXDen", Kind::Word, -1, 0, 1},
          {"scaleYNum", Kind::Word, -1, 0, 1},
          {"scaleYDen", Kind::Word, -1, 0, 1}}},
    };
    return forms;
}
} // namespace

Compiler::Compiler(std::string source, std::string directory)
    : m_lex(std::move(source)), m_dir(std::move(directory))
{
    // Run and the readers expect a token to be loaded already. A source that cannot be read as
    // tokens may thus fail here, before Run.
    Advance();
}

std::vector<Record> Compiler::Run()
{
    std::vector<Record> records;
    std::set<std::pair<std::uint16_t, std::uint16_t>> seen;
    while (m_tok.kind != Tok::End)
    {
        // Kept because ReadRecord moves past the record, and the message should name the line it
        // starts on.
        const int line = m_tok.line;
        Record r = ReadRecord(true, kMaxRecord);
        // Only the pair has to be unique: a Menu 5 and an Icon 5 give (284, 5) and (274, 5) and
        // can stand together, while Pointer 7 and RawData 1 7 both give (1, 7) and clash.
        if (!seen.insert({r.type, r.id}).second)
            throw Failure{"line " + std::to_string(line) + ": type " + std::to_string(r.type) + " id " +
                          std::to_string(r.id) + " given twice"};
        records.push_back(std::move(r));
    }
    return records;
}

// Does not return, which callers with a result rely on: ReadNestedForm ends in this call. The line
// reported is that of the current token, so code that has already read further throws its own
// Failure with a saved line.
void Compiler::Fail(const std::string& what) const
{
    throw Failure{"line " + std::to_string(m_tok.line) + ": " + what};
}

// Both limits are allowed values. The checks come before Advance, so an error names the line of
// the number itself.
long long Compiler::Number(long long low, long long high, const char* what)
{
    if (m_tok.kind != Tok::Number)
        Fail(std::string(what) + ": a number is expected");
    const long long v = m_tok.number;
    if (v < low || v > high)
        Fail(std::string(what) + ": " + std::to_string(v) + " does not fit");
    Advance();
    return v;
}

// Combines names and numbers joined by bars: with names worth 1 and 4, "a | b | 8" gives 13. The
// limit applies to each written number, not to the values of the names. After a bar another name
// or number has to follow.
long long Compiler::Bits(const char* what, const std::vector<Named>& names, long long high)
{
    long long bits = 0;
    while (true)
    {
        if (m_tok.kind == Tok::Name)
        {
            const Named* found = nullptr;
            for (const Named& n : names)
                if (m_tok.text == n.name)
                    found = &n;
            if (!found)
                Fail(std::string(what) + ": unknown name " + m_tok.text);
            bits |= found->value;
            Advance();
        }
        else
            bits |= Number(0, high, what);
        if (m_tok.kind != Tok::Bar)
            return bits;
        Advance();
    }
}

// Keeps the names met so far in the caller's list, so the caller needs one list for each body it
// reads.
void Compiler::Once(std::vector<std::string>& given, const std::string& field) const
{
    for (const std::string& g : given)
        if (g == field)
            Fail(field + " given twice");
    given.push_back(field);
}

std::string Compiler::Text(const char* what)
{
    if (m_tok.kind != Tok::Text)
        Fail(std::string(what) + ": a quoted text is expected");
    // Copied before Advance, which replaces the current token.
    std::string t = m_tok.text;
    Advance();
    return t;
}

void Compiler::Expect(Tok kind, const char* what)
{
    if (m_tok.kind != kind)
        Fail(std::string(what) + " is expected");
    Advance();
}

// Writes four words, namely id, type, whole size and own size, then the own bytes and the nested
// records. Both sizes include the header, so the own size is also the offset of the first nested
// record. With an eight-byte header, 6 own and 20 nested bytes give the sizes 34 and 14. The line
// is passed in because the token is past the record by now.
Bytes Compiler::WithHeader(std::uint16_t id, std::uint16_t type, const Bytes& own, const Bytes& children,
                           int line)
{
    const std::size_t ownSize = kHeader + own.size(), total = ownSize + children.size();
    if (total > kMaxRecord)
        throw Failure{"line " + std::to_string(line) + ": a record of " + std::to_string(total) +
                      " bytes does not fit the 16-bit size"};
    Bytes out;
    PutWord(out, id);
    PutWord(out, type);
    PutWord(out, static_cast<long long>(total));
    PutWord(out, static_cast<long long>(ownSize));
    out.insert(out.end(), own.begin(), own.end());
    out.insert(out.end(), children.begin(), children.end());
    return out;
}

// `room`: the bytes the record may take within the records around it.
Record Compiler::ReadRecord(bool topLevel, std::size_t room)
{
    if (m_tok.kind != Tok::Name)
        Fail("a record form is expected");
    const std::string form = m_tok.text;
    const int line = m_tok.line;
    // Tested before Advance, because OpenGeneric reads the form name from the token itself. Of the
    // forms here only the generic ones are given the room; for the others the size check in
    // WithHeader decides.
    if (IsGeneric(form))
        return ReadGeneric(room);
    Advance();
    Record r;
    // The three module resources return early with their bare bytes: they get no header, are not
    // held to its 16-bit sizes, and may use ids up to 0xFFFF instead of 0x7FFF.
    if (form == "Pointer")
    {
        if (!topLevel)
            Fail("a pointer is a module resource, not a nested record");
        r.type = 1;
        r.id = static_cast<std::uint16_t>(Number(0, 0xFFFF, "id"));
        r.bytes = ReadPointer();
        return r;
    }
    if (form == "RawBitmap")
    {
        if (!topLevel)
            Fail("a raw bitmap is a module resource, not a nested record");
        r.type = 2;
        r.id = static_cast<std::uint16_t>(Number(0, 0xFFFF, "id"));
        r.bytes = ReadFile(Text("file name"));
        return r;
    }
    if (form == "RawData")
    {
        if (!topLevel)
            Fail("raw data is a module resource, not a nested record");
        r.type = static_cast<std::uint16_t>(Number(0, 0xFFFF, "type"));
        r.id = static_cast<std::uint16_t>(Number(0, 0xFFFF, "id"));
        r.bytes = ReadFile(Text("file name"));
        return r;
    }
    // Named here so that the message can say where the item belongs; otherwise it would be
    // reported as an unknown form.
    if (form == "MenuItem" || form == "AcceleratorItem")
        Fail(std::string("a ") + form + " belongs in the body of a " +
             (form == "MenuItem" ? "menu" : "accelerator"));
    r.id = static_cast<std::uint16_t>(Number(0, 0x7FFF, "id"));
    Bytes own, children;
    // Records inside records are read by recursion: as deep as a reader can open them.
    const Nesting nesting(*this);
    // A window is the one form here that can fill the nested records as well; the branches after
    // it leave children empty.
    if (const WindowForm* window = FindWindowForm(form))
        ReadWindow(*window, r, own, children);
    else if (const std::uint16_t box = MessBoxType(form))
    {
        r.type = box;
        own = ReadMessBox();
    }
    else if (form == "TabPageEntry")
    {
        r.type = 372;
        own = ReadTabPageEntry();
    }
    else if (form == "Menu")
    {
        r.type = 284;
        own = ReadMenuBody();
    }
    else if (form == "Accelerator")
    {
        r.type = 282;
        own = ReadAcceleratorBody();
    }
    else if (form == "KeyCode")
    {
        r.type = 287;
        Expect(Tok::Open, "'{'");
        own = ReadKeyCode();
        Expect(Tok::Close, "'}'");
    }
    else if (form == "Application")
    {
        r.type = 259;
        own = ReadApplication();
    }
    else if (form == "Bitmap")
    {
        r.type = 275;
        own = ReadBitmapFields();
    }
    else if (form == "Icon")
    {
        r.type = 274;
        own = ReadIconFields();
    }
    else if (form == "Image" || form == "ImageList")
    {
        r.type = form == "Image" ? 291 : 292;
        own = ReadImageFields(form == "ImageList");
    }
    else if (form == "String")
    {
        r.type = 273;
        PutText(own, Text("String"));
    }
    else if (form == "ResStringArray")
    {
        r.type = 374;
        Expect(Tok::Open, "'{'");
        // The count stands before the entries but is known only after them, so they are collected
        // apart.
        Bytes entries;
        long long count = 0;
        while (m_tok.kind == Tok::Text)
        {
            PutText(entries, Text("entry"));
            PutLong(entries, LongValue("value"));
            // The 65535th entry is still accepted and the next one fails, as the count is written
            // as a word.
            if (++count > 0xFFFF)
                Fail("more entries than a word counts");
        }
        Expect(Tok::Close, "an entry or '}'");
        PutWord(own, count);
        own.insert(own.end(), entries.begin(), entries.end());
    }
    else
    {
        // The table comes last, so a form handled above would never be looked up in it. The id has
        // been read by now, hence the saved line in the error.
        const Form* f = nullptr;
        for (const Form& each : Forms())
            if (form == each.name)
                f = &each;
        if (!f)
            throw Failure{"line " + std::to_string(line) + ": unknown form " + form};
        r.type = f->type;
        own = ReadFields(*f);
    }
    r.bytes = WithHeader(r.id, r.type, own, children, line);
    return r;
}

// Generic records ("Resource", "Record") hold own fields and then nested records of any
// form. They nest as deep as the 16-bit sizes allow, so they are read with a stack of the
// records still open rather than by recursion.
struct Compiler::OpenRecord
{
    Record record;
    Bytes own, children;
    int line;
    // The most bytes this record may take, header included, so that the records around it can
    // still state their sizes.
    std::size_t room;
};

// Reads the head up to the brace and makes the record the innermost open one. "Resource 5 {" has
// the fixed type 272, while "Record 300 5 {" gives its type before the id. The push may move the
// stack's elements, so references into it do not survive this call.
void Compiler::OpenGeneric(std::vector<OpenRecord>& open, std::size_t room)
{
    const bool resource = m_tok.text == "Resource";
    OpenRecord r{{}, {}, {}, m_tok.line, room};
    Advance();
    r.record.type = resource ? 272 : static_cast<std::uint16_t>(Number(0, 0xFFFF, "type"));
    r.record.id = static_cast<std::uint16_t>(Number(0, 0x7FFF, "id"));
    Expect(Tok::Open, "'{'");
    open.push_back(std::move(r));
}

Record Compiler::ReadGeneric(std::size_t room)
{
    std::vector<OpenRecord> open;
    OpenGeneric(open, room);
    // Each pass takes one own field, one nested record or one closing brace, always for the
    // innermost open record.
    while (true)
    {
        OpenRecord& top = open.back();
        if (m_tok.kind == Tok::Name)
        {
            const std::string name = m_tok.text;
            if (name == "word" || name == "bool" || name == "long" || name == "text")
            {
                // The header gives one size for all own bytes, which lie before the nested
                // records, so a later field could not keep its place.
                if (!top.children.empty())
                    Fail("own fields come before the nested records");
                Advance();
                if (name == "word")
                    PutWord(top.own, WordValue("word"));
                else if (name == "bool")
                    PutWord(top.own, Number(0, 1, "bool"));
                else if (name == "long")
                    PutLong(top.own, LongValue("long"));
                else
                    PutText(top.own, Text("text"));
                continue;
            }
            // Checked before going down, so that no nesting outgrows what the sizes hold.
            const std::size_t used = kHeader + top.own.size() + top.children.size();
            if (used + kHeader > top.room)
                Fail("a nested record does not fit the 16-bit size of the records around it");
            if (IsGeneric(name))
            {
                // The reference to the top may be stale after this call, so the loop starts again
                // and fetches it anew.
                OpenGeneric(open, top.room - used);
                continue;
            }
            // A form with a reader of its own comes back complete with its header. Passing false
            // makes the module resources fail here.
            const Record child = ReadRecord(false, top.room - used);
            top.children.insert(top.children.end(), child.bytes.begin(), child.bytes.end());
            continue;
        }
        Expect(Tok::Close, "a field, a nested record or '}'");
        // Taken off the stack before its header is made, so that the back of the stack is then the
        // record around it, which receives the finished bytes.
        OpenRecord done = std::move(open.back());
        open.pop_back();
        done.record.bytes = WithHeader(done.record.id, done.record.type, done.own, done.children, done.line);
        if (open.empty())
            return std::move(done.record);
        Bytes& into = open.back().children;
        into.insert(into.end(), done.record.bytes.begin(), done.record.bytes.end());
    }
}

Bytes Compiler::ReadColor()
{
    return ReadNestedForm("Color");
}

Bytes Compiler::ReadNestedForm(const char* name)
{
    // Taken before the fields are read, for a size error. An embedded record has no id in the
    // source and gets 0.
    const int line = m_tok.line;
    for (const Form& f : Forms())
        if (std::string(name) == f.name)
            return WithHeader(0, f.type, ReadFields(f), {}, line);
    Fail(std::string("no form ") + name);
}

// Works in two steps: the values are first collected by name, in any order, and then written in
// the order of the table. Checks between fields can thus wait until the whole body is known.
Bytes Compiler::ReadFields(const Form& form)
{
    Expect(Tok::Open, "'{'");
    std::map<std::string, Bytes> given;
    // Stays -1 until a style bit is mentioned. "shadow 0" makes it 0, which still counts as giving
    // the style.
    long long fontStyle = -1;
    bool anyChannel = false;
    while (m_tok.kind == Tok::Name)
    {
        std::string name = m_tok.text;
        Advance();
        // Pairs and style bits in their own spelling.
        if (form.type == 281 && (name == "origin" || name == "scaleX" || name == "scaleY"))
        {
            const std::string first = name == "origin" ? "originX" : name + "Num";
            const std::string second = name == "origin" ? "originY" : name + "Den";
            PutWord(given[first], WordValue(first.c_str()));
            PutWord(given[second], WordValue(second.c_str()));
            continue;
        }
        if (form.type == 279 &&
            (name == "transparent" || name == "shadow" || name == "outline" || name == "kerning"))
        {
            const long long bit = name == "transparent" ? 1
                                  : name == "shadow"    ? 2
                                  : name == "outline"   ? 4
                                                        : 8;
            // Bits add up: "transparent 1 outline 1" gives 5.
            fontStyle = (fontStyle < 0 ? 0 : fontStyle) | (Number(0, 1, name.c_str()) ? bit : 0);
            continue;
        }
        const Field* field = nullptr;
        for (const Field& f : form.fields)
            if (name == f.name)
                field = &f;
        if (!field)
            Fail(std::string(form.name) + " has no field " + name);
        if (given.count(name))
            Fail(name + " given twice");
        // This creates the map entry, and from here on the field counts as given, so the check for
        // a repeat has to come first.
        Bytes& out = given[name];
        switch (field->kind)
        {
        case Kind::Word:
            PutWord(out, WordValue(field->name));
            break;
        case Kind::Bool:
            PutWord(out, Number(0, 1, field->name));
            break;
        case Kind::Long:
            PutLong(out, LongValue(field->name));
            break;
        case Kind::Text:
            PutText(out, Text(field->name));
            break;
        case Kind::Color:
            // The whole embedded record is stored, header included.
            out = ReadColor();
            break;
        case Kind::Bitmap:
            out = ReadNested(275);
            break;
        }
        if (form.type == 278 && name != "name")
            anyChannel = true;
    }
    Expect(Tok::Close, "a field or '}'");
    // Stored under the plain field name, so the writing step below needs no special case for the
    // bits.
    if (form.type == 279 && fontStyle >= 0)
    {
        if (given.count("style"))
            Fail("style given both as a word and as bits");
        PutWord(given["style"], fontStyle);
    }
    // The channels and the name are all fixed fields, so the record holds all four words either
    // way: "name 3" gives 0, 0, 0, 3, and "red 9" gives 9, 0, 0, 255 with the fallback as the
    // name.
    if (form.type == 278 && anyChannel && given.count("name"))
        Fail("a colour is either named or given by its channels");

    Bytes own;
    std::uint16_t flags[2] = {0, 0};
    // For a Time with hour and second the flag word is 0x1 | 0x4 = 5, and just those two words
    // follow it.
    for (const Field& f : form.fields)
        if (f.group >= 0 && given.count(f.name))
            flags[f.group] |= static_cast<std::uint16_t>(f.bit);
    // The flag words lead, except that the second flag word of International follows the
    // fields of the first.
    if (form.flagWords >= 1)
        PutWord(own, flags[0]);
    // Fixed fields have no flag, so one that is not given is still written, with its fallback;
    // otherwise the values after it would move.
    for (const Field& f : form.fields)
        if (f.group < 0)
        {
            if (given.count(f.name))
                own.insert(own.end(), given[f.name].begin(), given[f.name].end());
            else
                PutWord(own, f.fallback);
        }
    for (int group = 0; group < form.flagWords; ++group)
    {
        // Written even when it is 0. An International with timeFormat and timeAM gives 0x8000, the
        // format, 0x0002 and then the text.
        if (group == 1)
            PutWord(own, flags[1]);
        for (const Field& f : form.fields)
            if (f.group == group && given.count(f.name))
                own.insert(own.end(), given[f.name].begin(), given[f.name].end());
    }
    return own;
}

// Bitmap: u16 not read, u16 module bitmap id (0xFFFF none), name.
Bytes Compiler::ReadBitmapFields()
{
    Expect(Tok::Open, "'{'");
    long long id = 0xFFFF;
    std::string name;
    while (m_tok.kind == Tok::Name)
    {
        const std::string field = m_tok.text;
        Advance();
        if (field == "bitmap")
            id = Number(0, 0xFFFF, "bitmap");
        else if (field == "name")
            name = Text("name");
        else
            Fail("Bitmap has no field " + field);
    }
    Expect(Tok::Close, "bitmap, name or '}'");
    Bytes own;
    PutWord(own, 0);
    PutWord(own, id);
    // Also written when no name was given, as an empty text, so the record keeps its three parts.
    PutText(own, name);
    return own;
}

// Reads the body of a record embedded in another and gives it the id 0. Types without a case are
// read as an Image but keep the type passed in, so a new embedded type with another body needs its
// own case.
Bytes Compiler::ReadNested(std::uint16_t type)
{
    const int line = m_tok.line;
    Bytes own;
    switch (type)
    {
    case 274:
        own = ReadIconFields();
        break;
    case 275:
        own = ReadBitmapFields();
        break;
    case 282:
        own = ReadAcceleratorBody();
        break;
    case 284:
        own = ReadMenuBody();
        break;
    default:
        own = ReadImageFields(false);
        break;
    }
    return WithHeader(0, type, own, {}, line);
}

// The keys are the flag bits, and the order says how the bytes follow the flag word. Keys 1 and 4
// with the order 4, 1 give the word 5, then the bytes of 4, then those of 1. Each key has to
// appear in the order, or its flag would be set without its bytes.
Bytes Compiler::Flagged(std::map<unsigned, Bytes>& fields, std::initializer_list<unsigned> order)
{
    unsigned flags = 0;
    for (const auto& [bit, bytes] : fields)
        flags |= bit;
    Bytes own;
    PutWord(own, flags);
    for (const unsigned bit : order)
        if (fields.count(bit))
            Append(own, fields[bit]);
    return own;
}

// Icon: u16 style, u16 not read, u16 module pointer id (0xFFFF: the style), name.
Bytes Compiler::ReadIconFields()
{
    Expect(Tok::Open, "'{'");
    long long style = 0, pointer = 0xFFFF;
    std::string name;
    while (m_tok.kind == Tok::Name)
    {
        const std::string field = m_tok.text;
        Advance();
        if (field == "style")
            style = Number(0, 5, "style");
        else if (field == "pointer")
            pointer = Number(0, 0xFFFF, "pointer");
        else if (field == "name")
            name = Text("name");
        else
            Fail("Icon has no field " + field);
    }
    Expect(Tok::Close, "style, pointer, name or '}'");
    Bytes own;
    PutWord(own, style);
    PutWord(own, 0);
    PutWord(own, pointer);
    PutText(own, name);
    return own;
}

// Image and ImageList: u16 flags, then the nested bitmap, mask and colour records that are
// given; a list then has its ids (bit 3) or its count (bit 4).
Bytes Compiler::ReadImageFields(bool list)
{
    Expect(Tok::Open, "'{'");
    // Kept apart until the end, so the parts are written in a fixed order whatever the order in
    // the source.
    Bytes bitmap, mask, color, tail;
    std::uint16_t flags = 0;
    while (m_tok.kind == Tok::Name)
    {
        const std::string field = m_tok.text;
        Advance();
        // Called before the value is read, so a repeated field fails without its second value
        // being parsed.
        const auto once = [&](std::uint16_t bit)
        {
            if (flags & bit)
                Fail(field + " given twice");
            flags |= bit;
        };
        if (field == "bitmap")
            once(0x1), bitmap = ReadNested(275);
        else if (field == "mask")
            once(0x2), mask = ReadNested(275);
        else if (field == "color")
            once(0x4), color = ReadColor();
        else if (list && field == "ids")
        {
            once(0x8);
            std::vector<long long> ids;
            // The list ends at the first token that is no number. It is stored behind its length:
            // "ids 10 11 12" gives 3, 10, 11, 12.
            while (m_tok.kind == Tok::Number)
                ids.push_back(Number(1, 0xFFFF, "id"));
            if (ids.empty() || ids.size() > 0xFFFF)
                Fail("ids: one to 65535 numbers");
            PutWord(tail, static_cast<long long>(ids.size()));
            for (long long id : ids)
                PutWord(tail, id);
        }
        else if (list && field == "count")
            once(0x10), PutWord(tail, Number(1, 0xFFFF, "count"));
        else
            Fail(std::string(list ? "ImageList" : "Image") + " has no field " + field);
    }
    Expect(Tok::Close, "a field or '}'");
    // Bits 0x8 and 0x10 together: both forms share the tail, which is to hold just one of them.
    if ((flags & 0x18) == 0x18)
        Fail("an image list has either ids or a count");
    Bytes own;
    PutWord(own, flags);
    for (const Bytes* part : {&bitmap, &mask, &color, &tail})
        own.insert(own.end(), part->begin(), part->end());
    return own;
}

Bytes Compiler::ReadFile(const std::string& name)
{
    // The directory is put in front as it stands, so it has to end with its own separator. A name
    // that starts with a slash is used unchanged.
    const std::string path = name.empty() || name[0] == '/' ? name : m_dir + name;
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes)
        Fail("cannot read " + path);
    if (bytes->size() > 0xFFFFFFFFull)
        Fail(path + " is too large");
    return Bytes(bytes->begin(), bytes->end());
}

// A 32 x 32 colour pointer, 4 bits per pel: bitmap array header, the AND/XOR mask header with
// its two colours, the colour header with the 16 standard colours, then the bits (bottom row
// first; the XOR mask is the lower half of the mask bitmap).
Bytes Compiler::ReadPointer()
{
    Expect(Tok::Open, "'{'");
    // -1 stands for a hot spot not given, as real values run from 0 to 31. Both are set together,
    // so the check below needs only one of them.
    long long hotX = -1, hotY = -1;
    std::vector<std::string> rows;
    while (m_tok.kind == Tok::Name)
    {
        const std::string name = m_tok.text;
        Advance();
        if (name == "hotspot")
        {
            hotX = Number(0, 31, "hot spot x");
            hotY = Number(0, 31, "hot spot y");
        }
        else if (name == "rows")
        {
            while (m_tok.kind == Tok::Text)
            {
                // Tested on the token before it is taken, so the error names the line of the
                // faulty row.
                if (m_tok.text.size() != 32 || m_tok.text.find_first_not_of(".#o~") != std::string::npos)
                    Fail("a row is 32 of . # o ~");
                rows.push_back(Text("row"));
            }
            // Leaving "rows" out selects the cross drawn below, but "rows" without any text fails
            // here.
            if (rows.size() != 32)
                Fail("a pointer has 32 rows");
        }
        else
            Fail("Pointer has no field " + name);
    }
    Expect(Tok::Close, "hotspot, rows or '}'");
    if (hotX < 0)
        Fail("a pointer needs its hot spot");
    if (rows.empty())
    {
        // A cross of black with a white rim through the hot spot (rows top first).
        rows.assign(32, std::string(32, '.'));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                // The hot spot's y counts from the bottom while the rows run from the top: with y
                // = 5 the centre lies in rows[26]. Arms that would pass the edge are cut off,
                // since only pels of the picture are visited.
                const int dx = x - static_cast<int>(hotX), dy = (31 - y) - static_cast<int>(hotY);
                const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
                // The black arms reach 7 pels from the centre. The rim is one pel around them and
                // reaches 8, so (1, 1) is white and (2, 2) stays clear.
                if ((ax == 0 && ay <= 7) || (ay == 0 && ax <= 7))
                    rows[y][x] = '#';
                else if ((ax <= 1 && ay <= 8) || (ay <= 1 && ax <= 8))
                    rows[y][x] = 'o';
            }
    }
    static const std::uint8_t vga[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                            {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                            {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                            {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    // Offsets from the start of the data: 14 bytes of array header, 26 + 6 for the mask header and
    // its colours, and 26 + 48 for the colour header and its colours make 120. The mask takes 64
    // rows of 4 bytes, so the colour bits start at 376. A change to any of these parts has to
    // change the offsets too.
    const unsigned maskBits = 120, colorBits = maskBits + 4 * 64;
    Bytes b;
    b.push_back('B'), b.push_back('A');
    PutLong32(b, 40), PutLong32(b, 0), PutWord(b, 1024), PutWord(b, 768);
    // Writes 26 bytes, the last 12 of which are the size, width, height, planes and bit count.
    // Both bitmaps carry the same hot spot.
    auto header = [&](unsigned cy, unsigned bitCount, unsigned bits)
    {
        b.push_back('C'), b.push_back('P');
        PutLong32(b, 26), PutWord(b, hotX), PutWord(b, hotY), PutLong32(b, bits);
        PutLong32(b, 12), PutWord(b, 32), PutWord(b, cy), PutWord(b, 1), PutWord(b, bitCount);
    };
    // 64 rows, because the XOR and the AND mask, 32 rows each, share this bitmap.
    header(64, 1, maskBits);
    b.insert(b.end(), {0, 0, 0, 255, 255, 255});
    header(32, 4, colorBits);
    for (const auto& c : vga)
        b.insert(b.end(), {c[2], c[1], c[0]}); // blue, green, red
    // 32 pels take 4 bytes at one bit and 16 bytes at four bits.
    Bytes xorMask(4 * 32, 0), andMask(4 * 32, 0), color(16 * 32, 0);
    for (int row = 0; row < 32; ++row)
    {
        const std::string& r = rows[31 - row]; // bottom row first
        for (int x = 0; x < 32; ++x)
        {
            // The leftmost pel is the highest bit: x = 10 is 0x20 in byte 1 of the row.
            const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            const char c = r[x];
            // An AND bit keeps the screen and an XOR bit inverts it, so '.' is transparent and '~'
            // inverts. The other two characters set neither bit and show their colour.
            if (c == '.' || c == '~')
                andMask[row * 4 + x / 8] |= bit;
            if (c == '~')
                xorMask[row * 4 + x / 8] |= bit;
            const std::uint8_t index = c == 'o' ? 15 : 0;
            // Two pels share a byte, the even one in the upper half: 'o' at x = 4 alone gives
            // 0xF0, and at x = 5 as well 0xFF.
            color[row * 16 + x / 2] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
        }
    }
    // The order has to agree with the offsets in the headers: 120 + 128 + 128 is 376, where the
    // colour bits begin, and their 512 bytes bring the whole to 888.
    b.insert(b.end(), xorMask.begin(), xorMask.end());
    b.insert(b.end(), andMask.begin(), andMask.end());
    b.insert(b.end(), color.begin(), color.end());
    return b;
}
} // namespace lurc
