/*
 * Checks, without a running GIMP, how XYZ files become indexed pixels with a colour map and how
 * layers become XYZ files. The opening tests put fixture bytes into a temporary directory and
 * compare what open() returns or how it fails. One test sends an opened file on through encode()
 * and save() and expects the original bytes back. The layer tests build pixels in memory, hand
 * them to indexedPicture() and compare palette and indices, or the class and hint of the failure.
 */
#include "gimp/xyzgimpfile.h"
#include "tests/expectfailure.h"
#include "tests/xyzfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace XYZFixtures;
using XYZGimpFile::Layer;
// What becomes of transparent pixels (named apart from raster/rasterimage.h's Transparency).
using GimpTransparency = XYZGimpFile::Transparency;

// Lets addColumn() and QFETCH carry these two types in the rows of picturesOfLayers(). The macro
// has to stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(XYZGimpFile::Layer)
Q_DECLARE_METATYPE(XYZGimpFile::Transparency)

namespace {

// Expected at index 0 when transparent RGBA pixels get an entry of their own, unless the opaque
// pixels use this colour themselves.
const QRgb Magenta = qRgb(255, 0, 255);

std::vector<unsigned char> bytesOf(const QByteArray& bytes)
{
    // Each char converts modulo 256, so byte 0xFF arrives as 255 even where char is signed.
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

QByteArray bytesOf(const std::vector<unsigned char>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A layer of width x height whose pixel i is made by pixel(i, bytes) (bytes: 1 or 3, and 1 more
// for alpha).
template <class Pixel>
Layer makeLayer(int width, int height, bool indexed, bool alpha, Pixel pixel, QByteArray colormap = {})
{
    Layer layer{width, height, indexed, alpha, {}, bytesOf(colormap)};
    // Bytes per pixel: 1 for an index, 2 with alpha, 3 for RGB, 4 for RGBA. The alpha byte comes
    // last.
    const int step = (indexed ? 1 : 3) + (alpha ? 1 : 0);
    layer.pixels.resize(std::size_t(width) * std::size_t(height) * std::size_t(step));
    for (int i = 0; i < width * height; ++i)
        pixel(i, layer.pixels.data() + std::size_t(i) * std::size_t(step));
    return layer;
}

QByteArray colormapOf(const QList<QRgb>& colors)
{
    QByteArray out;
    for (QRgb c : colors)
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    return out;
}

// Copies width bytes from each row separately, so whatever a row may hold beyond its width stays
// out of the comparison.
QByteArray indicesOf(const RasterImage& indexed)
{
    QByteArray out;
    for (int y = 0; y < indexed.height(); ++y)
        out.append(reinterpret_cast<const char*>(indexed.row(y)), indexed.width());
    return out;
}

} // namespace

// The GIMP plug-in's own logic, without GIMP: what an opened file becomes, what a layer is
// written as, and what is refused. GIMP itself runs the plug-in in tests/gimp/check_plugin.py.
class TestXYZGimpFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void opensAsIndexed();
    void refusesToOpen_data();
    void refusesToOpen();
    void writesIndicesUnchanged_data();
    void writesIndicesUnchanged();
    void picturesOfLayers_data();
    void picturesOfLayers();

private:
    // The file's path as the plug-in takes it.
    std::string write(const QString& name, const QByteArray& bytes)
    {
        // WriteOnly truncates, so the rows that share the name refused.xyz replace each other's
        // file. The file is closed when this object goes out of scope, before the caller opens the
        // path. qFatal() stands in for QVERIFY, whose bare return does not fit a function with a
        // result.
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        return QFile::encodeName(file.fileName()).toStdString();
    }

    QTemporaryDir dir_;
};

void TestXYZGimpFile::opensAsIndexed()
{
    // Entries 0 and 4 alike: the colour map keeps both, in file order.
    Body body = patternBody(5, 3);
    // A reader that merged equal colours would return a shorter map, and the indices after entry 4
    // would no longer fit it.
    body.palette[4] = body.palette[0];
    const std::string name = write(QStringLiteral("duplicates.xyz"), file(body, zlibStream(body.bytes(), 6)));
    const XYZGimpFile::Opened opened = XYZGimpFile::open(name);
    QCOMPARE(opened.width, 5);
    QCOMPARE(opened.height, 3);
    QCOMPARE(bytesOf(opened.colormap), colormapOf(body.palette));
    QCOMPARE(bytesOf(opened.indices), body.indices);
}

void TestXYZGimpFile::refusesToOpen_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("message");
    const Body body = patternBody(4, 4);
    const QByteArray good = file(body, storedStream(body.bytes()));
    // Only the first eight bytes are exchanged; the body behind them stays valid, so the header
    // alone causes the refusal.
    QTest::newRow("PNG named .xyz") << QByteArray("\x89PNG\r\n\x1a\n", 8) + good.mid(8) << "EXYZHeaderError"
                                    << "Invalid XYZ file: defective file header";
    // The 768 palette bytes are the whole body of a picture without pixels, so nothing but the
    // zero height is wrong.
    QTest::newRow("height 0") << header(4, 0) + storedStream(QByteArray(768, '\0')) << "EGimpNoPixels"
                              << "XYZ file without pixels: width or height is 0";
    // Of the six bytes cut, four are the zlib checksum, so the last two of the 16 pixels are
    // missing.
    QTest::newRow("cut in the pixels") << good.left(good.size() - 6) << "EXYZFileSizeError"
                                       << "Invalid XYZ file: defective file length";
}

void TestXYZGimpFile::refusesToOpen()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, className);
    QFETCH(QString, message);
    const std::string name = write(QStringLiteral("refused.xyz"), bytes);
    expectFailure([&] { XYZGimpFile::open(name); }, className, message);
}

