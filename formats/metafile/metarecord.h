#pragma once

#include "base/exceptions.h"

#include <QtEndian>
#include <QtGlobal>

#include <cstring>

// One record of a metafile as bytes, with little-endian field reads that check their bounds.
// Offsets count from the record's first byte. A read beyond the record throws
// MetaRecord::Short, which the metafile players catch to skip that one record.
class MetaRecord {
public:
    struct Short {};

    MetaRecord(const uchar* bytes, qint64 size) : bytes_(bytes), size_(size) {}

    const uchar* bytes() const { return bytes_; }
    qint64 size() const { return size_; }

    bool has(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= size_ && length <= size_ - offset;
    }
    // The length bytes at offset; throws Short unless all of them lie inside the record.
    const uchar* at(qint64 offset, qint64 length) const
    {
        if (!has(offset, length))
            throw Short{};
        return bytes_ + offset;
    }

    quint16 u16(qint64 offset) const { return qFromLittleEndian<quint16>(at(offset, 2)); }
    qint16 i16(qint64 offset) const { return qFromLittleEndian<qint16>(at(offset, 2)); }
    quint32 u32(qint64 offset) const { return qFromLittleEndian<quint32>(at(offset, 4)); }
    qint32 i32(qint64 offset) const { return qFromLittleEndian<qint32>(at(offset, 4)); }
    float f32(qint64 offset) const
    {
        const quint32 bits = u32(offset);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The part of the record from offset on, as a record of its own.
    MetaRecord from(qint64 offset) const { return MetaRecord(at(offset, 0), size_ - offset); }

private:
    const uchar* bytes_;
    qint64 size_;
};

// Hands each record that records.next() yields to player.play() until the records run out or
// player.exhausted(). A record whose fields run out of it (MetaRecord::Short) or whose content a
// decoder refuses (any failure of ours) is skipped, and playing goes on with the next.
template <class Key, class Records, class Player>
void playRecords(Records& records, Player& player)
{
    Key key = 0;
    MetaRecord record(nullptr, 0);
    while (!player.exhausted() && records.next(&key, &record)) {
        try {
            player.play(key, record);
        } catch (const MetaRecord::Short&) {
        } catch (const Exception&) {
        }
    }
}
