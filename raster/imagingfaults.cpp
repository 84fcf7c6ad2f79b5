#include "raster/imagingfaults.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_IMAGING_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

const FailureFamily ImagingFaults{"imaging", Faults};

void raiseFault(ImagingFault fault, std::initializer_list<FailureArgument> args)
{
    ImagingFaults.raise(std::size_t(fault), args);
}
