/*
 * Raises faults by table row; enum and table expand one list, keeping indices aligned.
 */
#include "imaging/imagingfaults.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_IMAGING_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

void raiseFault(ImagingFault fault, std::initializer_list<FailureArgument> args)
{
    raiseEntry(Faults[std::size_t(fault)], args);
}
