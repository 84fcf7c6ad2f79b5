#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>

class TStream;

// The PNG reader's one way of reading a stream: in pieces of PieceBytes into a buffer of its
// own, handing the bytes out in whatever sizes its user needs. A window set by seek() bounds
// the read-ahead, so that reading one chunk's data never reads past it. It calls only the
// stream's read() and seek(), which never raise, so nothing but the constructor (allocating the
// buffer) throws; libpng's read callback relies on that, as libpng may longjmp out of the
// callback once a read has returned.
class PngByteSource {
public:
    static constexpr std::size_t PieceBytes = 64 * 1024;

    // Reads from the stream's current position on, up to its end.
    explicit PngByteSource(TStream& stream);
    ~PngByteSource();
    PngByteSource(const PngByteSource&) = delete;
    PngByteSource& operator=(const PngByteSource&) = delete;

    // The next buffered bytes, at most maxBytes of them, reading the next piece from the stream
    // when none are left; they count as read and stay valid until the next call. Empty when
    // maxBytes is 0 or the stream (or the window) has ended.
    std::span<const std::uint8_t> next(std::uint64_t maxBytes)
    {
        if (next_ == end_ && (maxBytes == 0 || !refill()))
            return {};
        const std::size_t piece = std::size_t(std::min<std::uint64_t>(maxBytes, end_ - next_));
        const std::uint8_t* const data = buffer_.get() + next_;
        next_ += piece;
        return {data, piece};
    }

    // Passes the next count bytes to consume(data, length) piece by piece; answers false when
    // the stream ends first, after passing what there was.
    template <class Consume>
    bool take(std::uint64_t count, Consume&& consume)
    {
        while (count > 0) {
            const std::span<const std::uint8_t> piece = next(count);
            if (piece.empty())
                return false;
            consume(piece.data(), piece.size());
            count -= piece.size();
        }
        return true;
    }

    // Copies the next count bytes to out; answers false when the stream ends first (out then
    // holds what there was).
    bool read(std::uint8_t* out, std::size_t count)
    {
        return take(count, [&out](const std::uint8_t* data, std::size_t length) {
            std::memcpy(out, data, length);
            out += length;
        });
    }

    // Moves the stream to position and reads on from there no more than windowBytes in all,
    // dropping what was buffered.
    void seek(std::int64_t position, std::uint64_t windowBytes);

private:
    static constexpr std::uint64_t Unbounded = std::numeric_limits<std::uint64_t>::max();

    // Reads the next piece (no more than the window has left); false when nothing came.
    bool refill();

    TStream& stream_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    std::uint64_t windowLeft_ = Unbounded;
};
