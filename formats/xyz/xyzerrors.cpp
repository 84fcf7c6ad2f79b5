#include "formats/xyz/xyzerrors.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_XYZ_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

void raiseFault(XYZFault fault, std::initializer_list<FailureArgument> args)
{
    raiseEntry(Faults[std::size_t(fault)], args);
}
