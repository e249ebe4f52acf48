// The installer's user events and the ids of its resources.
#pragma once

#include "tools/Types.h"

// User events of the page flow.
enum : ULONG
{
    // The choice pages pass just the number to Application::PostUserEvent, so a new event needs a
    // value that is not taken.
    SETUP_EVENT_START = 10,
    SETUP_EVENT_INSTALLTYPE = 12,
    SETUP_EVENT_MAINTENANCE = 13,
    // Posted by the installation type page along with 21 to 23, although its number stands apart
    // from theirs.
    SETUP_EVENT_WORKSTATION = 14,
    SETUP_EVENT_STANDARD = 21,
    SETUP_EVENT_CUSTOM = 22,
    SETUP_EVENT_MINIMAL = 23,
    // The maintenance page posts 24 to 27, one for each of its four image buttons.
    SETUP_EVENT_MODIFY = 24,
    SETUP_EVENT_UPDATEFROMPATH = 25,
    SETUP_EVENT_REMOVE = 26,
    SETUP_EVENT_REPAIR = 27,
    SETUP_EVENT_RUNFRESH = 30,
    SETUP_EVENT_RUNMODIFY = 31,
    SETUP_EVENT_README = 40,
    SETUP_EVENT_NOTHING = 41,
    // Both choice pages post this from Close, so their close keys lead here as well.
    SETUP_EVENT_QUIT = 42,
    SETUP_EVENT_FINISH = 43
};

// Run types.
enum : LONG
{
    // The values skip 1, so they cannot serve as indexes into a packed table.
    SETUP_RUN_INSTALL = 0,
    SETUP_RUN_REMOVE = 2,
    SETUP_RUN_MODIFY = 3,
    SETUP_RUN_REPAIR = 4
};

// The program's own resources.
inline constexpr USHORT SRID_APPLICATION = 1002;
inline constexpr USHORT SRID_NORESOURCES = 1008;

// The resource module: strings.
inline constexpr USHORT SRID_SCRIPTNAME = 1006;
inline constexpr USHORT SRID_INSTALLEDSCRIPT = 1007;
inline constexpr USHORT SRID_ASKREBOOT = 1011;
inline constexpr USHORT SRID_UPDATETARGETMISSING = 1015;
inline constexpr USHORT SRID_INSTALLINTOEXISTING = 1016;
inline constexpr USHORT SRID_UPDATEPROMPT = 1018;
inline constexpr USHORT SRID_NOUPGRADE = 1019;
// Both choice pages append this string to the title they are given. Its number is also that of
// SRID_DLG_INSTALLTYPE, which is a dialog.
inline constexpr USHORT SRID_TITLESUFFIX = 2001;
inline constexpr USHORT SRID_README_INFO = 2025;
inline constexpr USHORT SRID_README_FONT = 2038;
inline constexpr USHORT SRID_READINGSCRIPT = 2041;
inline constexpr USHORT SRID_README_MISSING = 4005;
inline constexpr USHORT SRID_NOSCRIPT = 4006;
inline constexpr USHORT SRID_BADSCRIPT = 4017;
inline constexpr USHORT SRID_EXISTING_BEFORE = 4018;
inline constexpr USHORT SRID_EXISTING_AFTER = 4019;
inline constexpr USHORT SRID_BADARGUMENT = 4034;

// The resource module: message boxes.
inline constexpr USHORT SRID_BOX_CONFIRMREMOVE = 1002;
inline constexpr USHORT SRID_BOX_DONEFRESH = 1003;
inline constexpr USHORT SRID_BOX_DONEMODIFY = 1004;
inline constexpr USHORT SRID_BOX_DONEREPAIR = 1005;
// The same number as SRID_SCRIPTNAME: strings and message boxes are numbered separately, so an id
// is unique only within its kind of resource.
inline constexpr USHORT SRID_BOX_QUERYCANCEL = 1006;
inline constexpr USHORT SRID_BOX_DELETEPARTIAL = 1009;
inline constexpr USHORT SRID_BOX_CONFIGSYS = 1011;
inline constexpr USHORT SRID_BOX_DONEREMOVE = 1012;
inline constexpr USHORT SRID_BOX_USERDATAINFO = 2027;

// The resource module: the main window's icon, exit button and picture.
inline constexpr USHORT SRID_MAINICON = 1000;
inline constexpr USHORT SRID_EXITBUTTON = 1001;
inline constexpr USHORT SRID_PICTURE = 1010;

// The resource module: dialogs.
inline constexpr USHORT SRID_DLG_WELCOME = 2000;
// InstallTypePage passes this id to SetupRecord and to ModelessDialog alike, as both must name the
// same record.
inline constexpr USHORT SRID_DLG_INSTALLTYPE = 2001;
inline constexpr USHORT SRID_DLG_DESTINATION = 2060;
inline constexpr USHORT SRID_DLG_PROGRESS = 2055;
inline constexpr USHORT SRID_DLG_README = 2016;
inline constexpr USHORT SRID_DLG_MODULEINFO = 2023;
inline constexpr USHORT SRID_DLG_MODULES = 2050;
inline constexpr USHORT SRID_DLG_WAIT = 2053;
inline constexpr USHORT SRID_DLG_MAINTENANCE = 2054;
inline constexpr USHORT SRID_DLG_CONFIRM = 2058;
inline constexpr USHORT SRID_DLG_ACTIONERROR = 2062;
inline constexpr USHORT SRID_DLG_USERDATA = 2052;

// The reserve added to the sizes shown: 2 MB.
inline constexpr ULONG SETUP_RESERVE = 2097152;
