// A mail-merge or insert target of the host that records what reaches it: each execute as one
// line "NAME slot S: which=value ..." on the host's output.
#pragma once

#include "dqa/host/fw/FwDispatcher.h"

#include <string>
#include <vector>

class RecordingTarget : public FwDispatcher
{
public:
    explicit RecordingTarget(const std::string& name) : m_name(name) {}
    BOOL Execute(USHORT slotId, USHORT callMode, USHORT flags, const FwItem* const* args) override;
    const std::vector<std::string>& GetLines() const { return m_lines; }

private:
    std::string m_name;
    std::vector<std::string> m_lines;
};
