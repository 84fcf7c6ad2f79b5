#include "gimp/gimpfaults.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_GIMP_FAULTS(VISTREL_FAILURE_ENTRY_ONE_TEXT)
};

} // namespace

void raiseFault(GimpFault fault, std::initializer_list<FailureArgument> args)
{
    raiseEntry(Faults[std::size_t(fault)], args);
}

QString faultText(GimpFault fault)
{
    return QString::fromUtf8(Faults[std::size_t(fault)].message);
}
