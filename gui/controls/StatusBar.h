// The bar along the bottom of a frame: a line of text and a row of items (framed fields with an
// id, a width and a text, or drawn by the program), or a progress mode with a caption and a row
// of blocks filling up to 100 %. The bar draws itself; items can be clicked and show help.
#pragma once

#include "gui/app/Window.h"
#include "gui/base/Brush.h"
#include "gui/base/Pen.h"
#include "tools/containers/Link.h"

#include <memory>
#include <vector>

inline constexpr SHORT WINDOW_STATUSBAR = 368;

// Style bits: items from the left edge with autosize items sharing the free width, or (the
// default) items at the right edge with the text filling the space left of them.
inline constexpr WinBits WB_STATUSBAR_LEFT = 0x0100;
inline constexpr WinBits WB_STATUSBAR_RIGHT = 0x0400;

// Item bits.
inline constexpr USHORT SIB_LEFT = 0x0001;
inline constexpr USHORT SIB_CENTER = 0x0002;
inline constexpr USHORT SIB_RIGHT = 0x0004;
inline constexpr USHORT SIB_IN = 0x0008;
inline constexpr USHORT SIB_OUT = 0x0010;
inline constexpr USHORT SIB_FLAT = 0x0020;
inline constexpr USHORT SIB_AUTOSIZE = 0x0040;
inline constexpr USHORT SIB_USERDRAW = 0x0080;

inline constexpr USHORT STATUSBAR_APPEND = 0xFFFF;
inline constexpr USHORT STATUSBAR_ITEM_NOTFOUND = 0xFFFF;

class UserDrawEvent
{
public:
    UserDrawEvent(OutputDevice* device, const Rectangle& rect, USHORT itemId)
        : m_device(device), m_rect(rect), m_itemId(itemId)
    {
    }
    OutputDevice* GetDevice() const { return m_device; }
    const Rectangle& GetRect() const { return m_rect; }
    USHORT GetItemId() const { return m_itemId; }

private:
    OutputDevice* m_device;
    Rectangle m_rect;
    USHORT m_itemId;
};

// Blocks nOldValue / nValuePerBlock up to nNewValue / nValuePerBlock (values in hundredths of a
// percent) in the device's fill brush; above 100 % the last block blinks as the value rises.
void DrawProgress(Window* pWin, const Point& rPos, long nGap, long nBlockWidth, long nBlockHeight,
                  unsigned short nOldValue, unsigned short nNewValue, unsigned short nValuePerBlock);

class StatusBar : public Window
{
public:
    StatusBar(Window* pParent, unsigned short nWinBits = WB_BORDER | WB_3DLOOK | WB_STATUSBAR_RIGHT);
    StatusBar(Window* pParent, const ResId& rResId);
    ~StatusBar() override;

    virtual long Click();
    virtual long DoubleClick();
    virtual void UserDraw(const UserDrawEvent& rEvent);

    void MouseButtonDown(const MouseEvent& rEvent) override;
    void Paint(const Rectangle& rRect) override;
    void Resize() override;
    void RequestHelp(const HelpEvent& rEvent) override;

    void InsertItem(unsigned short nId, unsigned long nWidth, unsigned short nBits = SIB_CENTER | SIB_IN,
                    long nOffset = 5, unsigned short nPos = STATUSBAR_APPEND);
    void RemoveItem(unsigned short nId);
    void Clear();
    void CopyItems(const StatusBar& rBar);
    void ShowItem(unsigned short nId);
    void HideItem(unsigned short nId);
    BOOL IsItemVisible(unsigned short nId) const;
    void ShowItems();
    void HideItems();
    BOOL AreItemsVisible() const { return m_itemsShown; }

