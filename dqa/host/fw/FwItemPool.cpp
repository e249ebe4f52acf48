/*
 * Answers which-id questions from two parallel arrays indexed by the which-id minus the first one:
 * in a pool of 100..104, which-id 102 is index 2. Only the value changes after construction.
 */
#include "dqa/host/fw/FwItemPool.h"

#include "tools/error/ErrCode.h"
#include "tools/stream/LuStream.h"

// A last below first shrinks the range to the single id first, so the arrays are never empty.
FwItemPool::FwItemPool(const String& name, USHORT first, USHORT last, FwItem* const* defaults,
                       const USHORT* slotIds, USHORT value)
    : m_name(name), m_first(first), m_last(last < first ? first : last), m_value(value), m_initialValue(value)
{
    const std::size_t count = std::size_t(m_last - m_first) + 1;
    m_defaults.assign(count, nullptr);
    m_slotIds.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i)
    {
        if (defaults)
            m_defaults[i] = defaults[i];
        if (slotIds)
            m_slotIds[i] = slotIds[i];
    }
}

const FwItem* FwItemPool::GetDefault(USHORT which) const
{
    return IsInRange(which) ? m_defaults[which - m_first] : nullptr;
}

USHORT FwItemPool::GetSlotId(USHORT which) const
{
    return IsInRange(which) ? m_slotIds[which - m_first] : 0;
}

USHORT FwItemPool::GetWhich(USHORT slotId) const
{
    // Slot id 0 marks a which-id without a slot and is never matched; among duplicates the lowest
    // which-id wins.
    for (std::size_t i = 0; slotId && i < m_slotIds.size(); ++i)
        if (m_slotIds[i] == slotId)
            return static_cast<USHORT>(m_first + i);
    return 0;
}

void FwItemPool::Store(LuStream& stream) const
{
    stream << m_name << m_first << m_last << m_value;
}

void FwItemPool::Load(LuStream& stream)
{
    String name;
    USHORT first = 0;
    USHORT last = 0;
    USHORT value = 0;
    stream >> name >> first >> last >> value;
    if (stream.GetError() || stream.IsEof())
        return;
    if (name != m_name || first != m_first || last != m_last)
    {
        stream.SetError(ERRCODE_BAD_FORMAT);
        return;
    }
    // Reached only when name and range match, so a refused or short stream leaves the value as it
    // was.
    m_value = value;
}
