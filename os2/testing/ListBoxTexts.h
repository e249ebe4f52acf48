// The texts of a list box's items, as the tests of the stand-in and of the library read them.
#pragma once

#include "os2/pm/WinControls.h"
#include "os2/pm/WinQueue.h"

#include <string>
#include <vector>

namespace os2::testing
{
inline std::vector<std::string> ListBoxTexts(HWND lb)
{
    std::vector<std::string> out;
    const SHORT n = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, nullptr, nullptr)));
    for (SHORT i = 0; i < n; ++i)
    {
        char buf[300] = {};
        WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof buf), buf);
        out.push_back(buf);
    }
    return out;
}
} // namespace os2::testing
