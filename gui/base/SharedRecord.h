// Copy on write for the graphic value objects: an object is one pointer to a record that starts
// with a 16-bit share count. A count of 0 marks a static default record, shared by every
// default-constructed object and never counted, changed or freed.
#pragma once

#include "tools/Types.h"

namespace gfx
{
inline constexpr USHORT kShareLimit = 0xFFFF;

// The record a new holder keeps: the same one counted, or, when the count cannot grow, a private
// copy, so that the count never wraps into the static marker.
template <class Data> Data* ShareRecord(Data* data)
{
    if (!data || data->refCount == 0)
        return data;
    if (data->refCount == kShareLimit)
    {
        Data* copy = new Data(*data);
        copy->refCount = 1;
        return copy;
    }
    ++data->refCount;
    return data;
}

// Drops one holder: the last one frees the record; a static record is left alone.
template <class Data> void ReleaseRecord(Data* data)
{
    if (!data || data->refCount == 0)
        return;
    if (data->refCount == 1)
        delete data;
    else
        --data->refCount;
}

// Before a change: a record that others share (or the static one) is left to them and replaced
// by a private copy with count 1.
template <class Data> Data* MakeRecordPrivate(Data*& data)
{
    if (data->refCount != 1)
    {
        Data* copy = new Data(*data);
        copy->refCount = 1;
        if (data->refCount)
            --data->refCount;
        data = copy;
    }
    return data;
}

// Assignment: count the source first, then release the old record.
template <class Data> void AssignRecord(Data*& target, Data* source)
{
    Data* kept = ShareRecord(source);
    ReleaseRecord(target);
    target = kept;
}
} // namespace gfx
