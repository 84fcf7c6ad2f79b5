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

const FailureFamily PngFaults{"png", Faults};
const FailureFamily PngWriteFaults{"png-write", WriteFaults};

void raiseFault(PngFault fault)
{
    PngFaults.raise(std::size_t(fault));
}

void raiseFault(PngWriteFault fault, std::initializer_list<FailureArgument> args)
{
    PngWriteFaults.raise(std::size_t(fault), args);
}

void raisePngZlibError(int zlibCode)
{
    constexpr int DataErrorCode = 3;
    const int index = zlibCode < 0 && -zlibCode < int(std::size(PngZlibDescriptions)) ? -zlibCode : DataErrorCode;
    PngFaults.raise(std::size_t(PngFault::ZLIBError), {PngZlibDescriptions[index]});
}
