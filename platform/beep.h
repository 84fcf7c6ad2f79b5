#pragma once

#include <functional>

// The system's default beep, as a key filter sounds it for a refused key.
namespace Beep {

void play();

// Replaces the sound, for tests; an empty function restores the system's beep.
void setSound(std::function<void()> sound);

} // namespace Beep
