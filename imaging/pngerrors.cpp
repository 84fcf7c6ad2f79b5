/*
 * Raises PNG failures from one table indexed by the PngFault value, so the rows must stay in the
 * order of the enum.
 */
#include "pngerrors.h"

#include <iterator>

namespace {

constexpr FailureEntry Faults[] = {
#define VISTREL_PNG_FAULT_ENTRY(Cause, Class, Message) {Message, &raiseFailure<Class>},
    VISTREL_PNG_FAULTS(VISTREL_PNG_FAULT_ENTRY)
#undef VISTREL_PNG_FAULT_ENTRY
};

} // namespace

void raisePngFault(PngFault fault)
{
    raiseEntry(Faults[std::size_t(fault)]);
}

void raisePngZlibError(int zlibCode)
{
    constexpr int DataErrorCode = 3;
    // -5 picks entry 5, while 0 and positive codes pick entry 3.
    const int index = zlibCode < 0 && -zlibCode < int(std::size(PngZlibDescriptions)) ? -zlibCode : DataErrorCode;
    raiseEntry(Faults[std::size_t(PngFault::ZLIBError)], QString::fromLatin1(PngZlibDescriptions[index]));
}
