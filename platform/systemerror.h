#pragma once

#include "platform/failuretable.h"

// A system error number (errno; on Windows a GetLastError() code) as an argument of a failure's
// texts: the window shows the system's own words in the user's language (qt_error_string), the
// command-line programs print the C library's English words (strerror in the C locale, whatever
// the user's locale is).
namespace SystemError {

// The words as the C library gives them: "No such file or directory", for opening and reading.
FailureArgument reason(int code);

// The same words begun in lower case, as the programs name the cause of a failed output:
// "no space left on device" (ENOSPC), "permission denied" (EACCES), "file too large" (EFBIG).
FailureArgument writeReason(int code);

// The C library's English words for code, as strerror gives them in the C locale.
QString englishText(int code);

} // namespace SystemError
