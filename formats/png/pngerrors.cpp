/*
 * Builds the PNG failure tables from the header's macro lists and raises their entries by index.
 */
#include "formats/png/pngerrors.h"

#include <iterator>

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_PNG_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

const FailureFamily PngFaults{"png", Faults};

void raiseFault(PngFault fault)
{
    // Enum and table expand from the same list, so the cause's value is its index.
    PngFaults.raise(std::size_t(fault));
}

VISTREL_DEFINE_FAILURE_FAMILY(PngWriteFaults, "png-write", VISTREL_PNG_WRITE_FAULTS, VISTREL_FAILURE_ENTRY,
                              PngWriteFault)

void raisePngZlibError(int zlibCode)
{
    constexpr int DataErrorCode = 3;
    // -5 gives index 5; 1 and -7 both give 3.
    const int index = zlibCode < 0 && -zlibCode < int(std::size(PngZlibDescriptions)) ? -zlibCode : DataErrorCode;
    PngFaults.raise(std::size_t(PngFault::ZLIBError), {PngZlibDescriptions[index]});
}
