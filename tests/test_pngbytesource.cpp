#include "base/memorystream.h"
#include "formats/png/pngbytesource.h"
#include "tests/qtbytes.h"

#include <QTest>

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace {

constexpr qint64 Piece = qint64(PngByteSource::PieceBytes);
constexpr std::uint64_t Unbounded = std::numeric_limits<std::uint64_t>::max();

// The byte at each offset of the test stream: differs between neighbours and between offsets
// a piece apart, so that a byte handed out from the wrong place shows.
std::uint8_t patternAt(qint64 offset)
{
    return std::uint8_t(offset ^ (offset >> 8) ^ (offset >> 16));
}

QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(patternAt(i));
    return bytes;
}

// A memory stream that records the size of every read asked of it.
class RecordingStream final : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;

    std::int64_t read(void* buffer, std::int64_t count) override
    {
        requests.append(qint64(count));
        return TMemoryStream::read(buffer, count);
    }

    QList<qint64> requests;
};

// One use of the byte source and what it must hand out: the bytes from expectedOffset on,
// expectedBytes of them, and whether the call succeeds (read) or hands out anything (next).
struct Step {
    enum Kind { Read, Next, Seek } kind = Read;
    qint64 position = 0;        // Seek: where to
    std::uint64_t count = 0;    // Read: how many; Next: at most how many; Seek: the window
    qint64 expectedOffset = 0;  // Read, Next: the stream offset of the first byte handed out
    qint64 expectedBytes = 0;   // Read, Next: the bytes handed out
    bool expectedOk = true;     // Read: the answer
};

Step readStep(std::uint64_t count, qint64 offset, qint64 got, bool ok = true)
{
    return {Step::Read, 0, count, offset, got, ok};
}

Step nextStep(std::uint64_t maxBytes, qint64 offset, qint64 got)
{
    return {Step::Next, 0, maxBytes, offset, got, got > 0};
}

Step seekStep(qint64 position, std::uint64_t window)
{
    return {Step::Seek, position, window, 0, 0, true};
}

// The first byte in bytes that differs from the pattern from offset on, or nothing.
QString patternMismatch(const std::uint8_t* bytes, qint64 count, qint64 offset)
{
    for (qint64 i = 0; i < count; ++i) {
        if (bytes[i] != patternAt(offset + i))
            return QString("byte %1 is %2, the stream's byte %3 is %4")
                .arg(i)
                .arg(bytes[i])
                .arg(offset + i)
                .arg(patternAt(offset + i));
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

class TestPngByteSource : public QObject {
    Q_OBJECT

private slots:
    void handsOutTheStreamInPieces_data()
    {
        QTest::addColumn<qint64>("streamBytes");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<qint64>>("requests"); // the reads asked of the stream, in order

        QTest::newRow("small reads share one piece")
            << qint64(100) << QList<Step>{readStep(8, 0, 8), readStep(4, 8, 4), readStep(88, 12, 88)}
            << QList<qint64>{Piece};
        QTest::newRow("a read across two pieces")
            << 3 * Piece
            << QList<Step>{readStep(8, 0, 8), readStep(Piece, 8, Piece), readStep(Piece - 8, Piece + 8, Piece - 8)}
            << QList<qint64>{Piece, Piece};
        QTest::newRow("a read longer than two pieces")
            << 3 * Piece + 5 << QList<Step>{readStep(3 * Piece + 5, 0, 3 * Piece + 5)}
            << QList<qint64>{Piece, Piece, Piece, Piece};
        QTest::newRow("a read past the end hands out what there was")
            << qint64(10) << QList<Step>{readStep(4, 0, 4), readStep(8, 4, 6, false), readStep(1, 10, 0, false)}
            << QList<qint64>{Piece, Piece, Piece};
        QTest::newRow("next gives no more than the buffered rest")
            << 2 * Piece
            << QList<Step>{readStep(Piece - 3, 0, Piece - 3), nextStep(Unbounded, Piece - 3, 3), nextStep(5, Piece, 5)}
            << QList<qint64>{Piece, Piece};
        QTest::newRow("next of none reads nothing")
            << qint64(10) << QList<Step>{nextStep(0, 0, 0), readStep(10, 0, 10)} << QList<qint64>{Piece};
        // A window bounds what is asked of the stream, however much a piece could hold.
        QTest::newRow("a window within one piece")
            << 2 * Piece
            << QList<Step>{seekStep(1000, 100), nextStep(Unbounded, 1000, 100), nextStep(Unbounded, 1100, 0)}
            << QList<qint64>{100};
        QTest::newRow("a window over two pieces")
            << 3 * Piece
            << QList<Step>{seekStep(7, Piece + 9), readStep(Piece + 9, 7, Piece + 9), readStep(1, Piece + 16, 0, false)}
            << QList<qint64>{Piece, 9};
        QTest::newRow("an empty window")
            << qint64(100) << QList<Step>{seekStep(50, 0), nextStep(Unbounded, 50, 0), readStep(1, 50, 0, false)}
            << QList<qint64>{};
        QTest::newRow("a window beyond the stream's end")
            << qint64(100) << QList<Step>{seekStep(90, 50), readStep(20, 90, 10, false)} << QList<qint64>{50, 40};
        QTest::newRow("seek drops the buffered bytes")
            << qint64(300)
            << QList<Step>{readStep(8, 0, 8), seekStep(200, 100), readStep(4, 200, 4), seekStep(2, 10),
                           readStep(10, 2, 10)}
            << QList<qint64>{Piece, 100, 10};
    }

    void handsOutTheStreamInPieces()
    {
        QFETCH(qint64, streamBytes);
        QFETCH(QList<Step>, steps);
        QFETCH(QList<qint64>, requests);

        RecordingStream stream(bytesOf(patternBytes(streamBytes)));
        PngByteSource source(stream);
        for (int i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            const QString where = QString("step %1").arg(i);
            switch (step.kind) {
            case Step::Seek:
                source.seek(step.position, step.count);
                break;
            case Step::Read: {
                std::vector<std::uint8_t> out(step.count);
                const bool ok = source.read(out.data(), step.count);
                QVERIFY2(ok == step.expectedOk, qPrintable(where));
                const QString mismatch = patternMismatch(out.data(), step.expectedBytes, step.expectedOffset);
                QVERIFY2(mismatch.isEmpty(), qPrintable(where + ": " + mismatch));
                break;
            }
            case Step::Next: {
                const std::span<const std::uint8_t> piece = source.next(step.count);
                QVERIFY2(qint64(piece.size()) == step.expectedBytes,
                         qPrintable(where + QString(": %1 bytes handed out").arg(piece.size())));
                const QString mismatch = patternMismatch(piece.data(), step.expectedBytes, step.expectedOffset);
                QVERIFY2(mismatch.isEmpty(), qPrintable(where + ": " + mismatch));
                break;
            }
            }
        }
        QCOMPARE(stream.requests, requests);
    }
};

QTEST_GUILESS_MAIN(TestPngByteSource)
#include "test_pngbytesource.moc"
