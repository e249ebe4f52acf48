/*
 * Sets icons on a file through WinSetFileIcon and reads them back through WinLoadFileIcon, then
 * checks that bad requests fail. Each test builds its own root with a boot drive C that holds
 * app.exe. The error checks depend on order, since reading the last error also clears it.
 */
#include "os2/desktop/FileIcon.h"

#include "os2/desktop/WinError.h"
#include "os2/testing/DriveMap.h"
#include "os2/testing/Os2Testing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

namespace
{
struct Root
{
    Root()
    {
        os2::testing::UseDriveMap("[C]\npath=c\nboot=1\n");
        std::ofstream(root.Path() + "/c/app.exe") << "MZ";
    }
    os2::testing::FreshRoot root;
};

std::string Loaded(PCSZ file)
{
    const HPOINTER icon = WinLoadFileIcon(file, FALSE);
    std::vector<BYTE> data;
    if (!icon || !os2::FileIconData(icon, data))
        return "<none>";
    WinFreeFileIcon(icon);
    return std::string(data.begin(), data.end());
}
} // namespace

TEST(FileIcon, DataClearAndFileFormatsGoThroughTheIconAttribute)
{
    Root root;
    std::ofstream(root.root.Path() + "/c/app.ico") << "from file";
    char bytes[] = "data";
    ICONINFO info{};
    info.cb = sizeof info;
    info.fFormat = ICON_DATA;
    // The four characters of "data", without the terminator.
    info.cbIconData = 4;
    info.pIconData = bytes;
    ASSERT_TRUE(WinSetFileIcon("C:\\app.exe", &info));
    EXPECT_EQ(Loaded("C:\\app.exe"), "data");
    info.fFormat = ICON_FILE;
    info.pszFileName = const_cast<char*>("C:\\app.ico");
    ASSERT_TRUE(WinSetFileIcon("C:\\app.exe", &info));
    EXPECT_EQ(Loaded("C:\\app.exe"), "from file");
    info.fFormat = ICON_CLEAR;
    ASSERT_TRUE(WinSetFileIcon("C:\\app.exe", &info));
    EXPECT_EQ(Loaded("C:\\app.exe"), "<none>");
}

TEST(FileIcon, BadRequestsFailWithTheThreadsError)
{
    Root root;
    // Clears whatever an earlier call on this thread has left.
    WinGetLastError(0);
    ICONINFO info{};
    info.cb = 28 + 1; // neither this build's size nor another
    info.fFormat = ICON_DATA;
    EXPECT_FALSE(WinSetFileIcon("C:\\app.exe", &info));
    EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_PARAMETERS));
    EXPECT_EQ(WinGetLastError(0), 0u);
    info.cb = sizeof info;
    info.fFormat = ICON_RESOURCE;
    EXPECT_FALSE(WinSetFileIcon("C:\\app.exe", &info));
    info.fFormat = ICON_FILE;
    info.pszFileName = const_cast<char*>("C:\\missing.ico");
    EXPECT_FALSE(WinSetFileIcon("C:\\app.exe", &info));
    info.fFormat = ICON_DATA;
    info.cbIconData = 0xFFFF;
    info.pIconData = &info;
    EXPECT_FALSE(WinSetFileIcon("C:\\app.exe", &info));
    EXPECT_EQ(WinLoadFileIcon("C:\\missing.exe", FALSE), 0u);
    EXPECT_FALSE(WinFreeFileIcon(12345));
    // Another thread's failure is its own.
    std::thread(
        []
        {
            EXPECT_EQ(WinGetLastError(0), 0u);
            os2::SetLastWinError(WPERR_INVALID_OBJECT);
        })
        .join();
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_PARAMETERS);
}
