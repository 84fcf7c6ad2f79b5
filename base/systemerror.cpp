/*
 * Turns a system error number into two texts, one for the window and one for the shell, which
 * reason() and writeReason() pair into a failure argument. The shell text does not follow the
 * user's locale, while the window text does, apart from a few fixed phrases.
 */
#include "base/systemerror.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <locale.h>
#endif

namespace SystemError {

namespace {

std::string trimmed(std::string text)
{
    const char* const space = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(space);
    // Text of nothing but white space has no first character to keep and gives an empty string.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

#if defined(_WIN32)
std::string systemMessage(int code)
{
    wchar_t* text = nullptr;
    // The system allocates the text, so it is released with LocalFree below; inserts such as %1
    // stay as written because no arguments are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        DWORD(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string utf8;
    if (length > 0) {
        // The first call only measures. With an explicit length no terminating null is counted, so
        // the string gets exactly the converted bytes.
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
        utf8.resize(std::size_t(bytes));
        WideCharToMultiByte(CP_UTF8, 0, text, int(length), utf8.data(), bytes, nullptr, nullptr);
    }
    LocalFree(text);
    return utf8;
}
#else
// strerror_r in both of its forms: GNU's answers a pointer, POSIX's fills the buffer.
[[maybe_unused]] const char* errorWords(int result, const char* buffer)
{
    return result == 0 ? buffer : "";
}
[[maybe_unused]] const char* errorWords(const char* result, const char*)
{
    return result;
}
#endif

} // namespace

std::string englishText(int code)
{
#if defined(_WIN32)
    return trimmed(systemMessage(code));
#else
    // The C locale, made once and kept: its words are the same on every system with glibc.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // Without a C locale, strerror answers in the program's current one.
    if (c == locale_t(0))
        return std::strerror(code);
    return strerror_l(code, c);
#endif
}

std::string userText(int code)
{
    // These phrases come before the system lookup, so they read the same in every locale; code 0
    // means no error and gives no text.
    switch (code) {
    case 0: return {};
    case EACCES: return "Permission denied";
    case EMFILE: return "Too many open files";
    case ENOENT: return "No such file or directory";
    case ENOSPC: return "No space left on device";
    default: break;
    }
#if defined(_WIN32)
    return trimmed(systemMessage(code));
#else
    char buffer[256] = {};
    return trimmed(errorWords(strerror_r(code, buffer, sizeof buffer), buffer));
#endif
}

FailureArgument reason(int code)
{
    return {userText(code), englishText(code)};
}

FailureArgument writeReason(int code)
{
    std::string text = englishText(code);
    // Only an ASCII capital is changed, and only in the shell's text; the window's keeps its
    // capital.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = char(text[0] - 'A' + 'a');
    return {userText(code), text};
}

} // namespace SystemError
