#include "platform/systemerror.h"

#include <cstring>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <locale.h>
#endif

namespace SystemError {

QString englishText(int code)
{
#if defined(Q_OS_WIN)
    return qt_error_string(code);
#else
    // The C locale, made once and kept: its words are the same on every system with glibc.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (c == locale_t(0))
        return QString::fromLocal8Bit(std::strerror(code));
    return QString::fromUtf8(strerror_l(code, c));
#endif
}

FailureArgument reason(int code)
{
    return {qt_error_string(code), englishText(code)};
}

FailureArgument writeReason(int code)
{
    QString text = englishText(code);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return {qt_error_string(code), text};
}

} // namespace SystemError
