#include "base/failuretable.h"

#include "base/format.h"

#include <exception>
#include <vector>

namespace {

template <class Text>
std::string filled(const char* pattern, std::span<const FailureArgument> args, Text text)
{
    if (args.empty())
        return pattern;
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const FailureArgument& arg : args)
        texts.push_back(text(arg));
    return formatMessage(pattern, texts);
}

} // namespace

std::string FailureFamily::message(std::size_t cause, std::span<const FailureArgument> args) const
{
    return filled(entries[cause].message, args, [](const FailureArgument& arg) { return arg.window; });
}

std::string FailureFamily::shellMessage(std::size_t cause, std::span<const FailureArgument> args) const
{
    return filled(entries[cause].shell, args, [](const FailureArgument& arg) { return arg.shell; });
}

void FailureFamily::raise(std::size_t cause, std::initializer_list<FailureArgument> args) const
{
    const std::span<const FailureArgument> given(args.begin(), args.size());
    entries[cause].raise(message(cause, given), shellMessage(cause, given), FailureCause{name, int(cause)});
    std::terminate(); // not reached: every raise function throws
}
