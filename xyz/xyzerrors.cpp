/*
 * Raises a fault by using its value as index into a table, whose rows must therefore follow the
 * enumerators' order.
 */
#include "xyzerrors.h"

namespace {

constexpr FailureEntry Faults[] = {
#define VISTREL_XYZ_FAULT_ENTRY(Cause, Class, Message) {Message, &raiseFailure<Class>},
    VISTREL_XYZ_FAULTS(VISTREL_XYZ_FAULT_ENTRY)
#undef VISTREL_XYZ_FAULT_ENTRY
};

} // namespace

void raiseXYZFault(XYZFault fault)
{
    raiseEntry(Faults[std::size_t(fault)]);
}
