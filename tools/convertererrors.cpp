#include "tools/convertererrors.h"

namespace {

constexpr FailureEntry Faults[] = {
    VISTREL_CONVERTER_FAULTS(VISTREL_FAILURE_ENTRY)
};

} // namespace

void raiseFault(ConverterFault fault, std::initializer_list<qint64> numbers)
{
    QStringList args;
    for (qint64 number : numbers)
        args.append(QString::number(number));
    raiseEntry(Faults[std::size_t(fault)], args);
}
