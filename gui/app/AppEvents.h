// User events (a number or a Link posted to the program itself) and application events (named
// events with text, from the command line and from other programs over DDE on "LUAppEvent").
#pragma once

#include "gui/base/LuData.h"
#include "tools/containers/Link.h"
#include "tools/text/String.h"

class ApplicationAddress
{
public:
    ApplicationAddress() = default;
    explicit ApplicationAddress(const String& app);
    ApplicationAddress(const String& host, const String& second, const String& app);
    ApplicationAddress(const String& host, int id);

    // TRUE only for the same non-zero connection id on the same host.
    BOOL IsConnectToSame(const ApplicationAddress& other) const;

    String m_host;
    String m_second;
    String m_app;
    ULONG m_connectionId = 0;
};

class ApplicationEvent
{
public:
    ApplicationEvent() = default;
    ApplicationEvent(const String& appName, const ApplicationAddress& sender, const String& event,
                     const String& data);

    const String& GetAppName() const { return m_appName; }
    const String& GetEvent() const { return m_event; }
    const String& GetData() const { return m_data; }
    const ApplicationAddress& GetSender() const { return m_sender; }

private:
    String m_appName;
    String m_event;
    String m_data;
    ApplicationAddress m_sender;
};

inline constexpr USHORT APPEVENT_OPEN = 1;
inline constexpr USHORT APPEVENT_PRINT = 2;
inline constexpr USHORT APPEVENT_EMBEDDING = 4;

// What a DDE block holds, read with every offset checked against the block's size.
struct DdeBlockContents
{
    USHORT status = 0;
    USHORT format = 0;
    String item;
    String data;
};
// FALSE for a block too small for its record, an item name or data outside the block, or an
// item name without its terminating 0 inside the block.
BOOL ReadDdeBlock(const void* block, ULONG blockSize, DdeBlockContents& out);

// Delivery of WM_USER+130 and WM_USER+140 (the record and the event are freed).
void DeliverUserEvent(void* record);
void DeliverAppEvent(ApplicationEvent* event);
// Frees the user-event records still pending (at library shut-down).
void FreePendingUserEvents();
// The DDE server side of the application window; the result of the message.
MRESULT HandleDdeMessage(Window* window, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
