#pragma once

#include "base/failuretable.h"

#include <string>

// A system error number (errno; on Windows a GetLastError() code) as an argument of a failure's
// texts: the window shows the system's own words in the user's language, the command-line
// programs print the C library's English words (strerror in the C locale, whatever the user's
// locale is).
namespace SystemError {

// The words as the C library gives them: "No such file or directory", for opening and reading.
FailureArgument reason(int code);

// The same words begun in lower case, as the programs name the cause of a failed output:
// "no space left on device" (ENOSPC), "permission denied" (EACCES), "file too large" (EFBIG).
FailureArgument writeReason(int code);

// The C library's English words for code, as strerror gives them in the C locale.
std::string englishText(int code);

// The system's words for code in the user's language, as the window shows them: fixed English
// words for a missing file, a refused access, too many open files and a full disk, the system's
// own (strerror in the program's locale; on Windows its message text) for every other code,
// without surrounding white space.
std::string userText(int code);

} // namespace SystemError
