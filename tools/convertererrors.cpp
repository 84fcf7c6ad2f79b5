#include "tools/convertererrors.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

void raiseFault(ConverterFault fault, std::initializer_list<FailureArgument> args)
{
    raiseEntry(Faults[std::size_t(fault)], args);
}
