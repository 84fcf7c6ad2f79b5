#pragma once

#include <QByteArray>

#include <span>
#include <vector>

// Bytes between the tests' QByteArrays and the core's spans and vectors.
inline std::span<const unsigned char> bytesOf(const QByteArray& bytes)
{
    return {reinterpret_cast<const unsigned char*>(bytes.constData()), std::size_t(bytes.size())};
}

inline QByteArray qbytes(std::span<const unsigned char> bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}
