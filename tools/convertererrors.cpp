#include "tools/convertererrors.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

void raiseConverterFault(ConverterFault fault)
{
    raiseEntry(Faults[std::size_t(fault)]);
}
