#include "convertererrors.h"

namespace {

constexpr FailureEntry Faults[] = {
#define VISTREL_CONVERTER_FAULT_ENTRY(Cause, Class, Message) {Message, &raiseFailure<Class>},
    VISTREL_CONVERTER_FAULTS(VISTREL_CONVERTER_FAULT_ENTRY)
#undef VISTREL_CONVERTER_FAULT_ENTRY
};

} // namespace

void raiseConverterFault(ConverterFault fault)
{
    raiseEntry(Faults[std::size_t(fault)]);
}
