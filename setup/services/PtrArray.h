// A small dynamic array of untyped pointers with a 16-bit count, growing and shrinking its buffer
// in whole steps. It does not own what the pointers point to (DeleteStrings excepted).
#pragma once

#include "tools/Types.h"

class String;

class PtrArray
{
public:
    // Called with the address of a slot and the user data; false stops the walk.
    using SlotFunction = BOOL (*)(void** slot, void* userData);

    // `initial` slots (none when 0); the grow step is growStep, or initial when growStep is 0.
    PtrArray(BYTE initial, BYTE growStep);
    ~PtrArray();
    PtrArray(const PtrArray&) = delete;
    PtrArray& operator=(const PtrArray&) = delete;

    // Exactly `slots` slots; refused (FALSE, unchanged) below the count, when more than 255 slots
    // would stay free, or when the buffer cannot be allocated.
    BOOL Resize(USHORT slots);
    // A position at or beyond the count appends. Refused when the array would pass 65535 pointers
    // or memory runs out; the array is then unchanged.
    BOOL Insert(void* pointer, USHORT position);
    // Without a source the n opened slots keep whatever they held.
    BOOL InsertMany(void* const* pointers, USHORT n, USHORT position);
    void Replace(void* pointer, USHORT position);
    // Overwrites from the position; what runs past the count fills the free slots and then is
    // appended. Nothing without a source or with a position at or beyond the count.
    BOOL ReplaceMany(void* const* pointers, USHORT n, USHORT position);
    // The run is clamped to the count.
    void Remove(USHORT position, USHORT n);
    // 0xFFFF when the pointer is not held.
    USHORT GetPos(const void* pointer) const;
    void ForEach(USHORT first, USHORT end, SlotFunction function, void* userData);
    // Frees the buffer and takes `buffer` (allocated with new[]) holding `count` pointers.
    void Adopt(void** buffer, USHORT count);
    // Deletes the Strings of the run (clamped to the count) and removes their slots.
    void DeleteStrings(USHORT first, USHORT n);

    USHORT Count() const { return m_count; }
    BYTE Free() const { return m_free; }
    BYTE GrowStep() const { return m_growStep; }
    ULONG Slots() const { return static_cast<ULONG>(m_count) + m_free; }
    // Null beyond the count.
    void* Get(USHORT position) const { return position < m_count ? m_buffer[position] : nullptr; }
    void* operator[](USHORT position) const { return Get(position); }

private:
    // A step of 0 grows by one slot at a time.
    ULONG Step() const { return m_growStep ? m_growStep : 1; }
    bool Reallocate(ULONG slots);

    void** m_buffer = nullptr;
    BYTE m_free = 0;
    BYTE m_growStep = 0;
    USHORT m_count = 0;
};
