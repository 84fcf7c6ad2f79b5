#include "convertererrors.h"

#include "imagelimits.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

void raiseConverterFault(ConverterFault fault)
{
    raiseEntry(Faults[std::size_t(fault)]);
}

void raiseTooLarge(qint64 width, qint64 height)
{
    const FailureEntry& entry = Faults[std::size_t(ConverterFault::TooLarge)];
    entry.raise(QString::fromUtf8(entry.message)
                    .arg(width)
                    .arg(height)
                    .arg(ImageLimits::MaxPixels)
                    .arg(ImageLimits::MaxSidePx));
    std::terminate(); // not reached: every raise function throws
}
