/*
 * Stores and brings back whole drawing states by value, and replaces the selected object of a
 * matching kind.
 */
#include "formats/metafile/player/metadc.h"

#include "formats/metafile/metalimits.h"

void MetaDcStack::save()
{
    if (qint64(saved_.size()) < MetaLimits::MaxSavedContexts)
        saved_.push_back(current_);
}

void MetaDcStack::restore(qint64 relative)
{
    const qint64 depth = qint64(saved_.size());
    // With three states saved, -1 gives index 2, the latest, and 1 gives index 0, the first.
    const qint64 index = relative < 0 ? depth + relative : relative - 1;
    if (relative == 0 || index < 0 || index >= depth)
        return;
    current_ = std::move(saved_[size_t(index)]);
    // Drops the restored state and those saved after it.
    saved_.resize(size_t(index));
}

void MetaDc::select(const MetaObject& object)
{
    if (const auto* p = std::get_if<MetaPen>(&object))
        pen = *p;
    else if (const auto* b = std::get_if<MetaBrush>(&object))
        brush = *b;
    else if (const auto* f = std::get_if<MetaFont>(&object))
        font = *f;
    else if (const auto* p = std::get_if<MetaPalette>(&object))
        palette = *p;
}
