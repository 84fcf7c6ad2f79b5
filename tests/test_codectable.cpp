// The codec table as every program meets it: each codec's signature tells its own files from
// every other codec's, a file is read by what it holds whatever its name, and the registry's
// entries are the table's.

#include "base/memorystream.h"
#include "formats/codectable.h"
#include "imaging/fileformats.h"
#include "imaging/graphic.h"
#include "imaging/qtraster.h"
#include "kinds/standardformats.h"
#include "platform/qtpaths.h"
#include "tests/expectfailure.h"
#include "tests/metafilefixtures.h"
#include "tests/qtbytes.h"
#include "tests/xyzfixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// One sample file with what reading it must give. The codec name is compared with the table's
// names, so it has to match them exactly.
struct Fixture {
    const char* codec; // the name of the codec that reads it
    const char* what;
    QByteArray bytes;
    // The expected size; one with a zero side also means that no pixels are expected.
    QSize size;
};

QByteArray savedByQt(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A plain fill with one blue pixel in the top left corner, so that a picture read back flipped or
// mirrored no longer equals the original. Both sides must be at least 1 for that pixel to exist.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 90));
    image.setPixel(0, 0, qRgb(0, 0, 255));
    return image;
}

// An icon file of one image, a PNG of width x height.
QByteArray iconFile(int width, int height)
{
    const QByteArray png = savedByQt(picture(width, height), "PNG");
    // A header of 6 bytes and one directory entry of 16; fields not set below stay zero.
    QByteArray out(6 + 16, '\0');
    auto* bytes = reinterpret_cast<uchar*>(out.data());
    qToLittleEndian<quint16>(1, bytes + 2);
    qToLittleEndian<quint16>(1, bytes + 4);
    // Each side is held in one byte, so sizes up to 255 can be given here.
    bytes[6] = uchar(width);
    bytes[7] = uchar(height);
    qToLittleEndian<quint16>(32, bytes + 12);
    qToLittleEndian<quint32>(quint32(png.size()), bytes + 14);
    // The PNG starts right behind header and entry, at 6 + 16 = 22.
    qToLittleEndian<quint32>(22, bytes + 18);
    return out + png;
}

QList<Fixture> fixtures()
{
    const XYZFixtures::Body body = XYZFixtures::patternBody(7, 3);
    // Zero columns by five rows: a file with a signature and a size but no pixels.
    const XYZFixtures::Body empty = XYZFixtures::patternBody(0, 5);
    QImage grey(4, 2, QImage::Format_Grayscale8);
    grey.fill(77);
    return {
        {"BMP", "24 bits", savedByQt(picture(5, 4), "BMP"), {5, 4}},
        {"BMP", "8 bits", savedByQt(picture(3, 6).convertToFormat(QImage::Format_Indexed8), "BMP"), {3, 6}},
        {"PNG", "RGB", savedByQt(picture(6, 2), "PNG"), {6, 2}},
        {"PNG", "grey", savedByQt(grey, "PNG"), {4, 2}},
        {"JPEG", "baseline", savedByQt(picture(16, 8), "JPEG"), {16, 8}},
        {"ICO", "a PNG image", iconFile(16, 16), {16, 16}},
        {"XYZ", "7 x 3", XYZFixtures::file(body, XYZFixtures::zlibStream(body.bytes(), 9)), {7, 3}},
        {"XYZ", "0 x 5", XYZFixtures::file(empty, XYZFixtures::storedStream(empty.bytes())), {0, 5}},
        {"EMF", "frame of 96 x 48", MetafileFixtures::emfFile(), {96, 48}},
        {"WMF", "placeable", MetafileFixtures::wmfFile(), {96, 48}},
    };
}

// The result is a view, so the array has to outlive it. The minimum matters for files shorter than
// SignatureBytes, since taking more than a span holds is undefined.
std::span<const unsigned char> headOf(const QByteArray& file)
{
    return bytesOf(file).first(std::min<std::size_t>(std::size_t(file.size()), Codec::SignatureBytes));
}

QSize sizeOf(const RasterImage& image)
{
    return QSize(image.width(), image.height());
}

} // namespace

