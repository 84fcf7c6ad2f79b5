#pragma once

#include "base/hugepages.h"

#include <cstddef>
#include <span>

// Bytes in a buffer of their size, huge pages for a large one (hugepages.h): a file read whole.
struct ByteBuffer {
    HugePages::Buffer data;
    std::size_t size = 0;

    std::span<const unsigned char> view() const { return {data.get(), size}; }
    std::span<unsigned char> bytes() { return {data.get(), size}; }
};
