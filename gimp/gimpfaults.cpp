/*
 * Defines the plug-in's failure family and looks up a fault's message by its enumerator value.
 */
#include "gimp/gimpfaults.h"

VISTREL_DEFINE_FAILURE_FAMILY(GimpFaults, "gimp", VISTREL_GIMP_FAULTS,
                              VISTREL_FAILURE_ENTRY_ONE_TEXT, GimpFault)

std::string faultText(GimpFault fault)
{
    return GimpFaults.message(std::size_t(fault));
}
