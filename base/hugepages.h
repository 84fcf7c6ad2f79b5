#pragma once

#include <cstddef>
#include <memory>

// Large buffers in pages of 2 MiB where the system offers them on request (Linux's transparent
// huge pages in "madvise" mode, Debian's default): a 16 MiB picture then costs 8 page faults
// instead of 4,096, which is most of reading it in a fresh process. Nothing elsewhere.
namespace HugePages {

struct Free {
    void operator()(unsigned char* data) const;
};
using Buffer = std::unique_ptr<unsigned char[], Free>;

// A buffer of bytes (contents undefined), aligned to 2 MiB and advised to huge pages when it is
// that large; null when the memory cannot be had.
Buffer allocate(std::size_t bytes);

// Asks for huge pages for the 2 MiB-aligned part of bytes at data that the buffer covers whole,
// before it is first written; smaller buffers are left as they are. Harmless when refused.
void advise(void* data, std::size_t bytes);

} // namespace HugePages
