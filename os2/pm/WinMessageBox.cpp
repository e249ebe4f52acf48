#include "os2/pm/WinMessageBox.h"

#include "os2/pm/PmState.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace
{
struct Boxes
{
    std::mutex mutex;
    std::vector<os2::MessageBoxRecord> shown;
    std::deque<ULONG> answers;
};

Boxes& B()
{
    static Boxes* b = new Boxes;
    return *b;
}
} // namespace

namespace os2::pm
{
void ResetMessageBoxes()
{
    std::lock_guard lock(B().mutex);
    B().shown.clear();
    B().answers.clear();
}
} // namespace os2::pm

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle)
{
    std::lock_guard lock(B().mutex);
    ULONG answer = MBID_ERROR;
    if (!B().answers.empty())
    {
        answer = B().answers.front();
        B().answers.pop_front();
    }
    else
        std::fprintf(stderr, "message box%s%s: %s\n", pszCaption && *pszCaption ? " " : "",
                     pszCaption ? pszCaption : "", pszText ? pszText : "");
    B().shown.push_back({hwndParent, hwndOwner, pszText ? pszText : "", pszCaption ? pszCaption : "",
                         idWindow, flStyle, answer});
    return answer;
}

namespace os2
{
std::vector<MessageBoxRecord> ShownMessageBoxes()
{
    std::lock_guard lock(B().mutex);
    return B().shown;
}

void AnswerMessageBoxes(const std::vector<ULONG>& answers)
{
    std::lock_guard lock(B().mutex);
    B().answers.assign(answers.begin(), answers.end());
}
} // namespace os2
