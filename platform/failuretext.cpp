#include "platform/failuretext.h"

#include "platform/format.h"
#include "platform/platformtext.h"

namespace FailureText {

QString forDisplay(const QString& message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

QString forLastResort(const QString& className, const QString& moduleFileName, quintptr moduleOffset,
                      const QString& message)
{
    const QString address = QStringLiteral("%1").arg(moduleOffset, int(sizeof(void*)) * 2, 16, QChar(u'0')).toUpper();
    const QString stop = !message.isEmpty() && message.back() != u'.' ? QStringLiteral(".") : QString();
    return formatMessage(PlatformText::ExceptionInModule, {className, moduleFileName, address, message, stop});
}

} // namespace FailureText