void TestXYZGimpFile::writesIndicesUnchanged_data()
{
    QTest::addColumn<int>("level");
    // The levels zlib itself makes (formats/xyz/xyzbodywriter.h); 0 is stored as compress2() stores.
    for (int level : {0, 1, 7, 9})
        QTest::addRow("level %d", level) << level;
}

// A file zlib made, opened and written again at the level it was made with, is the same file,
// byte for byte.
void TestXYZGimpFile::writesIndicesUnchanged()
{
    QFETCH(int, level);
    Body body = patternBody(33, 17, quint32(level) + 5);
    // Two equal entries again: encoding must not merge them, or the bytes would differ from the
    // original.
    body.palette[200] = body.palette[3];
    const QByteArray original = file(body, zlibStream(body.bytes(), level));
    const XYZGimpFile::Opened opened = XYZGimpFile::open(write(QStringLiteral("original.xyz"), original));
    // Indexed and without alpha, so the transparency setting has nothing to act on: IndexZero here
    // and Refuse in the save() below must both give the original bytes.
    const Layer layer{opened.width, opened.height, true, false, opened.indices, opened.colormap};
    QCOMPARE(bytesOf(XYZGimpFile::encode(layer, {level, GimpTransparency::IndexZero})), original);

    const QString saved = dir_.filePath(QStringLiteral("saved.xyz"));
    XYZGimpFile::save(QFile::encodeName(saved).toStdString(), layer, {level, GimpTransparency::Refuse});
    // From here on this variable hides the fixture function file(), which was needed above to
    // build the original.
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), original);
}

