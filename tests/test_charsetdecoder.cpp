/*
 * Checks CharsetDecoder::decode, which turns bytes into text by a character set number and tells
 * for each unit of that text how many bytes it took. One test compares text and counts with fixed
 * rows; the other feeds a long run of arbitrary bytes and checks only that the counts fit the text
 * and the input. Each test draws its rows from the slot of the same name ending in _data.
 */
#include "formats/metafile/player/charsetdecoder.h"

#include <QTest>

#include <numeric>

class TestCharsetDecoder : public QObject {
    Q_OBJECT

private slots:
    // Each character set's code page, and how many bytes each character took; the expected
    // texts are written in UTF-8 here, the bytes as the writers of the code pages store them.
    void decodesByTheFontsCharacterSet_data()
    {
        QTest::addColumn<int>("charset");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("counts");
        // The bytes come from a C literal, whose length is found by its closing zero, so a row
        // cannot hold a zero byte. The order of the values here must match the addColumn calls.
        const auto row = [](const char* name, int charset, const QByteArray& bytes, const char* utf8, QList<int> counts) {
            QTest::newRow(name) << charset << bytes << QString::fromUtf8(utf8) << counts;
        };
        const QList<int> ones4{1, 1, 1, 1};

        // The literal is split because a hex escape takes every hex digit after it: unsplit, abc
        // would belong to the escape.
        row("ANSI: 0x80 is the euro sign", 0, "\x80" "abc", "€abc", ones4);
        row("DEFAULT: Western, as ANSI", 1, "caf\xE9", "café", ones4);
        row("SYMBOL: each byte the code point of its number", 2, "\x80\xE9", "\u0080é", {1, 1});
        row("an unknown character set: Western", 99, "\xE9", "é", {1});
        row("SHIFTJIS: full-width digits and kanji", 128, "\x82\x51\x82\x4F\x82\x4F\x82\x54\x94\x4E\x93\x78",
            "２００５年度", {2, 2, 2, 2, 2, 2});
        // Five bytes give four characters, 1 + 1 + 2 + 1, only the kanji taking two.
        row("SHIFTJIS: ASCII, a half-width katakana and a kanji mixed", 128, "A\xB1\x94\x4EZ", "Aｱ年Z", {1, 1, 2, 1});
        row("GB2312", 134, "\xD6\xD0\xCE\xC4", "中文", {2, 2});
        row("CHINESEBIG5", 136, "\xA4\xA4\xA4\xE5", "中文", {2, 2});
        row("HANGUL", 129, "\xC7\xD1\xB1\xB9", "한국", {2, 2});
        row("RUSSIAN", 204, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет", {1, 1, 1, 1, 1, 1});
        row("GREEK", 161, "\xC3\xE5\xE9\xDC", "Γειά", ones4);
        row("EASTEUROPE", 238, "\xA3\xF3\x64\x9F", "Łódź", ones4);
        row("TURKISH", 162, "\xDD\xF0", "İğ", {1, 1});
        row("HEBREW", 177, "\xF9\xEC\xE5\xED", "שלום", ones4);
        row("ARABIC", 178, "\xD3\xE1\xC7\xE3", "سلام", ones4);
        row("BALTIC", 186, "\xC0\xFE", "Ąž", {1, 1});
        row("THAI", 222, "\xA1", "ก", {1});
        row("MAC", 77, "\x8E", "é", {1});
        row("OEM", 255, "\x82", "é", {1});
        // 1258 holds a letter back to compose it with a tone mark that may follow.
        row("VIETNAMESE: letters of one byte each, none held back", 163, "\xE0\xEA", "àê", {1, 1});

        row("SHIFTJIS: a lead byte cut off by the end", 128, "A\x82", "A\uFFFD", {1, 1});
        // The space cannot complete the character, so the lead byte alone becomes U+FFFD and the
        // space is decoded for itself: three bytes, counts 1, 1, 1.
        row("SHIFTJIS: a lead byte before an invalid second byte", 128, "\x82 B", "\uFFFD B", {1, 1, 1});
        row("GB2312: a byte that begins no character", 134, "\xFF" "A\xD6\xD0", "\uFFFDA中", {1, 1, 2});
        row("ANSI: a byte the code page leaves undefined", 0, "a\x81", "a\uFFFD", {1, 1});
        row("nothing", 128, "", "", {});
    }

    void decodesByTheFontsCharacterSet()
    {
        QFETCH(int, charset);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QList<int>, counts);
        const CharsetDecoder::Decoded decoded = CharsetDecoder::decode(charset, bytes);
        QCOMPARE(decoded.text, text);
        QCOMPARE(decoded.bytes, counts);
    }

    // Any bytes at all: every unit of the text has its count, and the counts cover the input.
    void decodesAnyBytesWhole_data()
    {
        QTest::addColumn<int>("charset");
        for (int charset : {0, 2, 77, 128, 129, 130, 134, 136, 163, 204, 222, 255})
            QTest::addRow("character set %d", charset) << charset;
    }

    void decodesAnyBytesWhole()
    {
        QFETCH(int, charset);
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        // After the 256 ascending bytes come 256 triples, so each value stands both before and
        // after 0x81; 256 + 768 makes 1024 bytes.
        for (int i = 255; i >= 0; --i)
            bytes.append(char(i)).append(char(0x81)).append(char(i));
        const CharsetDecoder::Decoded decoded = CharsetDecoder::decode(charset, bytes);
        QCOMPARE(decoded.bytes.size(), decoded.text.size());
        QCOMPARE(std::accumulate(decoded.bytes.begin(), decoded.bytes.end(), qsizetype(0)), bytes.size());
        QVERIFY(!decoded.bytes.isEmpty() && decoded.bytes.first() >= 1);
        // A unit may count 0 when its bytes are already counted with an earlier one, which is why
        // only the first must have at least 1.
        for (int count : decoded.bytes)
            QVERIFY(count >= 0 && count <= 2);
    }
};

QTEST_APPLESS_MAIN(TestCharsetDecoder)
#include "test_charsetdecoder.moc"
