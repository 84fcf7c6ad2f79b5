/*
 * Defines the failure table from the same list as the enum, so a fault's number serves as its
 * index.
 */
#include "base/platformfaults.h"

VISTREL_DEFINE_FAILURE_FAMILY(PlatformFaults, "platform", VISTREL_PLATFORM_FAULTS,
                              VISTREL_FAILURE_ENTRY, PlatformFault)

std::string faultText(PlatformFault fault)
{
    return PlatformFaults.message(std::size_t(fault));
}

std::string faultShellText(PlatformFault fault)
{
    return PlatformFaults.shellMessage(std::size_t(fault));
}