void TestXYZGimpFile::picturesOfLayers_data()
{
    QTest::addColumn<Layer>("layer");
    QTest::addColumn<GimpTransparency>("transparency");
    QTest::addColumn<QList<QRgb>>("palette"); // the colour table written
    QTest::addColumn<QByteArray>("indices");
    QTest::addColumn<QString>("failure"); // class name, or empty

    const QList<QRgb> three{qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90)};
    // 4 x 2 indices 0 1 2 0 / 1 2 0 1; with alpha, pixel i has alpha 255, 127, 128, 0 in turn.
    const QByteArray indices("\x00\x01\x02\x00\x01\x02\x00\x01", 8);
    // 127 and 128 lie on either side of the cutoff: the lower counts as transparent, the higher as
    // opaque.
    const uchar alphas[] = {255, 127, 128, 0};
    const auto indexed = [&](uchar* p, int i, bool alpha) {
        p[0] = uchar(indices[i]);
        if (alpha)
            p[1] = alphas[i % 4];
    };
    const auto coloured = [&](uchar* p, int i, bool alpha) {
        const QRgb c = three[uchar(indices[i])];
        p[0] = uchar(qRed(c)), p[1] = uchar(qGreen(c)), p[2] = uchar(qBlue(c));
        if (alpha)
            p[3] = alphas[i % 4];
    };
    const auto layerOf = [&](bool isIndexed, bool alpha) {
        return makeLayer(4, 2, isIndexed, alpha,
                         [&](int i, uchar* p) { isIndexed ? indexed(p, i, alpha) : coloured(p, i, alpha); },
                         isIndexed ? colormapOf(three) : QByteArray());
    };
    // Pixels 1 and 3 of each four (alpha 127 and 0) are transparent, pixel 2 (128) is not.
    const QByteArray zeroed("\x00\x00\x02\x00\x01\x00\x00\x00", 8);
    // Colours: the opaque ones from index 1, in the order they first occur (pixels 0, 2, 4, 6).
    const QByteArray shifted("\x01\x00\x02\x00\x03\x00\x01\x00", 8);

    QTest::newRow("indexed: map and indices as they are") << layerOf(true, false) << GimpTransparency::Refuse << three
                                                          << indices << QString();
    QTest::newRow("indexed, alpha, transparent pixels at index 0, map kept")
        << layerOf(true, true) << GimpTransparency::IndexZero << three << zeroed << QString();
    QTest::newRow("indexed, alpha, refused") << layerOf(true, true) << GimpTransparency::Refuse << three << indices
                                             << "EGimpTransparentPixels";
    // Refusal depends on the pixels, not on the presence of an alpha channel: with 255 throughout,
    // Refuse lets the layer pass.
    QTest::newRow("indexed, alpha all opaque, not refused")
        << makeLayer(4, 2, true, true, [&](int i, uchar* p) { p[0] = uchar(indices[i]), p[1] = 255; },
                     colormapOf(three))
        << GimpTransparency::Refuse << three << indices << QString();
    // No pixel is transparent, so index 0 is not set aside and the first colour takes it.
    QTest::newRow("RGB of 3 colours: in the order they first occur")
        << layerOf(false, false) << GimpTransparency::IndexZero << three << indices << QString();
    // The opaque pixels 0, 2, 4 and 6 have colours 0, 2, 1 and 0 of the three, which makes the
    // table magenta, three[0], three[2], three[1] and gives them indices 1, 2, 3 and 1.
    QTest::newRow("RGBA: transparent at index 0 of magenta, colours from 1")
        << layerOf(false, true) << GimpTransparency::IndexZero
        << QList<QRgb>{Magenta, three[0], three[2], three[1]} << shifted << QString();
    QTest::newRow("RGBA, refused") << layerOf(false, true) << GimpTransparency::Refuse << three << indices
                                   << "EGimpTransparentPixels";
    // Pixel 0 is opaque magenta and takes index 1. Index 0 must differ from it, so that the
    // transparent pixel 1 is not mistaken for a magenta one.
    QTest::newRow("RGBA using magenta: index 0 black")
        << makeLayer(2, 1, false, true,
                     [&](int i, uchar* p) { p[0] = 255, p[1] = 0, p[2] = 255, p[3] = uchar(i == 0 ? 255 : 0); })
        << GimpTransparency::IndexZero << QList<QRgb>{qRgb(0, 0, 0), Magenta} << QByteArray("\x01\x00", 2) << QString();

    // Pixel i of colour i (red and green tell it).
    const auto many = [](int count, bool lastTransparent) {
        // Colour 256 becomes red 0, green 1, which keeps it apart from colour 0; red alone would
        // repeat after 256 pixels.
        return makeLayer(count, 1, false, lastTransparent, [=](int i, uchar* p) {
            p[0] = uchar(i & 255), p[1] = uchar(i >> 8), p[2] = 0;
            if (lastTransparent)
                p[3] = uchar(i == count - 1 ? 0 : 255);
        });
    };
    QList<QRgb> ramp;
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        ramp.append(qRgb(i, 0, 0)), all.append(char(i));
    QTest::newRow("RGB of 256 colours") << many(256, false) << GimpTransparency::IndexZero << ramp << all << QString();
    QTest::newRow("RGB of 257 colours") << many(257, false) << GimpTransparency::IndexZero << ramp << all
                                        << "EGimpTooManyColors";
    // The 256 opaque colours would fit by themselves, but index 0 is set aside for the transparent
    // pixel and leaves room for 255.
    QTest::newRow("RGBA of 256 opaque colours and a transparent pixel")
        << many(257, true) << GimpTransparency::IndexZero << ramp << all << "EGimpTooManyColorsWithAlpha";
}

void TestXYZGimpFile::picturesOfLayers()
{
    QFETCH(Layer, layer);
    QFETCH(GimpTransparency, transparency);
    QFETCH(QList<QRgb>, palette);
    QFETCH(QByteArray, indices);
    QFETCH(QString, failure);

    RasterImage picture;
    // A failure is caught and returned instead of ending the test, so one body serves both kinds
    // of row. In rows that expect a failure, palette and indices are not compared.
    const auto raised = failureOf([&] { picture = XYZGimpFile::indexedPicture(layer, transparency); });
    if (!failure.isEmpty()) {
        QVERIFY(raised);
        QCOMPARE(raised->className, failure);
        // The message must name the menu command that helps: removing the alpha channel for
        // transparent pixels, converting to indexed mode for both failures about too many colours.
        QVERIFY2(raised->message.contains(failure == QLatin1String("EGimpTransparentPixels")
                                              ? QStringLiteral("Layer > Transparency > Remove Alpha Channel")
                                              : QStringLiteral("Image > Mode > Indexed")),
                 qPrintable(raised->message));
        return;
    }
    QVERIFY2(!raised, qPrintable(raised ? raised->message : QString()));
    QCOMPARE(picture.layout(), PixelLayout::Indexed8);
    // The lengths are compared too, so three colours must give a table of three entries, not one
    // filled up to 256.
    QCOMPARE(QList<QRgb>(picture.palette.begin(), picture.palette.end()), palette);
    QCOMPARE(indicesOf(picture), indices);
}

QTEST_GUILESS_MAIN(TestXYZGimpFile)
#include "test_xyzgimpfile.moc"
