/*
 * Builds the two box texts from plain values, without touching any window or shared state.
 */
#include "platform/failuretext.h"

#include "base/format.h"

#include <string>
#include <vector>
#include "platform/platformtext.h"

namespace FailureText {

QString forDisplay(const QString& message)
{
    // Letters and digits sort after ".", so "Fehler 5" becomes "Fehler 5."; an empty message stays
    // empty.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

QString forLastResort(const QString& className, const QString& moduleFileName, quintptr moduleOffset,
                      const QString& message)
{
    // Two hex digits per pointer byte: with 8-byte pointers, offset 0x1A2B gives 0000000000001A2B.
    const QString address = QStringLiteral("%1").arg(moduleOffset, int(sizeof(void*)) * 2, 16, QChar(u'0')).toUpper();
    const QString stop = !message.isEmpty() && message.back() != u'.' ? QStringLiteral(".") : QString();
    const std::vector<std::string> args{className.toStdString(), moduleFileName.toStdString(), address.toStdString(),
                                        message.toStdString(), stop.toStdString()};
    return QString::fromStdString(formatMessage(PlatformText::ExceptionInModule, args));
}

} // namespace FailureText
