/*
 * Keeps the slots and the set of empty slot numbers in step: after construction both change in
 * put(), through which the other writers go.
 */
#include "formats/metafile/player/metaobjects.h"

#include <algorithm>

MetaObjectTable::MetaObjectTable(qint64 slotCount) : objects_(size_t(std::max<qint64>(slotCount, 0)))
{
    for (qint64 i = 0; i < size(); ++i)
        free_.insert(free_.end(), i);
}

const MetaObject& MetaObjectTable::at(qint64 index) const
{
    // Shared by calls with an index out of range, so the returned reference outlives the call.
    static const MetaObject none;
    return index >= 0 && index < size() ? objects_[size_t(index)] : none;
}

void MetaObjectTable::put(qint64 index, MetaObject object)
{
    if (index < 0 || index >= size())
        return;
    if (std::holds_alternative<std::monostate>(object))
        free_.insert(index);
    else
        free_.erase(index);
    objects_[size_t(index)] = std::move(object);
}

void MetaObjectTable::putInFirstFree(MetaObject object)
{
    // With a full table the object is dropped.
    if (!free_.empty())
        put(*free_.begin(), std::move(object));
}

void MetaObjectTable::remove(qint64 index)
{
    put(index, std::monostate{});
}
