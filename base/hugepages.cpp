/*
 * Hands out byte buffers that one deleter can free, whichever way they were allocated, and passes
 * the large ones through advise() before the caller writes to them.
 */
#include "base/hugepages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace HugePages {

namespace {

constexpr std::size_t PageBytes = std::size_t(2) << 20;

} // namespace

void Free::operator()(unsigned char* data) const
{
    std::free(data);
}

Buffer allocate(std::size_t bytes)
{
#if defined(_WIN32)
    return Buffer(static_cast<unsigned char*>(std::malloc(bytes == 0 ? 1 : bytes)));
#else
    // Asking for one byte when bytes is 0 keeps null as the sign of failure, since malloc(0) may
    // return null.
    if (bytes < PageBytes)
        return Buffer(static_cast<unsigned char*>(std::malloc(bytes == 0 ? 1 : bytes)));
    void* data = nullptr;
    if (::posix_memalign(&data, PageBytes, bytes) != 0)
        return Buffer();
    advise(data, bytes);
    return Buffer(static_cast<unsigned char*>(data));
#endif
}

void advise(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t mask = ~std::uintptr_t(PageBytes - 1);
    // Rounds the start up and the end down, so memory outside the buffer is not touched: 6 MiB at
    // address 3 MiB gives 4 to 8 MiB.
    const std::uintptr_t start = (first + PageBytes - 1) & mask;
    const std::uintptr_t end = (first + bytes) & mask;
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace HugePages
