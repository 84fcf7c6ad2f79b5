#pragma once

#include "platform/updown.h"

#include <QMetaObject>
#include <QTimer>

// Lets time pass for a held arrow without waiting for it: each tick is one expiry of the spin
// button's repeat timer, delivered only while that timer runs, as the event loop would deliver
// it. Answers how many of the ticks fired.
inline int passRepeatTicks(TJvUpDown& spin, int ticks)
{
    int fired = 0;
    for (int i = 0; i < ticks && spin.repeatTimer().isActive(); ++i) {
        QMetaObject::invokeMethod(&spin.repeatTimer(), "timeout", Qt::DirectConnection);
        ++fired;
    }
    return fired;
}