class TestCodecTable : public QObject {
    Q_OBJECT

private slots:
    // Each codec's signature takes its own fixtures and none of another codec's.
    void signaturesTellTheFormatsApart()
    {
        const QList<Fixture> all = fixtures();
        for (const CodecTable::Entry& entry : CodecTable::entries()) {
            // Set by a fixture named after this codec; a codec added to the table without a
            // fixture fails the check after the loop.
            bool ownSeen = false;
            for (const Fixture& fixture : all) {
                const bool own = QLatin1StringView(fixture.codec) == QLatin1StringView(entry.codec.name);
                ownSeen |= own;
                // Compares in both directions: a match on a foreign fixture fails as much as a
                // miss on the codec's own.
                QVERIFY2(entry.codec.matches(headOf(fixture.bytes)) == own,
                         qPrintable(QStringLiteral("%1 on the %2 fixture (%3)")
                                        .arg(entry.codec.name, fixture.codec, fixture.what)));
            }
            QVERIFY2(ownSeen, entry.codec.name);
        }
        for (const Fixture& fixture : all)
            QCOMPARE(QLatin1StringView(CodecTable::byContent(headOf(fixture.bytes))->name), QLatin1StringView(fixture.codec));
        QCOMPARE(CodecTable::byContent(bytesOf(QByteArray("plain text, no picture"))), nullptr);
        QCOMPARE(CodecTable::byContent({}), nullptr);
    }

    // Read by content under a name that says nothing (and under one that names another format),
    // every fixture gives its size; the other format is told.
    void filesAreReadByWhatTheyHold()
    {
        QTemporaryDir dir;
        for (const Fixture& fixture : fixtures()) {
            for (const char* name : {"picture.dat", "picture.png", "picture.xyz"}) {
                const QString path = dir.filePath(QString::fromLatin1(name));
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(fixture.bytes);
                // Closing flushes the bytes to disk before readFile opens the path itself.
                file.close();
                // Stays null unless the callback runs, which is how a silent read is recognised.
                const Codec* told = nullptr;
                const RasterImage read = CodecTable::readFile(QtPaths::toPath(path), CodecForm::Stored,
                                                              [&](const Codec& codec) { told = &codec; });
                const QString where = QStringLiteral("%1 (%2) as %3").arg(fixture.codec, fixture.what, name);
                QVERIFY2(sizeOf(read) == fixture.size, qPrintable(where));
                QVERIFY2(read.hasPixels() == !fixture.size.isEmpty(), qPrintable(where));
                const Codec* shown = CodecTable::byContent(headOf(fixture.bytes));
                const bool misnamed = !shown->hasExtension(QString::fromLatin1(name).section(u'.', -1).toStdString());
                // The callback must have named the codec exactly when the extension is not one of
                // its own: the XYZ fixture as picture.png tells XYZ, while as picture.xyz told
                // stays null and so differs from shown.
                QVERIFY2((told == shown) == misnamed, qPrintable(where));
            }
        }
    }

    // Bytes without a name (standard input, read into memory) are read from the stream's position
    // by what they hold, a fallback given telling nothing then; where they show nothing the
    // fallback decides, and without one there is nothing to read.
    void streamsAreReadByWhatTheyHold()
    {
        const Codec* bmp = CodecTable::byName("BMP");
        const Codec* png = CodecTable::byName("PNG");
        for (const Fixture& fixture : fixtures()) {
            const QString where = QStringLiteral("%1 (%2)").arg(fixture.codec, fixture.what);
            TMemoryStream stream(bytesOf(QByteArray("skipped") + fixture.bytes));
            // The seven bytes of "skipped" lie before the position; a read from the stream's start
            // would meet them instead of the signature.
            stream.setPosition(7);
            const Codec* told = nullptr;
            // The fallback is a wrong codec for every fixture, PNG getting BMP and the rest PNG,
            // so a read that followed it would not pass.
            const Codec* fallback = QLatin1StringView(fixture.codec) == QLatin1StringView("PNG") ? bmp : png;
            const std::optional<RasterImage> read =
                CodecTable::readStream(stream, fallback, CodecForm::Stored, [&](const Codec& codec) { told = &codec; });
            QVERIFY2(read && sizeOf(*read) == fixture.size, qPrintable(where));
            // Here the callback is expected for every fixture, as the fallback never fits the
            // content.
            QVERIFY2(told == CodecTable::byContent(headOf(fixture.bytes)), qPrintable(where));
        }
        TMemoryStream text(bytesOf(QByteArray("plain text, no picture")));
        QVERIFY(!CodecTable::readStream(text, nullptr, CodecForm::Stored));
        // The attempt without a result leaves the position at 0, so the next call starts on the
        // same text again.
        QCOMPARE(text.position(), std::int64_t(0));
        expectFailure([&] { CodecTable::readStream(text, bmp, CodecForm::Stored); }, "EInvalidGraphic",
                      "Bitmap ist ungültig");
    }

