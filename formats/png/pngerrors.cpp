#include "formats/png/pngerrors.h"

#include <iterator>

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_PNG_FAULTS(VISTREL_FAILURE_ENTRY)
};

constexpr FailureEntry WriteFaults[] = {
    VISTREL_PNG_WRITE_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

void raiseFault(PngFault fault)
{
    raiseEntry(Faults[std::size_t(fault)]);
}

void raiseFault(PngWriteFault fault, std::initializer_list<FailureArgument> args)
{
    raiseEntry(WriteFaults[std::size_t(fault)], args);
}

void raisePngZlibError(int zlibCode)
{
    constexpr int DataErrorCode = 3;
    const int index = zlibCode < 0 && -zlibCode < int(std::size(PngZlibDescriptions)) ? -zlibCode : DataErrorCode;
    raiseEntry(Faults[std::size_t(PngFault::ZLIBError)], {QString::fromLatin1(PngZlibDescriptions[index])});
}
