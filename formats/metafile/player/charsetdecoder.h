#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

// The adapter over the system's conversion of code pages (iconv; on Windows, which has no iconv
// of its own, MultiByteToWideChar in the same place): turns the 8-bit text of a text
// record, held in the code page that the character set of its font (LOGFONT's lfCharSet) names,
// into Unicode, and tells for each character how many of the bytes it took, so that the
// per-byte advances of the record can be given to the characters they belong to.
namespace CharsetDecoder {

// Character sets of LOGFONT's lfCharSet with a meaning of their own here.
inline constexpr int AnsiCharset = 0;
inline constexpr int DefaultCharset = 1;
inline constexpr int SymbolCharset = 2;

// The Windows code page of a character set: ANSI (0) and DEFAULT (1) 1252, SHIFTJIS (128) 932,
// HANGUL (129) 949, JOHAB (130) 1361, GB2312 (134) 936, CHINESEBIG5 (136) 950, GREEK (161) 1253,
// TURKISH (162) 1254, VIETNAMESE (163) 1258, HEBREW (177) 1255, ARABIC (178) 1256, BALTIC (186)
// 1257, RUSSIAN (204) 1251, THAI (222) 874, EASTEUROPE (238) 1250, MAC (77) 10000, OEM (255) 437;
// every other, 1252. SYMBOL (2) answers 0: its bytes name the glyphs of a symbol font and are
// kept as the code points of the same numbers (Latin-1).
int codePage(int charset);

struct Decoded {
    QString text;
    // For each UTF-16 unit of text, how many bytes of the input it took: a character's count
    // stands at its first unit, 0 at a unit after it. The counts add up to the input's size.
    QList<int> bytes;
};

// Decodes bytes as the code page of charset says, character by character: a character of
// several bytes (a double-byte character of 932, 936, 949, 950, 1361) is one unit of text. A byte
// that begins no character of the code page, or a lead byte whose character is cut off by the
// end or has an invalid second byte, becomes U+FFFD for that one byte, and decoding goes on with
// the next. Where the system has no conversion for the code page, each byte is taken as the
// Latin-1 character of its number. Never fails; the work is linear in the input's size.
Decoded decode(int charset, QByteArrayView bytes);

} // namespace CharsetDecoder