    // Without a signature the name decides, and a name no codec has fails as the window fails.
    void nameDecidesWhereTheBytesShowNothing()
    {
        QTemporaryDir dir;
        const QString empty = dir.filePath("empty.bmp");
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const auto read = [&](const char* name) {
            return CodecTable::readFile(QtPaths::toPath(dir.filePath(name)), CodecForm::Stored);
        };
        // An empty file shows no signature; .bmp picks the codec, which gives a picture of 0 x 0
        // instead of failing.
        QCOMPARE(sizeOf(read("empty.bmp")), QSize(0, 0));
        // The same empty content under an extension no codec has, so the name alone makes the
        // difference.
        QVERIFY(QFile::copy(empty, dir.filePath("notes.txt")));
        expectFailure([&] { read("notes.txt"); }, "EInvalidGraphic", "Unbekannte Bilddateierweiterung (.txt)");
        // Neither this file nor the next exists, yet this one fails on its extension; only a known
        // extension gets as far as the failure to open.
        expectFailure([&] { read("missing.tga"); }, "EInvalidGraphic", "Unbekannte Bilddateierweiterung (.tga)");
        expectFailure([&] { read("missing.png"); }, "EFOpenError",
                      startsWithAndGoesOn(QStringLiteral("Datei ") + dir.filePath("missing.png")));
    }

    // The registry's entries are the table's, in its order, each extension with a kind and the
    // table's codec.
    void registryIsTheTables()
    {
        const StandardFormats formats;
        const std::vector<TFileFormatsList::Entry>& registry = fileFormats().entries();
        // Runs on through both loops, as the registry is one flat list while the table groups
        // names by codec.
        size_t at = 0;
        for (const CodecTable::Entry& entry : CodecTable::entries()) {
            for (const CodecTable::RegistryName& name : entry.names) {
                QVERIFY(at < registry.size());
                QCOMPARE(registry[at].extension, QString::fromUtf8(name.extension).toLower());
                QCOMPARE(registry[at].description, QString::fromUtf8(name.description));
                QVERIFY(registry[at].graphicClass);
                // The lookup must give this entry's class, so two entries with one extension and
                // different classes would fail here.
                QCOMPARE(fileFormats().find(QString::fromUtf8(name.extension)), registry[at].graphicClass);
                QCOMPARE(CodecTable::byExtension(name.extension), &entry.codec);
                QVERIFY(entry.codec.hasExtension(name.extension));
                ++at;
            }
        }
        // Catches entries the registry has beyond the table's, which the loops would not reach.
        QCOMPARE(at, registry.size());
        QCOMPARE(CodecTable::byName("XYZ"), CodecTable::byExtension("xyz"));
        // Extensions are found whatever their case.
        QCOMPARE(CodecTable::byName("PNG"), CodecTable::byExtension("Png"));
        QCOMPARE(CodecTable::byName("TGA"), nullptr);
    }

    // Where the format is written, what its codec writes reads back through it.
    void writtenFilesReadBack()
    {
        for (const CodecTable::Entry& entry : CodecTable::entries()) {
            if (!entry.codec.write)
                continue;
            const QImage image = picture(9, 5);
            TMemoryStream stream;
            entry.codec.write(stream, QtRaster::fromQImage(image), {});
            QVERIFY2(entry.codec.matches(headOf(qbytes(stream.bytes()))), entry.codec.name);
            // Writing leaves the position behind the last byte, so it has to go back for the read.
            stream.seek(0, TStream::Origin::Begin);
            RasterImage read = entry.codec.read(stream, CodecForm::Colours);
            QCOMPARE(sizeOf(read), image.size());
            // Both images are RGB32 when compared, and every pixel must be equal, so a writer that
            // loses colour precision would fail here.
            QCOMPARE(QtRaster::toQImage(std::move(read)).convertToFormat(QImage::Format_RGB32), image);
        }
    }
};

QTEST_GUILESS_MAIN(TestCodecTable)
#include "test_codectable.moc"
