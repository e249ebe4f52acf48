/*
 * Keeps m_count used slots at the front of one buffer, followed by m_free spare ones. Insertions
 * use the spare slots first and then grow the buffer to whole steps; removals shrink it once more
 * than a step would be spare. Reallocate swaps only the buffer, so its callers must set m_free
 * afterwards. That field is a byte, which is why no path may leave more than 255 slots spare.
 */
#include "setup/services/PtrArray.h"

#include "tools/text/String.h"

#include <cstring>
#include <new>

namespace
{
constexpr ULONG kMaxCount = 0xFFFF;
constexpr ULONG kMaxFree = 0xFF;
} // namespace

PtrArray::PtrArray(BYTE initial, BYTE growStep) : m_growStep(growStep ? growStep : initial)
{
    if (initial && Reallocate(initial))
        m_free = initial;
}

PtrArray::~PtrArray()
{
    delete[] m_buffer;
}

// `slots` must not be below m_count, or the copy would overrun the new buffer. The old buffer is
// freed only after the new one is filled, so a failure changes nothing.
bool PtrArray::Reallocate(ULONG slots)
{
    void** buffer = nullptr;
    if (slots)
    {
        buffer = new (std::nothrow) void*[slots]();
        if (!buffer)
            return false;
        if (m_count)
            std::memcpy(buffer, m_buffer, m_count * sizeof(void*));
    }
    delete[] m_buffer;
    m_buffer = buffer;
    return true;
}

BOOL PtrArray::Resize(USHORT slots)
{
    // The order matters: the first test keeps the subtraction from going negative, and the buffer
    // is touched only when both limits hold.
    if (slots < m_count || static_cast<ULONG>(slots - m_count) > kMaxFree || !Reallocate(slots))
        return FALSE;
    m_free = static_cast<BYTE>(slots - m_count);
    return TRUE;
}

BOOL PtrArray::Insert(void* pointer, USHORT position)
{
    return InsertMany(&pointer, 1, position);
}

BOOL PtrArray::InsertMany(void* const* pointers, USHORT n, USHORT position)
{
    // Also keeps the rounding below from starting at -1 when the array is empty.
    if (n == 0)
        return TRUE;
    if (m_count + static_cast<ULONG>(n) > kMaxCount)
        return FALSE;
    ULONG free = m_free;
    if (free < n)
    {
        const ULONG step = Step();
        // Rounds the needed slots up to whole steps: with step 8, count 10 and n 7, 17 become 24,
        // while exactly 16 stay 16. The source must lie outside this array, since growing frees
        // the old buffer before the copy.
        const ULONG slots = ((n + m_count - 1u) / step + 1) * step;
        if (!Reallocate(slots))
            return FALSE;
        free = slots - m_count;
    }
    if (position > m_count)
        position = m_count;
    if (position < m_count)
        std::memmove(m_buffer + position + n, m_buffer + position, (m_count - position) * sizeof(void*));
    if (pointers)
        std::memcpy(m_buffer + position, pointers, n * sizeof(void*));
    m_count = static_cast<USHORT>(m_count + n);
    // Below one step after any growth, so it fits its byte.
    m_free = static_cast<BYTE>(free - n);
    return TRUE;
}

void PtrArray::Replace(void* pointer, USHORT position)
{
    if (position < m_count)
        m_buffer[position] = pointer;
}

BOOL PtrArray::ReplaceMany(void* const* pointers, USHORT n, USHORT position)
{
    if (!pointers || position >= m_count)
        return TRUE;
    // With count 5, 2 free slots, position 3 and n 6, 2 pointers overwrite, 2 fill the free slots
    // and 2 are appended.
    const ULONG inside = m_count - position < n ? m_count - position : n;
    const ULONG beyond = n - inside;
    // Tested before anything is written, so a refusal here leaves the array unchanged.
    if (m_count + beyond > kMaxCount)
        return FALSE;
    std::memcpy(m_buffer + position, pointers, inside * sizeof(void*));
    const ULONG intoFree = beyond < m_free ? beyond : m_free;
    std::memcpy(m_buffer + m_count, pointers + inside, intoFree * sizeof(void*));
    m_count = static_cast<USHORT>(m_count + intoFree);
    m_free = static_cast<BYTE>(m_free - intoFree);
    const ULONG rest = beyond - intoFree;
    return rest == 0 || InsertMany(pointers + inside + intoFree, static_cast<USHORT>(rest), m_count);
}

void PtrArray::Remove(USHORT position, USHORT n)
{
    if (n == 0 || position >= m_count)
        return;
    if (n > m_count - position)
        n = static_cast<USHORT>(m_count - position);
    const ULONG tail = m_count - position - n;
    std::memmove(m_buffer + position, m_buffer + position + n, tail * sizeof(void*));
    m_count = static_cast<USHORT>(m_count - n);
    const ULONG step = Step();
    // True when m_free + n exceeds one step. With step 8, count 10 and 6 free, removing 3 leaves 7
    // pointers in 8 slots, 1 of them free.
    if (static_cast<LONG>(step) - m_free < n)
    {
        const ULONG slots = (m_count / step + 1) * step;
        // When the smaller buffer cannot be had, the larger one stays and simply serves as one of
        // `slots` slots.
        Reallocate(slots);
        m_free = static_cast<BYTE>(slots - m_count);
        return;
    }
    // The sum is at most one step here, so it fits the byte.
    m_free = static_cast<BYTE>(m_free + n);
}

USHORT PtrArray::GetPos(const void* pointer) const
{
    // The first match wins when a pointer is held twice.
    for (USHORT i = 0; i < m_count; ++i)
        if (m_buffer[i] == pointer)
            return i;
    return 0xFFFF;
}

void PtrArray::ForEach(USHORT first, USHORT end, SlotFunction function, void* userData)
{
    // A range past the count is not clamped but skipped whole. `end` is not tested again during
    // the walk, so the function must not shrink the array.
    if (!function || first >= end || end > m_count)
        return;
    for (USHORT i = first; i < end; ++i)
        if (!function(m_buffer + i, userData))
            return;
}

void PtrArray::Adopt(void** buffer, USHORT count)
{
    delete[] m_buffer;
    m_buffer = buffer;
    m_count = buffer ? count : 0;
    // With no slot counted as free, the next insertion moves the pointers to a buffer of whole
    // steps.
    m_free = 0;
}

void PtrArray::DeleteStrings(USHORT first, USHORT n)
{
    if (n == 0 || first >= m_count)
        return;
    if (n > m_count - first)
        n = static_cast<USHORT>(m_count - first);
    for (USHORT i = first; i < first + n; ++i)
    {
        // Each slot of the run must hold null or its own String made with new; the same pointer
        // twice would be deleted twice.
        delete static_cast<String*>(m_buffer[i]);
        m_buffer[i] = nullptr;
    }
    Remove(first, n);
}
