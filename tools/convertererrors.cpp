#include "tools/convertererrors.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

const FailureFamily ConverterFaults{"converter", Faults};

void raiseFault(ConverterFault fault, std::initializer_list<FailureArgument> args)
{
    ConverterFaults.raise(std::size_t(fault), args);
}
