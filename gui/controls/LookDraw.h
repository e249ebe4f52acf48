// The 3D look shared by the library-drawn controls: button faces, frames and the symbols drawn
// on buttons. Everything is drawn in device pixels on the device's presentation space; with a
// map mode the rectangles are converted in and out.
#pragma once

#include "gui/base/Brush.h"
#include "tools/containers/Rectangle.h"

class Control;
class OutputDevice;

// LuDrawButton styles.
inline constexpr USHORT BUTTON_DRAW_DEFAULT = 0x0001;
inline constexpr USHORT BUTTON_DRAW_SQUARE = 0x0002;
inline constexpr USHORT BUTTON_DRAW_VARIANT = 0x0004;
inline constexpr USHORT BUTTON_DRAW_PRESSED = 0x0008;
inline constexpr USHORT BUTTON_DRAW_CHECKED = 0x0010;
inline constexpr USHORT BUTTON_DRAW_LIGHT = 0x0020;
inline constexpr USHORT BUTTON_DRAW_LULOOK = 0x0040;
inline constexpr USHORT BUTTON_DRAW_NODRAW = 0x4000;
inline constexpr USHORT BUTTON_DRAW_NODRAW2 = 0x8000;

// LuDrawFrame styles: the low four bits select the frame.
inline constexpr USHORT FRAME_DRAW_IN = 1;
inline constexpr USHORT FRAME_DRAW_OUT = 2;
inline constexpr USHORT FRAME_DRAW_NONE = 3;
inline constexpr USHORT FRAME_DRAW_GROUP = 4;
inline constexpr USHORT FRAME_DRAW_DOUBLEIN = 5;
inline constexpr USHORT FRAME_DRAW_STYLE = 0x000F;
inline constexpr USHORT FRAME_DRAW_FILL = 0x1000;
inline constexpr USHORT FRAME_DRAW_LOOK = 0x2000;

// Symbols (also the display modes of ImageButton from 2 on).
using SymbolType = USHORT;
inline constexpr SymbolType SYMBOL_ARROW_UP = 2;
inline constexpr SymbolType SYMBOL_ARROW_DOWN = 3;
inline constexpr SymbolType SYMBOL_ARROW_LEFT = 4;
inline constexpr SymbolType SYMBOL_ARROW_RIGHT = 5;
inline constexpr SymbolType SYMBOL_SPIN_UP = 6;
inline constexpr SymbolType SYMBOL_SPIN_DOWN = 7;
inline constexpr SymbolType SYMBOL_SPIN_LEFT = 8;
inline constexpr SymbolType SYMBOL_SPIN_RIGHT = 9;
inline constexpr SymbolType SYMBOL_FIRST = 10;
inline constexpr SymbolType SYMBOL_LAST = 11;
inline constexpr SymbolType SYMBOL_PREV = 12;
inline constexpr SymbolType SYMBOL_NEXT = 13;
inline constexpr SymbolType SYMBOL_PAGEUP = 14;
inline constexpr SymbolType SYMBOL_PAGEDOWN = 15;
inline constexpr SymbolType SYMBOL_PLAY = 16;
inline constexpr SymbolType SYMBOL_REVERSEPLAY = 17;
inline constexpr SymbolType SYMBOL_STOP = 18;
inline constexpr SymbolType SYMBOL_PAUSE = 19;
inline constexpr SymbolType SYMBOL_WINDSTART = 20;
inline constexpr SymbolType SYMBOL_WINDEND = 21;
inline constexpr SymbolType SYMBOL_WINDBACKWARD = 22;
inline constexpr SymbolType SYMBOL_WINDFORWARD = 23;

// Symbol flag: the drop-down triangle, growing every row and centred.
inline constexpr USHORT SYMBOL_FLAG_COMPACT = 0x0001;
// DrawButtonSymbol styles beside the symbol flags.
inline constexpr USHORT SYMBOL_DRAW_DISABLED = 0x1000;
inline constexpr USHORT SYMBOL_DRAW_LOOK = 0x2000;

// The system colour names the symbols are drawn in.
inline constexpr ColorName COL_SYS_WINDOWTEXT = 20;
inline constexpr ColorName COL_SYS_MENUTEXT = 24;
inline constexpr ColorName COL_SYS_BUTTONFACE = 25;
inline constexpr ColorName COL_SYS_BUTTONLIGHT = 26;
inline constexpr ColorName COL_SYS_BUTTONDARK = 27;

// Border and face of a button; the rectangle where its content goes.
Rectangle LuDrawButton(OutputDevice* device, const Rectangle& rect, USHORT style);
// A frame; the rectangle inside it.
Rectangle LuDrawFrame(OutputDevice* device, const Rectangle& rect, USHORT style);
// The symbol in the brush; the device's pen and fill brush stay as they were.
void DrawSymbol(OutputDevice* device, const Rectangle& rect, const Brush& brush, SymbolType symbol,
                USHORT flags = 0);
// The symbol in the colours of the control's state (look, disabled).
void DrawButtonSymbol(Control* control, const Rectangle& rect, SymbolType symbol, USHORT style);
