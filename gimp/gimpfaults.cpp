#include "gimp/gimpfaults.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_GIMP_FAULTS(VISTREL_FAILURE_ENTRY_ONE_TEXT)
};

} // namespace

const FailureFamily GimpFaults{"gimp", Faults};

void raiseFault(GimpFault fault, std::initializer_list<FailureArgument> args)
{
    GimpFaults.raise(std::size_t(fault), args);
}

std::string faultText(GimpFault fault)
{
    return GimpFaults.message(std::size_t(fault));
}
