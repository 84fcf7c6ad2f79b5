/*
 * Plays the replacement sound if one is set and the system beep otherwise; the replacement is
 * shared by the whole process.
 */
#include "platform/beep.h"

#include <QApplication>

#include <utility>

namespace Beep {
namespace {

std::function<void()>& replacement()
{
    static std::function<void()> sound;
    return sound;
}

} // namespace

void play()
{
    if (replacement())
        replacement()();
    else
        QApplication::beep();
}

void setSound(std::function<void()> sound)
{
    replacement() = std::move(sound);
}

} // namespace Beep
