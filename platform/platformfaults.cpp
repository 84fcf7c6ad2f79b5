/*
 * Looks up failures by using the enum value as a table index; enum and table expand from one list,
 * which keeps their order matched.
 */
#include "platform/platformfaults.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_PLATFORM_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

void raiseFault(PlatformFault fault, std::initializer_list<FailureArgument> args)
{
    raiseEntry(Faults[std::size_t(fault)], args);
}

QString faultText(PlatformFault fault)
{
    return QString::fromUtf8(Faults[std::size_t(fault)].message);
}

QString faultShellText(PlatformFault fault)
{
    return QString::fromUtf8(Faults[std::size_t(fault)].shell);
}
