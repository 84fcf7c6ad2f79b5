// A libFuzzer target for one reader: its inputs are files with the extension
// VISTREL_FUZZ_EXTENSION (fuzz/CMakeLists.txt), loaded and drawn as a chosen file. Any failure
// must be one of ours; a crash, a sanitizer report, a hang or a runaway allocation is a fault.

#include "fuzz/loadanddraw.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoadAndDraw::run(QStringLiteral(VISTREL_FUZZ_EXTENSION), QByteArrayView(data, qsizetype(size)));
    return 0;
}
