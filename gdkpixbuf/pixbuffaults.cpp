#include "gdkpixbuf/pixbuffaults.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_PIXBUF_FAULTS(VISTREL_FAILURE_ENTRY_ONE_TEXT)
};

} // namespace

const FailureFamily PixbufFaults{"pixbuf", Faults};

void raiseFault(PixbufFault fault, std::initializer_list<FailureArgument> args)
{
    PixbufFaults.raise(std::size_t(fault), args);
}

std::string faultText(PixbufFault fault)
{
    return PixbufFaults.message(std::size_t(fault));
}
