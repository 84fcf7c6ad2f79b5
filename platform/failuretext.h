#pragma once

#include <QString>

// The texts of the two failure boxes, as pure functions.
namespace FailureText {

// The failure display's text: the message, with a full stop appended when it is not empty and
// its last character sorts after "." (so "!", ")" or a line break leave it unchanged).
QString forDisplay(const QString& message);

// The last-resort failure box's text, "Exception %s in Modul %s bei %p.\r\n%s%s\r\n": the class
// name, the module's file name, the code address relative to the module start, the message and
// a full stop when the message is not empty and does not already end in one.
QString forLastResort(const QString& className, const QString& moduleFileName, quintptr moduleOffset,
                      const QString& message);

} // namespace FailureText
