// lurc: compiles resource sources into resource bundles (os2/ResourceBundle.h).
//   lurc SOURCE -o BUNDLE       a bundle file
//   lurc SOURCE --inc FILE      the bundle as a comma-separated byte list for #include
//
// A source is a list of records; '#' starts a comment. Each record is a form, an id and a body:
//   String 1 "text"
//   Time 2 { hour 10 second 30 }                   (hour minute second hundredths)
//   Date 3 { year 2024 month 2 day 29 }
//   International 4 { language 1031 timeAM "am" }  (fields below)
//   ResStringArray 5 { "one" 1  "two" -2 }
//   Color 6 { name 3 }   Color 7 { red 0x1234 green 0 blue 0xFF00 }
//   Pen 8 { width 2 style 1 color { name 3 } }
//   Brush 9 { style 1 transparent 1 color { name 2 } fillColor { name 7 } }
//   Font 10 { name "Helv" height 12 weight 5 italic 1 kerning 1 color { name 1 } }
//   MapMode 11 { unit 0 origin 10 20 scaleX 1 2 scaleY 3 4 }
//   Resource 12 { word 1 long 70000 text "abc" bool 1   String 1 "a child" }
//   Record 400 13 { word 5 }                       (a generic record of any type)
//   Pointer 10000 { hotspot 1 29 rows "..##" ... } (32 rows of 32: . clear, # black, o white,
//                                                   ~ inverted; without rows a cross marks the
//                                                   hot spot)
//   RawBitmap 100 "logo.bmp"                       (a bitmap file, beside the source, as a
//                                                   module bitmap)
//   RawData 273 20000 "empty.dbf"                  (a file's bytes as they are, as a module
//                                                   resource of the type given)
//   Bitmap 14 { bitmap 100 name "logo" }           (a module bitmap; without one: none)
//   Icon 15 { style 1 pointer 10000 name "x" }     (a module pointer; without one: the style)
//   Image 16 { bitmap { bitmap 100 } mask { bitmap 101 } color { name 3 } }
//   ImageList 17 { bitmap { bitmap 100 } color { name 3 } ids 5 6 7 }   (or: count 3)
//   Brush 18 { bitmap { bitmap 100 } }             (a brush of a bitmap)
//
// Windows, dialogs and controls share the fields of the window part (each optional):
//   pos X Y   size W H   posUnit N   sizeUnit N      (map units; without them pixels)
//   style BITS   options N   helpId N   text "..."   helpText "..."   quickHelp "..."
//   extra N   uniqueId N   childCount N
// BITS are numbers or WB_ names (WB_MOVEABLE, WB_CLOSEABLE, WB_BORDER, WB_TABSTOP, WB_GROUP,
// WB_HIDE, WB_3DLOOK, WB_SORT, WB_DROPDOWN, WB_SCALE, WB_REPEAT, WB_OK, WB_YES_NO, WB_DEF_NO ...)
// joined by '|'; options bit 0x1 disables the window, 0x2 makes its size the output size. Any
// record may nest in a window's body (controls, strings, bitmaps ...): they follow in source order
// as its nested records, found by type and id while the window's record is open, each (type, id)
// once. childCount N makes the window build its first N nested records itself as its children;
// without it the program builds its controls from their ids.
//   Window 20 { pos 0 0 size 640 480 style WB_HIDE   FixedText 1 { text "a child" } }
//   WorkWindow 21 { showState 2 icon { style 1 } }  (0 normal, 1 minimized, 2 maximized)
//   Dialog 22 { ... }   ModelessDialog 23 { ... }   ModalDialog 2016 { text "Readme" ... }
//   Control 13 { class "ProgressBar" size 200 12 } (a control of the program's class "NAME";
//                                                   the record holds the window part only)
//   Button, PushButton, OKButton, CancelButton, HelpButton, SpinButton, FixedText, FixedLine,
//   GroupBox, ScrollBarBox: the window part only. The others add, each field optional:
//   RadioButton 1 { checked 1 }   CheckBox 2 { checked 1 }
//   TriStateBox 3 { state 2 noTriState 0 }          (0 off, 1 on, 2 don't know)
//   Edit 4 { maxTextLen 260 }   MultiLineEdit 5 { maxTextLen 0 }   SpinField 19 { maxTextLen 4 }
//   ComboBox 6 { maxTextLen 8 entries "one" "two" }
//   ListBox 7 { selected 0 entries "one" "two" 7 }  (a number after an entry is its value;
//   MultiListBox 8 { ... }                          without selected none is selected)
//   FixedBitmap 9 { bitmap { bitmap 100 } }   FixedImage 10 { image { bitmap { bitmap 100 } } }
//   FixedIcon 11 { icon { style 1 } }
//   ScrollBar 12 { range 0 100 thumbPos 0 pageSize 1 lineSize 1 visibleSize 0 }  (the defaults)
//   ImageButton 14 { image { ... } displayMode 3 checked 1 }
//   MenuButton 15 { menu { MenuItem 1 { text "~One" } } }
//   MoreButton 16 { extended 1 mapUnit 12 delta 40 }
//   TabControl 17 { TabPageEntry 1 { pageId 10 text "General" pageResId 500 } TabPageEntry 2 {} }
//                                                   (its nested records are its pages)
//   TabPageEntry 18 { pageId 1 text "Files" }       (a page id defaults to 1)
// Message boxes:
//   MessBox 1008 { buttons WB_OK title "Installation" text "..." }
//   InfoBox 1  WarningBox 2  ErrorBox 3  QueryBox 4 { buttons WB_YES_NO defaultButton WB_DEF_NO
//                                          text "..." helpText "..." helpId 5 systemModal 1 }
// Menus, accelerators, key codes and the application record:
//   Menu 100 { title "File" defaultItem 2
//       MenuItem 1 { text "~Open" keyCode KEY_O | KEY_MOD1 helpText "..." helpId 7 bits
//                    MIB_AUTOCHECK checked 1 disabled 1 bitmap { bitmap 100 } }
//       MenuItem 0 { separator 1 }
//       MenuItem 2 { text "~Recent" menu { MenuItem 3 { text "a.txt" } } } }  (a sub-menu)
//   Accelerator 5 { text "keys"  key 10 KEY_F3                (an item of a key alone)
//       AcceleratorItem 11 { keyCode KEYFUNC_COPY disabled 1 accelerator { key 12 KEY_A } } }
//   KeyCode 6 { KEY_DELETE | KEY_SHIFT }
// A key code is KEY_ names (KEY_0..KEY_9, KEY_A..KEY_Z, KEY_F1..KEY_F24, KEY_RETURN, KEY_ESCAPE,
// KEY_TAB, KEY_DELETE ...) with KEY_SHIFT, KEY_MOD1 (Ctrl), KEY_MOD2 (Alt) or numbers joined by
// '|', or one standard function (KEYFUNC_NEW .. KEYFUNC_PROPERTIES). Item ids are the record ids.
//   Application 1002 { icon { name "app.ico" } font { ... } menu { ... } international { ... }
//                      look 1 }                 (the program's application record; look: 3D)
//
// Fields are written in record order whatever their order in the source; optional fields set
// their flag bits. Records are keyed by type and id; what the record layout cannot hold (sizes
// above 65535, ids above 32767, numbers out of their word, nesting deeper than a reader opens)
// is refused, as are unknown forms and fields and a field given twice.
#include "gui/tools/rc/Compiler.h"
#include "os2/ResourceBundle.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace lurc;

