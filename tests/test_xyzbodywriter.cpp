// The compressed body of XYZ files at every level: each stream reads back byte for byte through
// the chunked zlib reader, the levels made by zlib give zlib's own bytes (so that a file the game's
// tools wrote is written again unchanged), and the header records the level as zlib would.

#include "base/decompressionstream.h"
#include "base/memorystream.h"
#include "formats/xyz/xyzbodywriter.h"
#include "tests/expectfailure.h"
#include "tests/qtbytes.h"
#include "tests/xyzfixtures.h"

#include <QTest>

#include <zlib.h>

#include <algorithm>

namespace {

// A body of size bytes: the palette's 768, then indices in runs and specks, as pictures have them.
QByteArray bodyOf(qsizetype size, quint32 seed)
{
    QByteArray body(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        body[i] = char(i < 768 ? seed >> 24 : (seed >> 28) == 0 ? seed >> 16 : (i / 97) % 23);
    }
    return body;
}

QByteArray written(const QByteArray& body, int level, qsizetype pieceBytes)
{
    TMemoryStream destination;
    XYZBodyWriter writer(destination, level, std::size_t(body.size()));
    for (qsizetype done = 0; done < body.size(); done += pieceBytes)
        writer.write(reinterpret_cast<const uchar*>(body.constData()) + done, std::size_t(std::min(pieceBytes, body.size() - done)));
    writer.finish();
    return qbytes(destination.bytes());
}

// Everything the chunked reader inflates from stream, which must end there with its check.
QByteArray readBack(const QByteArray& stream)
{
    TMemoryStream source(bytesOf(stream));
    TDecompressionStream reader(source);
    QByteArray out;
    char piece[100000];
    for (qint64 got; (got = reader.read(piece, sizeof piece)) > 0;)
        out.append(piece, qsizetype(got));
    if (!reader.ended() || !reader.inputUsedUp() || source.position() != stream.size())
        return QByteArrayLiteral("(the stream did not end where the bytes do)");
    return out;
}

// A destination that takes nothing.
class RefusingStream : public TMemoryStream {
public:
    std::int64_t write(const void*, std::int64_t) override { return 0; }
};

} // namespace

class TestXYZBodyWriter : public QObject {
    Q_OBJECT

private slots:
    void readsBackAtEveryLevel_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("piece");
        // The palette alone; block ends of level 0 (65,535 bytes) hit, missed and passed; a
        // body written in one piece and one written in rows.
        const qsizetype sizes[] = {768, 769, 65535, 65536, 2 * 65535, 2 * 65535 + 1, 300001};
        for (qsizetype size : sizes)
            QTest::addRow("%lld bytes in rows", qlonglong(size)) << size << qsizetype(320);
        QTest::addRow("300001 bytes at once") << qsizetype(300001) << qsizetype(300001);
    }

    void readsBackAtEveryLevel()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, piece);
        const QByteArray body = bodyOf(size, quint32(size));
        for (int level = -1; level <= XYZBodyWriter::MaxLevel; ++level) {
            const QByteArray stream = written(body, level, piece);
            QVERIFY2(readBack(stream) == body, qPrintable(QStringLiteral("level %1").arg(level)));
        }
    }

    // Where zlib makes the level, and for the stored level 0, the bytes are compress2()'s.
    void zlibLevelsGiveZlibsBytes()
    {
        const QByteArray body = bodyOf(3 * 65535 + 17, 7);
        for (int level = 0; level <= XYZBodyWriter::MaxLevel; ++level) {
            const XYZBodyWriter::Encoder encoder = XYZBodyWriter::encoderFor(level).encoder;
            if (encoder == XYZBodyWriter::Encoder::Libdeflate)
                continue;
            QVERIFY2(written(body, level, 4096) == XYZFixtures::zlibStream(body, level),
                     qPrintable(QStringLiteral("level %1").arg(level)));
        }
    }

    // The header's FLEVEL bits say what zlib's would at the same level, whichever encoder made the
    // stream, and the header's check holds.
    void headerRecordsTheLevel()
    {
        const QByteArray body = bodyOf(5000, 3);
        for (int level = 0; level <= XYZBodyWriter::MaxLevel; ++level) {
            const QByteArray stream = written(body, level, 5000);
            const int zlibsLevel = std::min(level, 9);
            QCOMPARE(stream.left(2), XYZFixtures::zlibStream(body, zlibsLevel).left(2));
        }
    }

    // The slow levels give the smallest files, zopfli the smallest of all; zopfli's stream reads
    // back as every other.
    void slowLevelsAreSmallest()
    {
        const QByteArray body = bodyOf(200000, 11);
        const qsizetype atNine = written(body, 9, 4096).size();
        for (int level = 10; level <= XYZBodyWriter::MaxLevel; ++level)
            QVERIFY2(written(body, level, 4096).size() <= atNine, qPrintable(QStringLiteral("level %1").arg(level)));
        const QByteArray zopfli = written(body, XYZBodyWriter::ZopfliLevel, 4096);
        QVERIFY(zopfli.size() <= written(body, XYZBodyWriter::MaxLevel, 4096).size());
        QCOMPARE(readBack(zopfli), body);
        QCOMPARE(zopfli.left(2), XYZFixtures::zlibStream(body, 9).left(2));
    }

    void destinationThatTakesNothing()
    {
        const QByteArray body = bodyOf(70000, 5);
        for (int level : {0, 1, 4, 12}) {
            RefusingStream destination;
            expectFailure(
                [&] {
                    XYZBodyWriter writer(destination, level, std::size_t(body.size()));
                    writer.write(reinterpret_cast<const uchar*>(body.constData()), std::size_t(body.size()));
                    writer.finish();
                },
                QStringLiteral("EWriteError"), QStringLiteral("Stream-Schreibfehler"));
        }
    }
};

QTEST_GUILESS_MAIN(TestXYZBodyWriter)
#include "test_xyzbodywriter.moc"
