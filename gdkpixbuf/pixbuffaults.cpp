#include "gdkpixbuf/pixbuffaults.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_PIXBUF_FAULTS(VISTREL_FAILURE_ENTRY_ONE_TEXT)
};

} // namespace

void raiseFault(PixbufFault fault, std::initializer_list<FailureArgument> args)
{
    raiseEntry(Faults[std::size_t(fault)], args);
}

QString faultText(PixbufFault fault)
{
    return QString::fromUtf8(Faults[std::size_t(fault)].message);
}
