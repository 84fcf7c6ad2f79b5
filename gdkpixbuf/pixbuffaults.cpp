/*
 * Defines the loader's failure table; a fault's enum number picks its message there.
 */
#include "gdkpixbuf/pixbuffaults.h"

VISTREL_DEFINE_FAILURE_FAMILY(PixbufFaults, "pixbuf", VISTREL_PIXBUF_FAULTS,
                              VISTREL_FAILURE_ENTRY_ONE_TEXT, PixbufFault)

std::string faultText(PixbufFault fault)
{
    return PixbufFaults.message(std::size_t(fault));
}
