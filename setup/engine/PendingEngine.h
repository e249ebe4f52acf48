// What the install engine needs of the window system before it exists: the application's
// Reschedule and the message box of the default disk-change question. Each stands here, and only
// here, doing the least it honestly can until the GUI library replaces it.
#pragma once

#include "tools/Types.h"
#include "tools/text/String.h"

// Application::Reschedule: there is no application object, so no event waits to be dispatched;
// the calls are only counted, for whoever looks.
void PendingReschedule();
ULONG PendingRescheduleCount();
void ClearPendingRescheduleCount();

// The answer of a message box with the buttons Yes, No and Cancel.
enum class PendingBoxAnswer
{
    Yes,
    No,
    Cancel // also a box closed without a button
};

// MessBox over the application window: there are no message boxes yet, so the box counts as
// closed at once. The last title and text are kept for whoever looks.
PendingBoxAnswer PendingYesNoCancelBox(const String& title, const String& text);
String PendingLastBoxTitle();
String PendingLastBoxText();