namespace
{
Bytes Bundle(const std::vector<Record>& records)
{
    using namespace os2::bundle;
    Bytes out(kMagic, kMagic + 4);
    PutWord(out, kVersion);
    if (records.size() > 0xFFFF)
        throw Failure{"more records than a bundle holds"};
    PutWord(out, static_cast<long long>(records.size()));
    std::uint64_t offset = kHeaderSize + records.size() * kEntrySize;
    for (const Record& r : records)
    {
        PutWord(out, r.type);
        PutWord(out, r.id);
        PutWord(out, static_cast<long long>(offset & 0xFFFF));
        PutWord(out, static_cast<long long>(offset >> 16));
        PutWord(out, static_cast<long long>(r.bytes.size() & 0xFFFF));
        PutWord(out, static_cast<long long>(r.bytes.size() >> 16));
        offset += r.bytes.size();
    }
    for (const Record& r : records)
        out.insert(out.end(), r.bytes.begin(), r.bytes.end());
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[2], "-o") != 0 && std::strcmp(argv[2], "--inc") != 0))
    {
        std::fprintf(stderr, "usage: lurc SOURCE -o BUNDLE | lurc SOURCE --inc FILE\n");
        return 2;
    }
    const std::optional<std::string> read = ReadWholeFile(argv[1]);
    if (!read)
    {
        std::fprintf(stderr, "lurc: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string& source = *read;
    Bytes bundle;
    try
    {
        const std::string sourcePath = argv[1];
        const std::size_t slash = sourcePath.rfind('/');
        bundle = Bundle(
            Compiler(source, slash == std::string::npos ? std::string() : sourcePath.substr(0, slash + 1))
                .Run());
    }
    catch (const Failure& f)
    {
        std::fprintf(stderr, "%s:%s\n", argv[1], f.text.c_str());
        return 1;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "lurc: %s: %s\n", argv[1], e.what());
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    if (std::strcmp(argv[2], "-o") == 0)
        out.write(reinterpret_cast<const char*>(bundle.data()), static_cast<std::streamsize>(bundle.size()));
    else
    {
        std::ostringstream text;
        for (std::size_t i = 0; i < bundle.size(); ++i)
            text << static_cast<unsigned>(bundle[i]) << (i % 24 == 23 ? ",\n" : ",");
        out << text.str() << "\n";
    }
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "lurc: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
