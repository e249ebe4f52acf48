// Xlib is the presenter module's alone: a headless process never loads it, and the module comes
// in only when a display is wanted (kept, as an X server that cannot be reached leaves it).
#include "os2/pm/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace
{
// Whether a mapped file of the process has the text in its path.
bool Mapped(const std::string& what)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(what) != std::string::npos)
            return true;
    return false;
}

// Sets an environment variable for the test's length.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};
} // namespace

TEST(DisplayLoad, XlibComesOnlyWithAWantedDisplay)
{
    if (Mapped("libos2x11"))
        GTEST_SKIP() << "a display was used before in this process";
    {
        ScopedEnv mode("OS2_DISPLAY", "headless");
        EXPECT_FALSE(os2::pm::StartDisplay());
        EXPECT_FALSE(os2::pm::PollDisplay());
        EXPECT_EQ(os2::pm::PresentedPixel(0, 0), 0xFFFFFFFFu);
        EXPECT_FALSE(Mapped("libX11"));
        EXPECT_FALSE(Mapped("libos2x11"));
    }
    // A display that no server answers: the module is loaded, the display stays headless.
    ScopedEnv display("DISPLAY", ":65000");
    ScopedEnv mode("OS2_DISPLAY", nullptr);
    EXPECT_FALSE(os2::pm::StartDisplay());
    EXPECT_FALSE(os2::pm::DisplayActive());
    EXPECT_TRUE(Mapped("libos2x11"));
    EXPECT_TRUE(Mapped("libX11"));
}
