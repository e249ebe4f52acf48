/*
 * Turns each execute into one line of text, keeps and prints it, and always answers TRUE.
 */
#include "dqa/host/app/RecordingTarget.h"

#include <cstdio>

BOOL RecordingTarget::Execute(USHORT slotId, USHORT callMode, USHORT flags, const FwItem* const* args)
{
    std::string line = m_name + " slot " + std::to_string(slotId) + " mode " + std::to_string(callMode) +
                       " flags " + std::to_string(flags) + ":";
    // args may be null; otherwise a null pointer ends the list.
    for (; args && *args; ++args)
        line += " " + std::to_string((*args)->Which()) + "=" + (*args)->GetValueText().GetStr();
    m_lines.push_back(line);
    std::printf("%s\n", line.c_str());
    return TRUE;
}
