// Message boxes: a title, a text, an icon and a set of buttons shown by the system's message
// box; Execute returns which button was pressed. The four derived boxes preset the icon and take
// the application window's text as title.
#pragma once

#include "gui/app/Dialog.h"

inline constexpr SHORT WINDOW_INFOBOX = 305;
inline constexpr SHORT WINDOW_WARNINGBOX = 306;
inline constexpr SHORT WINDOW_ERRORBOX = 307;
inline constexpr SHORT WINDOW_QUERYBOX = 308;

// Message-box style bits.
inline constexpr WinBits WB_OK = 0x0010;
inline constexpr WinBits WB_OK_CANCEL = 0x0020;
inline constexpr WinBits WB_YES_NO = 0x0040;
inline constexpr WinBits WB_YES_NO_CANCEL = 0x0080;
inline constexpr WinBits WB_RETRY_CANCEL = 0x0100;
inline constexpr WinBits WB_DEF_OK = 0x0200;
inline constexpr WinBits WB_DEF_CANCEL = 0x0400;
inline constexpr WinBits WB_DEF_RETRY = 0x0800;
inline constexpr WinBits WB_DEF_YES = 0x1000;
inline constexpr WinBits WB_DEF_NO = 0x2000;

// Results.
inline constexpr SHORT RET_CANCEL = 0;
inline constexpr SHORT RET_OK = 1;
inline constexpr SHORT RET_YES = 2;
inline constexpr SHORT RET_NO = 3;
inline constexpr SHORT RET_RETRY = 4;

// The fields of a message-box record after its header.
struct MessBoxRecord
{
    WinBits style = 0;
    ULONG helpId = 0;
    String title, text, helpText;
};
// FALSE when the record ends before its fields do.
BOOL ParseMessBoxRecord(const BYTE* data, ULONG size, MessBoxRecord& record);

class MessBox : public ModalDialog
{
public:
    MessBox(Window* parent, WinBits winBits, const String& title, const String& text);
    MessBox(Window* parent, const ResId& id);
    ~MessBox() override;

    SHORT Execute() override;

    void SetMessText(const String& text) { m_text = text; }
    const String& GetMessText() const { return m_text; }
    // The system supplies the button texts.
    void SetButtonText(USHORT, const String&) {}
    // The MB_ flags of a box with these style bits.
    static ULONG GetPMStyle(WinBits winBits);

protected:
    // The derived boxes: the application window's text as title and their icon.
    void ImplPreset(ULONG iconFlag);

private:
    void ImplInitBox(Window* parent, SHORT type, WinBits winBits);

    String m_text;
    ULONG m_pmStyle = 0;
};

class InfoBox : public MessBox
{
public:
    InfoBox(Window* parent, const String& text);
    InfoBox(Window* parent, const ResId& id);
    ~InfoBox() override;
};

class WarningBox : public MessBox
{
public:
    WarningBox(Window* parent, WinBits winBits, const String& text);
    WarningBox(Window* parent, const ResId& id);
    ~WarningBox() override;
};

class ErrorBox : public MessBox
{
public:
    ErrorBox(Window* parent, WinBits winBits, const String& text);
    ErrorBox(Window* parent, const ResId& id);
    ~ErrorBox() override;
};

class QueryBox : public MessBox
{
public:
    QueryBox(Window* parent, WinBits winBits, const String& text);
    QueryBox(Window* parent, const ResId& id);
    ~QueryBox() override;
};
