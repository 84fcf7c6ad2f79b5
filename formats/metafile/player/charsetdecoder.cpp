#include "formats/metafile/player/charsetdecoder.h"

#include <QByteArray>
#include <QtEndian>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

#include <algorithm>

namespace CharsetDecoder {

namespace {

// The longest character of these code pages is two bytes; a longer try costs little.
constexpr int MaxCharBytes = 4;
// UTF-16 units that one character may turn into.
constexpr int MaxCharUnits = 4;
constexpr char16_t Replacement = 0xFFFD;
constexpr int MacCodePage = 10000;

// What converting the bytes of one character may answer besides its number of units.
constexpr int Incomplete = -1; // a longer sequence may still make a character
constexpr int Invalid = -2;

#ifdef _WIN32

// The system's conversion of one code page.
class Converter {
public:
    explicit Converter(int codePage) : codePage_(UINT(codePage)) {}
    bool valid() const { return IsValidCodePage(codePage_) != FALSE; }
    // The size bytes at from as one character, its units written to to (MaxCharUnits of room).
    int convert(const char* from, int size, char16_t* to)
    {
        if (size == 1 && IsDBCSLeadByteEx(codePage_, BYTE(from[0])))
            return Incomplete;
        const int units = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, from, size,
                                              reinterpret_cast<wchar_t*>(to), MaxCharUnits);
        return units > 0 ? units : Invalid;
    }

private:
    UINT codePage_;
};

#else

// iconv's conversion of one code page to UTF-16.
class Converter {
public:
    explicit Converter(int codePage)
    {
        const QByteArray name = codePage == MacCodePage ? QByteArray("MACINTOSH") : "CP" + QByteArray::number(codePage);
        cd_ = iconv_open("UTF-16LE", name.constData());
    }
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != iconv_t(-1); }
    // The size bytes at from as one character, its units written to to (MaxCharUnits of room).
    int convert(const char* from, int size, char16_t* to)
    {
        // Each character starts from the initial state, and the flush gives out what a code page
        // holds back to compose with the next byte (1258 does with its tone marks).
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char out[2 * MaxCharUnits];
        char* in = const_cast<char*>(from);
        size_t inLeft = size_t(size);
        char* outAt = out;
        size_t outLeft = sizeof out;
        if (iconv(cd_, &in, &inLeft, &outAt, &outLeft) == size_t(-1))
            return errno == EINVAL ? Incomplete : Invalid;
        if (iconv(cd_, nullptr, nullptr, &outAt, &outLeft) == size_t(-1))
            return Invalid;
        const int units = int((outAt - out) / 2);
        for (int i = 0; i < units; ++i)
            to[i] = char16_t(qFromLittleEndian<quint16>(out + 2 * i));
        return units > 0 ? units : Invalid;
    }

private:
    iconv_t cd_;
};

#endif

Decoded latin1(QByteArrayView bytes)
{
    return {QString::fromLatin1(bytes), QList<int>(bytes.size(), 1)};
}

} // namespace

int codePage(int charset)
{
    switch (charset) {
    case SymbolCharset: return 0;
    case 77: return MacCodePage;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 1252;
    }
}

Decoded decode(int charset, QByteArrayView bytes)
{
    const int page = codePage(charset);
    // Bytes below 0x80 are ASCII in every one of these code pages.
    if (page == 0 || std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return latin1(bytes);
    Converter converter(page);
    if (!converter.valid())
        return latin1(bytes);
    Decoded decoded;
    decoded.text.reserve(bytes.size());
    decoded.bytes.reserve(bytes.size());
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size;) {
        char16_t units[MaxCharUnits];
        int count = Invalid;
        int length = 1;
        for (; length <= MaxCharBytes && at + length <= size; ++length) {
            count = converter.convert(bytes.data() + at, length, units);
            if (count != Incomplete)
                break;
        }
        if (count < 0) {
            units[0] = Replacement;
            count = 1;
            length = 1;
        }
        for (int i = 0; i < count; ++i) {
            decoded.text.append(QChar(units[i]));
            decoded.bytes.append(i == 0 ? length : 0);
        }
        at += length;
    }
    return decoded;
}

} // namespace CharsetDecoder
