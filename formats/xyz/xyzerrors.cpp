#include "formats/xyz/xyzerrors.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_XYZ_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

const FailureFamily XYZFaults{"xyz", Faults};

void raiseFault(XYZFault fault, std::initializer_list<FailureArgument> args)
{
    XYZFaults.raise(std::size_t(fault), args);
}
