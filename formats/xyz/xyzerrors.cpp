/*
 * Defines the failure family from the fault list, keyed by XYZFault.
 */
#include "formats/xyz/xyzerrors.h"

VISTREL_DEFINE_FAILURE_FAMILY(XYZFaults, "xyz", VISTREL_XYZ_FAULTS,
                              VISTREL_FAILURE_ENTRY, XYZFault)
