#include "tools/convertererrors.h"

#include <exception>

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

void raiseFault(ConverterFault fault, std::initializer_list<qint64> numbers)
{
    const FailureEntry& entry = Faults[std::size_t(fault)];
    QString message = QString::fromUtf8(entry.message);
    for (qint64 number : numbers)
        message = message.arg(number);
    entry.raise(message);
    std::terminate(); // not reached: every raise function throws
}
