// The library's own side of a window, internal to the library: the native handles, kind, state
// and extra flags, the last mouse position, the inner child, the marks the translators and the
// controls keep, and the offer of events to the parent. The window procedures, translators,
// creators and controls reach it through Window::Impl; programs do not include this.
#pragma once

#include "gui/app/Window.h"

class WindowImpl
{
public:
    explicit WindowImpl(Window& window) : m_window(window) {}

    HWND GetClientHandle() const { return m_window.m_hwnd; }
    HWND GetFrameHandle() const { return m_window.m_frame; }
    void ClearNativeHandles() { m_window.m_hwnd = m_window.m_frame = 0; }
    // Binds a native window created elsewhere (the later creators and the tests' controls).
    void SetNativeHandles(HWND frame, HWND client, ULONG kind)
    {
        m_window.m_frame = frame;
        m_window.m_hwnd = client;
        m_window.m_kind = kind;
    }
    ULONG GetKind() const { return m_window.m_kind; }
    ULONG GetState() const { return m_window.m_state; }
    void SetState(ULONG bits, BOOL on)
    {
        m_window.m_state = on ? (m_window.m_state | bits) : (m_window.m_state & ~bits);
    }
    BYTE GetExtra() const { return m_window.m_extra; }
    BOOL IsFrameWindow() const { return (m_window.m_kind & WINKIND_SYSWINDOW) != 0; }
    BOOL EventsSuppressed() const { return (m_window.m_state & WINSTATE_INCREATE) != 0; }
    BOOL WasResRead() const { return m_window.m_resRead != 0; }
    const Point& GetLastPos() const { return m_window.m_lastPos; }
    void SetLastPos(const Point& pos) { m_window.m_lastPos = pos; }
    void SetOutputSize(LONG width, LONG height)
    {
        m_window.m_width = width < 0 ? 0 : width;
        m_window.m_height = height < 0 ? 0 : height;
    }
    Window* GetInnerChild() const { return m_window.m_innerChild; }
    // The procedure a wrapped native control had before the library subclassed it.
    PFNWP GetPrevProc() const { return m_window.m_prevProc; }
    void SetType(SHORT type) { m_window.m_type = type; }
    void SetStyle(WinBits style) { m_window.m_style = style; }
    // The height positions of this window are counted from: the parent's output height, the
    // screen's for a window without parent or a frame window.
    LONG ReferenceHeight() const { return m_window.ImplReferenceHeight(); }
    // Offers an event to the parent; TRUE when it was consumed there.
    BOOL OfferToParent(USHORT type, const void* event) { return m_window.ImplOfferToParent(type, event); }
    // Set by the resize translation around Resize: the window grew; its frame is maximized.
    BYTE& Grew() { return m_window.m_grew; }
    BYTE& Maximized() { return m_window.m_maximized; }
    // The keyboard and selection marks of wrapped controls (CTLMARK_).
    BYTE& CtlMarks() { return m_window.m_ctlMarks; }

private:
    Window& m_window;
};

inline WindowImpl Window::Impl() const
{
    return WindowImpl(const_cast<Window&>(*this));
}
