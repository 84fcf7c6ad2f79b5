/*
 * Keeps a single process-wide holder; a new take() replaces the previous one without running its
 * cancel callback.
 */
#include "platform/mousecapture.h"

#include <utility>

namespace MouseCapture {
namespace {

struct Holder {
    const QObject* owner = nullptr;
    std::function<void()> cancel;
};

Holder& holder()
{
    static Holder h;
    return h;
}

} // namespace

void take(const QObject* owner, std::function<void()> cancel)
{
    holder() = {owner, std::move(cancel)};
}

void release(const QObject* owner)
{
    if (holder().owner == owner)
        holder() = {};
}

bool isHeldBy(const QObject* owner)
{
    return owner && holder().owner == owner;
}

void cancelMode()
{
    // Emptied before the callback runs, so the callback may call release() or take() without its
    // result being overwritten afterwards.
    Holder held = std::exchange(holder(), {});
    if (held.cancel)
        held.cancel();
}

} // namespace MouseCapture
