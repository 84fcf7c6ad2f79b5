#pragma once

#include "base/stream.h"

#include <span>
#include <vector>

// A stream over bytes held in memory, its own. Writing past the end grows it.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    explicit TMemoryStream(std::span<const unsigned char> bytes) : bytes_(bytes.begin(), bytes.end()) {}

    std::int64_t read(void* buffer, std::int64_t count) override;
    std::int64_t write(const void* buffer, std::int64_t count) override;
    std::int64_t seek(std::int64_t offset, Origin origin) override;
    std::int64_t size() override { return std::int64_t(bytes_.size()); }
    std::span<const unsigned char> heldRest() override;

    const std::vector<unsigned char>& bytes() const { return bytes_; }
    std::vector<unsigned char> takeBytes() { return std::move(bytes_); }

private:
    std::vector<unsigned char> bytes_;
    std::int64_t position_ = 0;
};

// A stream that reads bytes in memory it does not own (they must outlive it); it writes nothing.
class TSpanStream : public TStream {
public:
    explicit TSpanStream(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    std::int64_t read(void* buffer, std::int64_t count) override;
    std::int64_t write(const void*, std::int64_t) override { return 0; }
    std::int64_t seek(std::int64_t offset, Origin origin) override;
    std::int64_t size() override { return std::int64_t(bytes_.size()); }
    std::span<const unsigned char> heldRest() override;

private:
    std::span<const unsigned char> bytes_;
    std::int64_t position_ = 0;
};
