// The fixture of the tool box tests: a box that records its notifications, solid images of
// known sizes, and the timer and queue run as a program's loop runs them.
#pragma once

#include "gui/controls/tests/BarTestSupport.h"

#include "gui/controls/ToolBox.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tbtest
{
// Records notifications as text. Activate, Click, DoubleClick, Select and Customize are replaced
// outright; Deactivate, Highlight and the docking calls also run the base class, so the box's own
// handling still takes place.
class LogBox : public ToolBox
{
public:
    LogBox(Window* parent, WinBits style) : ToolBox(parent, style) {}
    LogBox(Window* parent, const ResId& id) : ToolBox(parent, id) {}
    void Click() override { Note("Click"); }
    void DoubleClick() override { Note("DoubleClick"); }
    void Activate() override { Note("Activate"); }
    void Deactivate() override
    {
        // Noted before the base class runs, so anything logged from within it comes later in the
        // log.
        Note("Deactivate");
        ToolBox::Deactivate();
    }
    void Highlight() override
    {
        Note("Highlight");
        ToolBox::Highlight();
    }
    void Select() override
    {
        Note("Select");
        if (onSelect)
            onSelect();
    }
    void StartDocking() override
    {
        log.push_back("StartDocking");
        ToolBox::StartDocking();
    }
    BYTE Docking(const Point& pos, Rectangle& rect) override
    {
        // The base class goes first here, unlike in the other overrides, because the entry reports
        // its answer. It may also change rect, which goes back to the caller.
        const BYTE floating = ToolBox::Docking(pos, rect);
        log.push_back(std::string("Docking ") + (floating ? "float" : "dock"));
        return floating;
    }
    void EndDocking(const Rectangle& rect, BYTE floating) override
    {
        log.push_back(std::string("EndDocking ") + (floating ? "float" : "dock"));
        ToolBox::EndDocking(rect, floating);
    }
    void Customize(const ToolBoxCustomizeEvent& event) override
    {
        // The event is stored before the callback runs, so the callback already finds it in the
        // list.
        customizes.push_back(event);
        if (onCustomize)
            onCustomize(event);
    }
    // Click, Select and Highlight name the current item.
    void Note(const std::string& what)
    {
        // The id is read at the moment of the call and is 0 when no item is current, as in
        // "Highlight 0" when the pointer leaves a pressed button.
        if (what == "Click" || what == "Select" || what == "Highlight" || what == "DoubleClick")
            log.push_back(what + " " + std::to_string(GetCurItemId()));
        else
            log.push_back(what);
        if (what == "Click" && onClick)
            onClick();
    }
    std::vector<std::string> log;
    std::vector<ToolBoxCustomizeEvent> customizes;
    std::function<void()> onClick;
    std::function<void()> onSelect;
    std::function<void(const ToolBoxCustomizeEvent&)> onCustomize;
};

inline Image Img(LONG w, LONG h, ColorName colour = COL_RED)
{
    return ctltest::SolidImage(w, h, colour);
}

// n image buttons of 16 x 16, ids from `first` on.
inline void Buttons(ToolBox& box, USHORT n, USHORT first = 1)
{
    for (USHORT i = 0; i < n; ++i)
        box.InsertItem(static_cast<USHORT>(first + i), Img(16, 16));
}

class ToolBoxTest : public bartest::BarTest
{
protected:
    void TearDown() override
    {
        // Child windows go first because their parent may be one of the boxes, and both go before
        // the base class takes down the application window they hang from.
        windows.clear();
        boxes.clear();
        BarTest::TearDown();
    }
    LogBox& Make(WinBits style, Point pos = Point(0, 0))
    {
        // The vector holds pointers, so the returned reference stays good when more boxes are
        // made; it ends with boxes.clear(). The box is not shown yet.
        boxes.push_back(std::make_unique<LogBox>(m_appWindow.get(), style));
        boxes.back()->SetPosPixel(pos);
        return *boxes.back();
    }
    Window& Child(Window* parent, Size size)
    {
        windows.push_back(std::make_unique<Window>(parent, 0));
        windows.back()->SetSizePixel(size);
        return *windows.back();
    }
    // The queue and the timers run until the tool box's deferred work is done.
    void Settle()
    {
        // The first pump handles what is already queued, the advance lets short timers fire, and
        // the last pump handles what those timers posted.
        Pump();
        driver.Advance(5, [](QMSG& q) { Application::DispatchQueueMessage(q); });
        Pump();
    }
    static std::vector<Rectangle> Rects(ToolBox& box)
    {
        std::vector<Rectangle> rects;
        // Goes by position, so separators, which have no id to ask GetItemRect for, are included.
        for (USHORT i = 0; i < box.GetItemCount(); ++i)
            rects.push_back(box.ImplGetItem(i)->rect);
        return rects;
    }
    static Rectangle R(LONG x, LONG y, LONG w, LONG h) { return Rectangle(Point(x, y), Size(w, h)); }

    std::vector<std::unique_ptr<LogBox>> boxes;
    std::vector<std::unique_ptr<Window>> windows;
};
} // namespace tbtest
