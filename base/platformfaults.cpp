#include "base/platformfaults.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_PLATFORM_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

const FailureFamily PlatformFaults{"platform", Faults};

void raiseFault(PlatformFault fault, std::initializer_list<FailureArgument> args)
{
    PlatformFaults.raise(std::size_t(fault), args);
}

std::string faultText(PlatformFault fault)
{
    return PlatformFaults.message(std::size_t(fault));
}

std::string faultShellText(PlatformFault fault)
{
    return PlatformFaults.shellMessage(std::size_t(fault));
}
