/*
 * Generates the converter's failure family from the list in VISTREL_CONVERTER_FAULTS.
 */
#include "tools/convertererrors.h"

VISTREL_DEFINE_FAILURE_FAMILY(ConverterFaults, "converter", VISTREL_CONVERTER_FAULTS,
                              VISTREL_FAILURE_ENTRY, ConverterFault)
