#pragma once

#include <functional>

class QObject;

// The one control that holds the mouse capture, if any, and how it gives the capture up when
// the failure display sends it the cancel-mode notification.
namespace MouseCapture {

// owner takes the capture; cancel runs when the capture is cancelled from outside.
void take(const QObject* owner, std::function<void()> cancel);
// owner gives the capture up (nothing happens if it does not hold it).
void release(const QObject* owner);
bool isHeldBy(const QObject* owner);
// Sends the cancel-mode notification to the holder, which gives the capture up.
void cancelMode();

} // namespace MouseCapture