    unsigned short GetItemCount() const { return static_cast<unsigned short>(m_items.size()); }
    unsigned short GetItemId(unsigned short nPos) const;
    unsigned short GetItemId(const Point& rPos) const;
    unsigned short GetItemPos(unsigned short nId) const;
    Rectangle GetItemRect(unsigned short nId) const;
    Point GetItemTextPos(unsigned short nId) const;
    unsigned long GetItemWidth(unsigned short nId) const;
    unsigned short GetItemBits(unsigned short nId) const;
    long GetItemOffset(unsigned short nId) const;
    unsigned short GetCurItemId() const { return m_curItemId; }

    void SetItemText(unsigned short nId, const String& rText);
    String GetItemText(unsigned short nId) const;
    void SetItemData(unsigned short nId, void* pData);
    void* GetItemData(unsigned short nId) const;
    void SetHelpText(unsigned short nId, const String& rText);
    String GetHelpText(unsigned short nId);
    void SetHelpId(unsigned short nId, unsigned long nHelpId);
    unsigned long GetHelpId(unsigned short nId) const;

    void SetText(const String& rText);

    void StartProgressMode(const String& rText);
    void SetProgressValue(unsigned short nPercent);
    void EndProgressMode();
    BOOL IsProgressMode() const { return m_progressMode; }
    const Rectangle& GetProgressRect() const { return m_progressRect; }
    long GetProgressBlockSize() const { return m_blockSize; }
    unsigned short GetValuePerBlock() const { return m_valuePerBlock; }

    Size CalcWindowSizePixel() const;

    void SetClickHdl(const Link& rLink) { m_clickHdl = rLink; }
    const Link& GetClickHdl() const { return m_clickHdl; }
    void SetDoubleClickHdl(const Link& rLink) { m_doubleClickHdl = rLink; }
    const Link& GetDoubleClickHdl() const { return m_doubleClickHdl; }

    // The layout's results, for the owner and the tests.
    long GetItemsWidth() const { return m_itemsWidth; }
    long GetTextTop() const { return m_textTop; }
    long GetItemExtraWidth(unsigned short nId) const;
    BOOL IsLayoutPending() const { return m_layoutPending; }
    void ImplLayoutItems();

private:
    struct Item
    {
        unsigned short id = 0;
        unsigned short bits = 0;
        long width = 0;
        long offset = 0;
        long extraWidth = 0;
        long x = 0;
        String text;
        String helpText;
        unsigned long helpId = 0;
        void* userData = nullptr;
        bool visible = true;
    };

    void ImplInit(unsigned short nWinBits);
    Item* ImplFind(unsigned short nId) const;
    BOOL ImplCanInvalidate() const;
    BOOL ImplCanDrawNow() const;
    void ImplInvalidateItems();
    void ImplChanged();
    Rectangle ImplItemLayoutRect(const Item& rItem) const;
    Point ImplAlignItemText(const Item& rItem, const Rectangle& rRect, const Size& rTextSize) const;
    void ImplPaintItem(const Item& rItem, BOOL bDrawText, BOOL bDrawFrame, long nOldTextWidth);
    void ImplPaintProgress(BOOL bWithFrame, unsigned short nOld, unsigned short nNew);
    // The text area of Paint: right edge, or < 6 when there is none.
    long ImplTextRight() const;
    long ImplFontHeight() const;
    static String ImplFirstLine(const String& rText);

    std::vector<std::unique_ptr<Item>> m_items;
    Pen m_blackPen;
    Pen m_nullPen;
    Pen m_lightPen;
    Pen m_darkPen;
    Brush m_progressBrush;
    String m_progressText;
    Point m_progressTextPos;
    Rectangle m_progressRect;
    long m_blockSize = 0;
    long m_itemsWidth = 0;
    long m_outWidth = 0;
    long m_outHeight = 0;
    long m_textTop = 3;
    long m_itemTop = 2;
    unsigned short m_style = 0;
    unsigned short m_curItemId = 0;
    unsigned short m_progressValue = 0;
    unsigned short m_valuePerBlock = 0;
    bool m_itemsShown = true;
    bool m_layoutPending = true;
    bool m_repaintPending = false;
    bool m_progressMode = false;
    Link m_clickHdl;
    Link m_doubleClickHdl;
};
