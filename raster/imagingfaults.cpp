/*
 * Builds the table from the list that also yields enum ImagingFault.
 */
#include "raster/imagingfaults.h"

VISTREL_DEFINE_FAILURE_FAMILY(ImagingFaults, "imaging", VISTREL_IMAGING_FAULTS,
                              VISTREL_FAILURE_ENTRY, ImagingFault)
