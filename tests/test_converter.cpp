// Drives the vistrel-xyz executable as a user would: arguments in, files, exit code and
// standard error out.

#include "tests/metafilefixtures.h"
#include "tests/xyzfixtures.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>

#include <zlib.h>

#include <array>
#include <cstdio>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace XYZFixtures;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray outBytes; // standard output as written
};

// How a run is set up beyond its arguments.
struct Setup {
    QString workingDirectory;
    QByteArray standardInput;   // written to the tool's standard input, then closed
    QString standardOutputFile; // standard output goes to this file (e.g. /dev/full) when set
    qint64 fileSizeLimit = 0;   // RLIMIT_FSIZE of the tool in bytes when above 0 (SIGXFSZ ignored)
    QString program = QStringLiteral(VISTREL_XYZ_TOOL); // the tool, or a link to it
};

Run runToolWith(const QStringList& arguments, const Setup& setup)
{
    QProcess process;
    process.setWorkingDirectory(setup.workingDirectory);
    if (!setup.standardOutputFile.isEmpty())
        process.setStandardOutputFile(setup.standardOutputFile);
    if (setup.fileSizeLimit > 0) {
        const qint64 limit = setup.fileSizeLimit;
        process.setChildProcessModifier([limit] {
            // A write past the limit then fails with EFBIG instead of ending the process.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit bound{rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_FSIZE, &bound);
        });
    }
    process.start(setup.program, arguments);
    process.waitForStarted();
    if (!setup.standardInput.isEmpty())
        process.write(setup.standardInput);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    const QByteArray out = process.readAllStandardOutput();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(out),
            QString::fromUtf8(process.readAllStandardError()), out};
}

Run runTool(const QStringList& arguments, const QString& workingDirectory = {})
{
    return runToolWith(arguments, {workingDirectory, {}, {}, 0});
}

// Runs the tool with its standard error on a pseudo-terminal, as in a shell; answers what the
// terminal received.
Run runToolOnTerminal(const QStringList& arguments)
{
    int terminal = -1, side = -1;
    if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
        return {};
    QProcess process;
    process.setChildProcessModifier([side] { ::dup2(side, STDERR_FILENO); });
    process.start(QStringLiteral(VISTREL_XYZ_TOOL), arguments);
    process.waitForFinished(120000);
    ::close(side);
    QByteArray received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
        received.append(buffer, n);
    ::close(terminal);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(received), {}};
}

// Runs the tool with its standard error on a pseudo-terminal and sends it signal once the
// terminal has received marker; answers what the terminal received up to the tool's end, and
// the exit code -1 when the signal ended it.
Run interruptOnTerminal(const QStringList& arguments, const QByteArray& marker, int signal)
{
    int terminal = -1, side = -1;
    if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
        return {};
    QProcess process;
    process.setChildProcessModifier([side] { ::dup2(side, STDERR_FILENO); });
    process.start(QStringLiteral(VISTREL_XYZ_TOOL), arguments);
    process.waitForStarted();
    ::close(side);
    QByteArray received;
    bool sent = false;
    char buffer[4096];
    // Reads until the tool's end closes the terminal's other side (the read then fails).
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 120000) <= 0)
            break;
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            break;
        received.append(buffer, n);
        if (!sent && received.contains(marker)) {
            ::kill(pid_t(process.processId()), signal);
            sent = true;
        }
    }
    ::close(terminal);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, {}, QString::fromUtf8(received), {}};
}

// The files below folder, as paths relative to it, sorted.
QStringList filesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    found.sort();
    return found;
}

// The folders below folder, as paths relative to it, sorted.
QStringList foldersBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    found.sort();
    return found;
}

// A picture as the bytes of a file of format (by Qt's writers).
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The colour type of a PNG file (its IHDR's): 2 RGB, 3 palette, 6 RGBA.
int pngColourType(const QByteArray& png)
{
    return png.size() > 25 ? int(uchar(png[25])) : -1;
}

// The data of a PNG file's first chunk of type, or a null array when there is none.
QByteArray pngChunk(const QByteArray& png, const char* type)
{
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == type)
            return png.mid(at + 8, length);
        at += 12 + length;
    }
    return {};
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A picture of five colours, 20 x 10.
QImage fewColors()
{
    QImage image(20, 10, QImage::Format_RGB32);
    const QRgb colors[] = {qRgb(255, 0, 255), qRgb(10, 200, 30), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(90, 60, 30)};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            image.setPixel(x, y, colors[(x / 3 + y) % 5]);
    return image;
}

// 4,096 colours.
QImage manyColors()
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    return image;
}

// An XYZ file read back with zlib alone, apart from the codec the converter writes with: the
// sides its header gives, its 256 palette entries (opaque) and its indices. Bytes that are no
// complete XYZ file give sides of -1 and no palette.
struct XYZFile {
    int w = -1;
    int h = -1;
    QList<QRgb> entries;
    QByteArray indices;

    int width() const { return w; }
    int height() const { return h; }
    QList<QRgb> palette() const { return entries; }
    QRgb pixel(int x, int y) const { return entries[uchar(indices[qsizetype(y) * w + x])]; }
    // The pixels in their colours (RGB32); a null image for a side of 0 or bytes that are no file.
    QImage image() const
    {
        if (w <= 0 || h <= 0)
            return {};
        QImage colours(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                colours.setPixel(x, y, pixel(x, y));
        return colours;
    }
};

XYZFile decodeXYZ(const QByteArray& bytes)
{
    if (bytes.size() < 8 || !bytes.startsWith("XYZ1"))
        return {};
    const int width = qFromLittleEndian<quint16>(bytes.constData() + 4);
    const int height = qFromLittleEndian<quint16>(bytes.constData() + 6);
    QByteArray body(768 + qsizetype(width) * height, '\0');
    uLongf size = uLongf(body.size());
    if (uncompress(reinterpret_cast<Bytef*>(body.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData() + 8),
                   uLong(bytes.size() - 8))
            != Z_OK
        || size != uLongf(body.size()))
        return {};
    XYZFile file{width, height, {}, body.mid(768)};
    for (int i = 0; i < 256; ++i)
        file.entries.append(qRgb(uchar(body[3 * i]), uchar(body[3 * i + 1]), uchar(body[3 * i + 2])));
    return file;
}

XYZFile readXYZ(const QString& path)
{
    return decodeXYZ(readFile(path));
}

// The colours of an XYZ file's pixels.
QImage coloursOfXYZ(const QByteArray& bytes)
{
    return decodeXYZ(bytes).image();
}

// An XYZ file's palette and indices as stored.
struct Stored {
    QList<QRgb> palette;
    QByteArray indices;
};

Stored storedXYZ(const QString& path)
{
    const XYZFile file = readXYZ(path);
    return {file.palette(), file.indices};
}

QList<QRgb> paddedTo256(QList<QRgb> palette)
{
    for (QRgb& c : palette)
        c |= 0xFF000000u;
    while (palette.size() < 256)
        palette.append(qRgb(0, 0, 0));
    return palette;
}

// An indexed picture as the fixtures below write it: palette (alpha where given), indices row by row.
struct Indexed {
    int width = 0;
    int height = 0;
    QList<QRgb> palette;
    QByteArray indices;
};

// Four colours, one of them twice (entries 1 and 3), each index in use; the bottom-left pixel
// uses entry 3.
Indexed withDuplicates()
{
    Indexed p{5, 3, {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200), qRgb(10, 200, 10)}, {}};
    p.indices = QByteArray::fromHex("000102030001020300010302010000");
    return p;
}

// A picture whose indices take bits bits, every index in use.
Indexed ofDepth(int bits)
{
    Indexed p;
    p.width = 7;
    p.height = 3;
    for (int i = 0; i < (1 << bits); ++i)
        p.palette.append(qRgb(i * 255 >> bits, 255 - (i * 255 >> bits), (i * 37) & 255));
    for (int i = 0; i < p.width * p.height; ++i)
        p.indices.append(char((i * 5 + 3) % (1 << bits)));
    return p;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    return out + crc;
}

// A palette PNG of bits per pixel, with tRNS when an entry is not opaque.
QByteArray palettePng(const Indexed& p, int bits)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(p.width), ihdr.data());
    qToBigEndian(quint32(p.height), ihdr.data() + 4);
    ihdr[8] = char(bits);
    ihdr[9] = 3;
    QByteArray plte, trns;
    for (QRgb c : p.palette) {
        plte.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
        trns.append(char(qAlpha(c)));
    }
    QByteArray raw;
    for (int y = 0; y < p.height; ++y) {
        raw.append('\0');
        QByteArray row((p.width * bits + 7) / 8, '\0');
        for (int x = 0; x < p.width; ++x) {
            const int bit = x * bits;
            row[bit / 8] = char(uchar(row[bit / 8]) | uchar(p.indices[y * p.width + x]) << (8 - bits - bit % 8));
        }
        raw += row;
    }
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray idat(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()));
    idat.resize(qsizetype(size));
    const bool translucent = std::any_of(p.palette.begin(), p.palette.end(), [](QRgb c) { return qAlpha(c) < 255; });
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("PLTE", plte)
           + (translucent ? chunk("tRNS", trns) : QByteArray()) + chunk("IDAT", idat) + chunk("IEND", {});
}

void appendU16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void appendU32(QByteArray& out, quint32 v)
{
    appendU16(out, int(v & 0xFFFF));
    appendU16(out, int(v >> 16));
}

// A BMP file: the file header, an info header of headerBytes (40, 108 or 124) for bitCount
// and compression, its masks (red, green, blue, alpha) where the header holds them, the colour
// table and the rows (bottom-up, as given: the caller pads them).
QByteArray bmpFile(int width, int height, int bitCount, quint32 compression, int headerBytes,
                   const std::array<quint32, 4>& masks, const QList<QRgb>& palette, const QByteArray& rows)
{
    QByteArray dib;
    appendU32(dib, quint32(headerBytes));
    appendU32(dib, quint32(width));
    appendU32(dib, quint32(height));
    appendU16(dib, 1);
    appendU16(dib, bitCount);
    appendU32(dib, compression);
    appendU32(dib, quint32(rows.size()));
    appendU32(dib, 2835);
    appendU32(dib, 2835);
    appendU32(dib, quint32(palette.size()));
    appendU32(dib, 0);
    if (headerBytes > 40) {
        for (quint32 m : masks)
            appendU32(dib, m);
        dib.append(QByteArray(headerBytes - 56, '\0'));
    }
    for (QRgb c : palette)
        dib.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    QByteArray file("BM");
    appendU32(file, quint32(14 + dib.size() + rows.size()));
    appendU32(file, 0);
    appendU32(file, quint32(14 + dib.size()));
    return file + dib + rows;
}

// An 8-bit BMP of an indexed picture.
QByteArray paletteBmp(const Indexed& p)
{
    QByteArray rows;
    const int stride = (p.width + 3) / 4 * 4;
    for (int y = p.height - 1; y >= 0; --y)
        rows += p.indices.mid(y * p.width, p.width) + QByteArray(stride - p.width, '\0');
    return bmpFile(p.width, p.height, 8, 0, 40, {}, p.palette, rows);
}

// An XYZ file of an indexed picture, its palette padded with black.
QByteArray indexedXYZ(const Indexed& p)
{
    Body b;
    b.width = p.width;
    b.height = p.height;
    b.palette = paddedTo256(p.palette);
    b.indices = p.indices;
    return file(b, zlibStream(b.bytes(), 9));
}

// 3 x 2 ARGB: two transparent pixels (alpha 0 and 127), the others opaque red, green and white
// (the white at alpha 128, one half, which counts as opaque).
QImage withTransparentParts()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    image.setPixel(2, 0, qRgba(0, 255, 0, 255));
    image.setPixel(0, 1, qRgba(255, 255, 255, 128));
    image.setPixel(1, 1, qRgba(0, 255, 0, 255));
    image.setPixel(2, 1, qRgba(9, 9, 9, 127));
    return image;
}

// count copies of one noisy 600 x 600 BMP in folder, 0.bmp to count-1.bmp: noisy pictures
// compress slowly at level 9, so a batch of them takes far longer than a test waits for it.
bool writeSlowBatch(const QString& folder, int count, quint32 seed)
{
    QImage noise(600, 600, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, qRgb(int(seed >> 29) * 36, int(seed >> 26 & 7) * 36, int(seed >> 24 & 3) * 85));
        }
    if (!noise.save(folder + "/0.bmp"))
        return false;
    for (int i = 1; i < count; ++i) {
        if (!QFile::copy(folder + "/0.bmp", folder + QString("/%1.bmp").arg(i)))
            return false;
    }
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Indexed)

class TestConverter : public QObject {
    Q_OBJECT

private slots:
    void helpAndVersion()
    {
        const Run help = runTool({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.contains("vistrel-xyz INPUT OUTPUT") && help.out.contains("--quantize")
                     && help.out.contains("-o <FOLDER>"),
                 qPrintable(help.out));
        // The default of --level, and what --quiet leaves.
        QVERIFY2(help.out.contains(QRegularExpression("--level <N> [^\\n]*\\n[^\\n]*Default: 9\\.")), qPrintable(help.out));
        QVERIFY2(help.out.contains("failures and warnings are still shown"), qPrintable(help.out));
        const Run version = runTool({"--version"});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith("vistrel-xyz "));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("input alone") << QStringList{"a.png"};
        QTest::newRow("output of another format") << QStringList{"a.png", "a.bmp"};
        QTest::newRow("level 13") << QStringList{"a.png", "a.xyz", "--level", "13"};
        QTest::newRow("--zopfli with --level") << QStringList{"a.png", "a.xyz", "--zopfli", "--level", "9"};
        QTest::newRow("--zopfli for PNG") << QStringList{"a.xyz", "a.png", "--zopfli"};
        QTest::newRow("unknown option") << QStringList{"a.png", "a.xyz", "--fast"};
        QTest::newRow("-o without inputs") << QStringList{"-o", "."};
        QTest::newRow("--to gif") << QStringList{"a.png", "-o", ".", "--to", "gif"};
        QTest::newRow("dither 1.5") << QStringList{"a.png", "a.xyz", "--quantize", "--dither", "1.5"};
        QTest::newRow("dither without --quantize") << QStringList{"a.png", "a.xyz", "--dither", "0"};
        QTest::newRow("transparent of no colour") << QStringList{"a.png", "a.xyz", "--transparent", "#12345"};
        QTest::newRow("key colour without alpha") << QStringList{"a.png", "a.xyz", "--key-colour", "#123456"};
        QTest::newRow("-o twice") << QStringList{"a.png", "-o", "x", "-o", "y"};
        QTest::newRow("-r without -o") << QStringList{"-r", "a", "b.xyz"};
        QTest::newRow("--jobs 0") << QStringList{"a.png", "-o", ".", "--jobs", "0"};
        QTest::newRow("--jobs many") << QStringList{"a.png", "-o", ".", "--jobs", "many"};
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const Run run = runTool(arguments);
        QCOMPARE(run.exitCode, 2);
        // The program by its name, not by the path it was started with.
        QVERIFY2(run.err.startsWith("vistrel-xyz: ") && run.err.endsWith("Try 'vistrel-xyz --help'.\n"), qPrintable(run.err));
    }

    void helpNamesTheProgramNotItsPath()
    {
        const Run help = runTool({"--help"});
        QVERIFY2(help.out.startsWith("Usage: vistrel-xyz "), qPrintable(help.out.left(80)));
        QVERIFY(!help.out.contains(QStringLiteral(VISTREL_XYZ_TOOL)));
    }

    // The options and arguments are listed as they always were: each name in a column as wide as
    // the longest, its description wrapped beside it to end by the 79th column, the first line of
    // a description one character shorter than the lines after it.
    void helpListsTheOptionsInColumns()
    {
        const Run help = runTool({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith("Usage: vistrel-xyz [options] INPUT [OUTPUT]\n"
                                     "Converts pictures to the XYZ format"),
                 qPrintable(help.out.left(120)));
        const QString options =
            "Options:\n"
            "  -h, --help              Shows this help.\n"
            "  --version               Shows the program's version.\n"
            "  -o <FOLDER>             Writes the outputs into FOLDER, made when missing.\n"
            "  -r                      With -o: converts the pictures in the folders given\n"
            "                          and below; an output FOLDER inside them is left out.\n"
            "  --to <FORMAT>           Output format with -o (default xyz) or with - as\n"
            "                          OUTPUT (no default): xyz or png.\n"
            "  --from <FORMAT>         With - as INPUT: its format where its bytes show none\n"
            "                          (wmf, emf, ico, bmp, jpg, jpeg, png, xyz).\n"
            "  -n                      Leaves output files that exist alone (skipped, not\n"
            "                          failed).\n"
            "  -v                      Names each file converted, \"a.png -> out/a.xyz\", and\n"
            "                          each skipped with -n.\n"
            "  --jobs <N>              With -o: converts N files at once (default: one per\n"
            "                          processor core).\n"
            "  --quiet                 With -o: shows no progress line and no summary;\n"
            "                          failures and warnings are still shown.\n"
            "  --level <N>             XYZ output: compression level, 0 (stored) to 12; 10\n"
            "                          to 12 are the smallest, slowly. Default: 9.\n"
            "  --zopfli                XYZ output: the smallest files, by zopfli (15\n"
            "                          iterations); some hundred times slower than --level 9.\n"
            "  --quantize              XYZ output: reduces a picture of more than 256\n"
            "                          colours to 256 (libimagequant).\n"
            "  --dither <LEVEL>        With --quantize: dithering from 0 (none) to 1 (full).\n"
            "                          Default: 1.\n"
            "  --transparent <COLOUR>  XYZ output: puts a colour at palette index 0, the one\n"
            "                          the game leaves out: #RRGGBB, auto (the bottom-left\n"
            "                          pixel's colour) or alpha (the pixels that are less\n"
            "                          than half opaque).\n"
            "  --key-colour <#RRGGBB>  With --transparent alpha: the colour of index 0\n"
            "                          (default: one the picture does not use).\n"
            "  --index0-transparent    PNG output of an indexed picture: palette index 0\n"
            "                          fully transparent, as the game leaves it out (by\n"
            "                          default the palette stays opaque).\n"
            "\n"
            "Arguments:\n"
            "  INPUT                   Picture to convert; - for standard input.\n"
            "  OUTPUT                  File to write, without -o; - for standard output.\n";
        QCOMPARE(help.out.mid(help.out.indexOf("\n\nOptions:\n") + 2), options);
    }

    // Started through a link of another name, the program goes by that name in its help, its
    // version and its usage errors.
    void programGoesByTheNameItWasStartedBy()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("xyzconv");
        QVERIFY(QFile::link(QStringLiteral(VISTREL_XYZ_TOOL), link));
        const Setup setup{{}, {}, {}, 0, link};
        QVERIFY(runToolWith({"--help"}, setup).out.startsWith("Usage: xyzconv [options] INPUT [OUTPUT]\n"));
        QVERIFY(runToolWith({"--version"}, setup).out.startsWith("xyzconv "));
        const Run refused = runToolWith({"--fast"}, setup);
        QCOMPARE(refused.exitCode, 2);
        QCOMPARE(refused.err, QString("xyzconv: unknown option --fast\nTry 'xyzconv --help'.\n"));
    }

    // The syntax of the options: "--name" and "-name" alike, a value after "=" or as the next
    // argument whatever that holds, "--" ending the options, the last of repeated values
    // counting. Each row runs in a folder that holds a.png.
    void optionSyntax_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refusal");   // the usage error, or none when the run converts
        QTest::addColumn<QStringList>("files"); // in the folder after a run that converts
        QTest::newRow("a value after =") << QStringList{"a.png", "b.xyz", "--level=1"} << QString()
                                          << QStringList{"a.png", "b.xyz"};
        QTest::newRow("a long name after one dash")
            << QStringList{"a.png", "b.xyz", "-level", "1"} << QString() << QStringList{"a.png", "b.xyz"};
        QTest::newRow("a letter's value after =") << QStringList{"a.png", "-o=out", "--quiet"} << QString()
                                                  << QStringList{"a.png", "out/a.xyz"};
        QTest::newRow("-- ends the options") << QStringList{"a.png", "--", "-b.xyz"} << QString()
                                             << QStringList{"-b.xyz", "a.png"};
        QTest::newRow("the last value counts") << QStringList{"a.png", "b.xyz", "--level", "13", "--level", "1"}
                                               << QString() << QStringList{"a.png", "b.xyz"};
        QTest::newRow("a value is the next argument, whatever it holds")
            << QStringList{"--to", "--help"} << "give one INPUT and one OUTPUT, or several inputs with -o FOLDER"
            << QStringList();
        QTest::newRow("a value for an option that takes none")
            << QStringList{"a.png", "b.xyz", "--quantize=1"} << "Unexpected value after '--quantize'." << QStringList();
        QTest::newRow("the last of two such values")
            << QStringList{"a.png", "b.xyz", "--quiet=1", "-zopfli=2"} << "Unexpected value after '-zopfli'."
            << QStringList();
        QTest::newRow("a value missing at the end")
            << QStringList{"a.png", "b.xyz", "--level"} << "Missing value after '--level'." << QStringList();
        QTest::newRow("an unknown option before a missing value")
            << QStringList{"a.png", "b.xyz", "--fast", "-level"} << "unknown option --fast" << QStringList();
        QTest::newRow("letters after one dash are one name")
            << QStringList{"-nv", "a.png", "b.xyz"} << "unknown option -nv" << QStringList();
        QTest::newRow("a letter runs into no value") << QStringList{"a.png", "-oout"} << "unknown option -oout"
                                                     << QStringList();
    }

    void optionSyntax()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, refusal);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        QVERIFY(fewColors().save(dir.filePath("a.png")));
        const Run run = runTool(arguments, dir.path());
        if (refusal.isEmpty()) {
            QCOMPARE(run.err, QString());
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(filesBelow(dir.path()), files);
        } else {
            QCOMPARE(run.err, "vistrel-xyz: " + refusal + "\nTry 'vistrel-xyz --help'.\n");
            QCOMPARE(run.exitCode, 2);
            QCOMPARE(filesBelow(dir.path()), QStringList{"a.png"});
        }
    }

    // The numbers and colours the options take, as they have always been read: white space
    // around them, a sign, and for colours a "0x", but only ASCII digits and no other form.
    void optionValues_data()
    {
        QTest::addColumn<QStringList>("options"); // after a.png b.xyz
        QTest::addColumn<QString>("refusal");     // the usage error, or none when the value is taken
        QTest::newRow("level between white space") << QStringList{"--level", " 5\t"} << QString();
        QTest::newRow("level with a plus") << QStringList{"--level", "+5"} << QString();
        QTest::newRow("level 0 with a minus") << QStringList{"--level", "-0"} << QString();
        QTest::newRow("level in hexadecimal") << QStringList{"--level", "0x5"}
                                              << "--level takes a number from 0 to 12, not \"0x5\"";
        QTest::newRow("level with a fraction") << QStringList{"--level", "5.0"}
                                               << "--level takes a number from 0 to 12, not \"5.0\"";
        QTest::newRow("level in other digits") << QStringList{"--level", "\u0665"}
                                               << "--level takes a number from 0 to 12, not \"\u0665\"";
        QTest::newRow("level with two signs") << QStringList{"--level", "+-5"}
                                              << "--level takes a number from 0 to 12, not \"+-5\"";
        QTest::newRow("dither with an exponent") << QStringList{"--quantize", "--dither", "5e-1"} << QString();
        QTest::newRow("dither without a leading digit") << QStringList{"--quantize", "--dither", ".5"} << QString();
        QTest::newRow("dither rounding to 1") << QStringList{"--quantize", "--dither", "1.00000001"} << QString();
        QTest::newRow("dither just above 1") << QStringList{"--quantize", "--dither", "1.0000001"}
                                             << "--dither takes a number from 0 to 1, not \"1.0000001\"";
        QTest::newRow("dither below the smallest float") << QStringList{"--quantize", "--dither", "1e-50"}
                                                         << "--dither takes a number from 0 to 1, not \"1e-50\"";
        QTest::newRow("dither with a comma") << QStringList{"--quantize", "--dither", "0,5"}
                                             << "--dither takes a number from 0 to 1, not \"0,5\"";
        QTest::newRow("colour without #") << QStringList{"--transparent", "0a0B0c"} << QString();
        QTest::newRow("colour with 0x") << QStringList{"--transparent", "#0x00FF"} << QString();
        QTest::newRow("colour between white space") << QStringList{"--transparent", " FF00 "} << QString();
        QTest::newRow("colour of seven digits") << QStringList{"--transparent", "#1234567"}
                                                << "--transparent takes #RRGGBB, auto or alpha, not \"#1234567\"";
        QTest::newRow("colour with a minus") << QStringList{"--transparent", "-12345"}
                                             << "--transparent takes #RRGGBB, auto or alpha, not \"-12345\"";
        QTest::newRow("key colour not in hexadecimal")
            << QStringList{"--transparent", "alpha", "--key-colour", "#00000g"}
            << "--key-colour takes #RRGGBB, not \"#00000g\"";
    }

    void optionValues()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QVERIFY(fewColors().save(dir.filePath("a.png")));
        const Run run = runTool(QStringList{"a.png", "b.xyz"} + options, dir.path());
        if (refusal.isEmpty()) {
            QCOMPARE(run.exitCode, 0);
            QVERIFY(QFile::exists(dir.filePath("b.xyz")));
        } else {
            QCOMPARE(run.err, "vistrel-xyz: " + refusal + "\nTry 'vistrel-xyz --help'.\n");
            QCOMPARE(run.exitCode, 2);
        }
    }

    // The lines name each output as the folders were given, joined with "/": one "/" that ends a
    // folder given is dropped, "." stays; a folder that cannot be made is named by its full path.
    // Each row runs in a folder holding in/a.png, in/sub/b.png and a plain file "taken".
    void outputsNamedAsTheirFoldersWereGiven_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err"); // "@" the folder the row runs in
        QTest::newRow("a folder") << QStringList{"in/a.png", "-o", "out", "-v"}
                                  << "in/a.png -> out/a.xyz\n1 converted, 0 failed, 0 skipped\n";
        QTest::newRow("a folder ending in /") << QStringList{"in/a.png", "-o", "out/", "-v"}
                                             << "in/a.png -> out/a.xyz\n1 converted, 0 failed, 0 skipped\n";
        QTest::newRow("a folder ending in //") << QStringList{"in/a.png", "-o", "out//", "-v"}
                                              << "in/a.png -> out/a.xyz\n1 converted, 0 failed, 0 skipped\n";
        QTest::newRow("trees and .") << QStringList{"-r", "./in//", "-o", ".", "-v", "--to", "png"}
                                     << "./in/a.png -> ./a.png\n./in/sub/b.png -> ./sub/b.png\n"
                                        "2 converted, 0 failed, 0 skipped\n";
        QTest::newRow("a folder that cannot be made") << QStringList{"in/a.png", "-o", "x/../taken/y"}
                                                      << "in/a.png: cannot create the folder @/taken/y: not a "
                                                         "directory\n0 converted, 1 failed, 0 skipped\n";
    }

    void outputsNamedAsTheirFoldersWereGiven()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("in/sub"));
        QVERIFY(fewColors().save(dir.filePath("in/a.png")) && fewColors().save(dir.filePath("in/sub/b.png")));
        writeFile(dir.filePath("taken"), "taken");
        // The working folder as the system names it, which the full path of a folder starts with.
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const Run run = runTool(arguments, dir.path());
        QCOMPARE(run.err, err.replace("@", folder));
    }

    // A file's name is taken as its bytes, also where they are no UTF-8, and the lines name it so.
    void fileNamesAreTheirBytes()
    {
        QTemporaryDir dir;
        QVERIFY(fewColors().save(dir.filePath("a.png")));
        const QByteArray folder = QFile::encodeName(dir.path());
        QVERIFY(::rename((folder + "/a.png").constData(), (folder + "/\xff.png").constData()) == 0);
        // QTemporaryDir cannot name them to remove them.
        const auto removeThem = qScopeGuard([&folder] {
            ::unlink((folder + "/\xff.png").constData());
            ::unlink((folder + "/\xfe.xyz").constData());
        });
        // The shell passes the bytes on as they are; the tool's arguments cannot be given as text.
        QProcess process;
        process.setWorkingDirectory(dir.path());
        process.start("/bin/sh", {"-c", "exec \"$0\" -v \"$(printf '\\377.png')\" \"$(printf '\\376.xyz')\"",
                                  QStringLiteral(VISTREL_XYZ_TOOL)});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardError(), QByteArray("\xff.png -> \xfe.xyz\n"));
        QVERIFY(::access((folder + "/\xfe.xyz").constData(), F_OK) == 0);
    }

    // Arguments refused with exit code 2 before any file is read or written: the reason on
    // standard error, nothing on standard output, no file or folder made. Each row builds a
    // folder with in/a.png, in/sub/a.png, in/a.bmp, in/old.xyz, a plain file "taken" and a
    // symbolic link "link" to the folder in.
    void refusedBeforeAnythingIsConverted_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "@" stands for the folder
        QTest::addColumn<QString>("reason");        // after "vistrel-xyz: ", "@" the folder
        QTest::newRow("-o names a file") << QStringList{"@/in/a.png", "-o", "@/taken"}
                                         << "\"@/taken\" is a file, not a folder to write into";
        QTest::newRow("output replaces its input") << QStringList{"@/in/old.xyz", "@/in/../in/old.xyz"}
                                                   << "the output \"@/in/../in/old.xyz\" would replace an input";
        QTest::newRow("a folder's output replaces an input")
            << QStringList{"@/in/a.png", "@/in/old.xyz", "-o", "@/in"} << "the output \"@/in/old.xyz\" would replace an input";
        QTest::newRow("-o names a link to an input's folder") << QStringList{"@/in/old.xyz", "-o", "@/link"}
                                                             << "the output \"@/link/old.xyz\" would replace an input";
        QTest::newRow("a tree's output replaces an input")
            << QStringList{"-r", "@/in/sub", "-o", "@/in/sub", "--to", "png"}
            << "the output \"@/in/sub/a.png\" would replace an input";
        QTest::newRow("two inputs, one output") << QStringList{"@/in/a.png", "@/in/sub/a.png", "-o", "@/out"}
                                                << "two inputs would both be written to \"@/out/a.xyz\"";
        QTest::newRow("two inputs of a tree, one output") << QStringList{"-r", "@/in", "-o", "@/out"}
                                                          << "two inputs would both be written to \"@/out/a.xyz\"";
        QTest::newRow("a folder without -r") << QStringList{"@/in", "-o", "@/out"}
                                             << "\"@/in\" is a folder; -r converts the pictures in it and below";
        QTest::newRow("unknown option, named with its dashes") << QStringList{"@/in/a.png", "@/a.xyz", "--fast=1"}
                                                               << "unknown option --fast";
        QTest::newRow("unknown option of one dash") << QStringList{"-rn", "@/in", "-o", "@/out"} << "unknown option -rn";
        QTest::newRow("-r naming a folder that does not exist")
            << QStringList{"-r", "@/in", "@/nowhere", "-o", "@/out"} << "\"@/nowhere\" does not exist";
        QTest::newRow("one output in a folder that does not exist")
            << QStringList{"@/in/a.png", "@/out/a.xyz"} << "the folder of the output \"@/out/a.xyz\" does not exist";
        QTest::newRow("--level with PNG output") << QStringList{"@/in/a.bmp", "@/a.png", "--level", "1"}
                                                 << "--level is for XYZ output, not PNG (PNG output is compressed at a "
                                                    "level of its own)";
        QTest::newRow("--level with -o --to png")
            << QStringList{"@/in/a.bmp", "-o", "@/out", "--to", "png", "--level", "1"}
            << "--level is for XYZ output, not PNG (PNG output is compressed at a level of its own)";
        QTest::newRow("--quantize with PNG output") << QStringList{"@/in/a.bmp", "@/a.png", "--quantize"}
                                                    << "--quantize is for XYZ output, not PNG (a PNG file holds any "
                                                       "number of colours)";
        QTest::newRow("--quantize --dither with PNG output")
            << QStringList{"@/in/a.bmp", "@/a.png", "--quantize", "--dither", "0"}
            << "--quantize is for XYZ output, not PNG (a PNG file holds any number of colours)";
        const QString transparentForXYZ = "--transparent is for XYZ output, not PNG (a PNG file keeps the picture's "
                                          "own transparency; --index0-transparent marks palette index 0)";
        QTest::newRow("--transparent with PNG output") << QStringList{"@/in/a.bmp", "@/a.png", "--transparent", "auto"}
                                                       << transparentForXYZ;
        QTest::newRow("--key-colour with PNG output")
            << QStringList{"@/in/a.bmp", "@/a.png", "--transparent", "alpha", "--key-colour", "#00FF00"}
            << transparentForXYZ;
        QTest::newRow("--index0-transparent with XYZ output")
            << QStringList{"@/in/old.xyz", "@/a.xyz", "--index0-transparent"}
            << "--index0-transparent is for PNG output, not XYZ (an XYZ file keeps no alpha; --transparent chooses "
               "its index 0)";
        QTest::newRow("--jobs without -o") << QStringList{"@/in/a.png", "@/a.xyz", "--jobs", "2"}
                                           << "--jobs goes with -o FOLDER; one file is converted on one core";
        QTest::newRow("-v with --quiet") << QStringList{"@/in/a.png", "-o", "@/out", "-v", "--quiet"}
                                         << "--quiet leaves out what -v asks for; give one of them";
        QTest::newRow("- as OUTPUT without --to") << QStringList{"@/in/a.png", "-"}
                                                  << "- as OUTPUT needs --to xyz or --to png";
        QTest::newRow("-n with - as OUTPUT") << QStringList{"@/in/a.png", "-", "--to", "xyz", "-n"}
                                             << "-n keeps output files that exist; standard output is always written";
        QTest::newRow("- as INPUT with -o") << QStringList{"-", "-o", "@/out"}
                                            << "- (standard input) goes with one OUTPUT, not with -o";
        QTest::newRow("--from with a file") << QStringList{"@/in/a.bmp", "@/a.xyz", "--from", "bmp"}
                                            << "--from goes with - as INPUT; a file is read as what its bytes show";
        QTest::newRow("--from of no format") << QStringList{"-", "@/a.xyz", "--from", "gif"}
                                             << "--from takes wmf, emf, ico, bmp, jpg, jpeg, png, xyz, not \"gif\"";
    }

    void refusedBeforeAnythingIsConverted()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("in/sub"));
        QVERIFY(fewColors().save(dir.filePath("in/a.png")) && fewColors().save(dir.filePath("in/sub/a.png")));
        QVERIFY(fewColors().save(dir.filePath("in/a.bmp")));
        writeFile(dir.filePath("in/old.xyz"), exampleFile());
        writeFile(dir.filePath("taken"), "taken");
        QVERIFY(QFile::link(dir.filePath("in"), dir.filePath("link")));
        const QStringList before = filesBelow(dir.path());

        const Run run = runTool(arguments.replaceInStrings("@", dir.path()));
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, "vistrel-xyz: " + reason.replace("@", dir.path()) + "\nTry 'vistrel-xyz --help'.\n");
        QCOMPARE(run.out, QString());
        QCOMPARE(filesBelow(dir.path()), before);
        QVERIFY(!QFileInfo::exists(dir.filePath("out")));
        QCOMPARE(readFile(dir.filePath("in/old.xyz")), exampleFile());
    }

    // A file that fails is named with the cause in English on standard error, exit status 1,
    // nothing on standard output and no output left. The names are relative to the working
    // folder, as a user types them.
    void failureNamesItsCause_data()
    {
        QTest::addColumn<QString>("input");       // the file's name; no file for empty bytes
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("options"); // after INPUT: OUTPUT and options
        QTest::addColumn<QString>("standardOutput"); // the file standard output goes to, or none
        QTest::addColumn<qint64>("fileSizeLimit");   // RLIMIT_FSIZE, or 0
        QTest::addColumn<QString>("failure");     // after "<input>: "
        QTest::newRow("a file that does not exist")
            << "missing.png" << QByteArray() << QStringList{"out.xyz"} << QString() << qint64(0)
            << "cannot open missing.png: No such file or directory";
        QTest::newRow("an extension of no picture format")
            << "notes.txt" << QByteArray("hello") << QStringList{"out.xyz"} << QString() << qint64(0)
            << "not a picture format this program reads (.txt)";
        QTest::newRow("a damaged bitmap") << "damaged.bmp" << QByteArray("BX plainly no bitmap at all")
                                          << QStringList{"out.xyz"} << QString() << qint64(0) << "invalid bitmap";
        QTest::newRow("an image too large")
            << "huge.xyz" << header(65535, 65535) + QByteArray(12, '\0') << QStringList{"out.xyz"} << QString()
            << qint64(0) << "the image is too large (65535 x 65535)";
        QTest::newRow("a JPEG cut in its header")
            << "cut.jpg" << encoded(fewColors(), "JPEG").left(100) << QStringList{"out.xyz"} << QString() << qint64(0)
            << "invalid JPEG file (libjpeg error 51: JPEG datastream contains no image)";
        // A device on which every write fails with ENOSPC, as on a full disk.
        QTest::newRow("a full disk") << "a.png" << encoded(fewColors(), "PNG") << QStringList{"-", "--to", "xyz"}
                                     << "/dev/full" << qint64(0)
                                     << "cannot write standard output: no space left on device";
        // Writes past the file size limit fail with EFBIG, here into the output file.
        QTest::newRow("an output file larger than allowed")
            << "many.png" << encoded(manyColors(), "PNG") << QStringList{"out.xyz", "--quantize"} << QString()
            << qint64(1000) << "cannot write out.xyz: file too large";
    }

    void failureNamesItsCause()
    {
        QFETCH(QString, input);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, options);
        QFETCH(QString, standardOutput);
        QFETCH(qint64, fileSizeLimit);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        if (!bytes.isEmpty())
            writeFile(dir.filePath(input), bytes);
        const QStringList before = filesBelow(dir.path());
        const Run run = runToolWith(QStringList{input} + options, {dir.path(), {}, standardOutput, fileSizeLimit});
        QCOMPARE(run.err, input + ": " + failure + "\n");
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QCOMPARE(filesBelow(dir.path()), before);
    }

    // - is standard input as INPUT and standard output as OUTPUT. Standard input is read as what
    // its bytes show, else as --from names it; standard output gets the whole file, or nothing
    // when the conversion fails.
    void standardInputAndOutput_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "@" the folder
        QTest::addColumn<QByteArray>("input");      // standard input
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("written");       // "@/out.xyz", "@/out.png", "-" for standard output, or none
        QTest::addColumn<QImage>("picture");        // what is written, in colours

        const QByteArray png = encoded(fewColors(), "PNG");
        QTest::newRow("- to a file, read by its bytes") << QStringList{"-", "@/out.xyz"} << png << 0 << QString()
                                                        << "@/out.xyz" << fewColors();
        QTest::newRow("a file to -, as XYZ") << QStringList{"@/in.png", "-", "--to", "xyz"} << QByteArray() << 0
                                             << QString() << "-" << fewColors();
        QTest::newRow("- to -, as PNG") << QStringList{"-", "-", "--to", "png"} << exampleFile() << 0 << QString()
                                        << "-" << coloursOfXYZ(exampleFile());
        QTest::newRow("--from for bytes that show no format")
            << QStringList{"-", "-", "--to", "png", "--from", "xyz"} << QByteArray("plainly no picture") << 1
            << "standard input: invalid XYZ file: damaged or missing header\n" << QString() << QImage();
        QTest::newRow("bytes that show no format, no --from")
            << QStringList{"-", "@/out.xyz"} << QByteArray("plainly no picture") << 1
            << "standard input: the data shows no picture format this program reads; name its format with --from "
               "FORMAT\n"
            << QString() << QImage();
        QTest::newRow("--from other than the bytes: read as they show, warned")
            << QStringList{"-", "@/out.png", "--from", "bmp"} << png << 0
            << "standard input: warning: the data holds a PNG picture, not BMP as --from says; it is read as PNG\n"
            << "@/out.png" << fewColors();
    }

    void standardInputAndOutput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        QFETCH(QString, written);
        QFETCH(QImage, picture);
        QTemporaryDir dir;
        QVERIFY(fewColors().save(dir.filePath("in.png")));
        const Run run = runToolWith(arguments.replaceInStrings("@", dir.path()), {{}, input, {}, 0});
        QCOMPARE(run.err, err);
        QCOMPARE(run.exitCode, exitCode);
        const QStringList left = written.startsWith("@") ? QStringList{"in.png", written.mid(2)} : QStringList{"in.png"};
        QCOMPARE(filesBelow(dir.path()), left);
        if (written != "-")
            QCOMPARE(run.outBytes, QByteArray());
        if (written.isEmpty())
            return;
        const QByteArray bytes = written == "-" ? run.outBytes : readFile(written.replace("@", dir.path()));
        const QImage image = bytes.startsWith("XYZ1") ? coloursOfXYZ(bytes) : QImage::fromData(bytes, "PNG");
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
    }

    // -v names each file converted, "INPUT -> OUTPUT", and each skipped with -n, on standard
    // error in the order of the inputs with the failures; standard output stays free.
    void verboseNamesEachFile_data()
    {
        QTest::addColumn<QStringList>("arguments"); // "@" the folder, holding a.png, bad.png, c.png, out/c.xyz
        QTest::addColumn<QString>("err");
        QTest::newRow("one file") << QStringList{"@/a.png", "@/a.xyz", "-v"} << "@/a.png -> @/a.xyz\n";
        QTest::newRow("-o: in order, with a failure")
            << QStringList{"@/a.png", "@/bad.png", "@/c.png", "-o", "@/new", "-v", "--jobs", "2"}
            << "@/a.png -> @/new/a.xyz\n@/bad.png: not a PNG file (no PNG signature)\n@/c.png -> @/new/c.xyz\n"
               "2 converted, 1 failed, 0 skipped\n";
        QTest::newRow("-n: the file skipped said")
            << QStringList{"@/a.png", "@/c.png", "-o", "@/out", "-v", "-n"}
            << "@/a.png -> @/out/a.xyz\n@/c.png: skipped, @/out/c.xyz exists\n1 converted, 0 failed, 1 skipped\n";
        QTest::newRow("standard streams") << QStringList{"-", "@/s.png", "-v"}
                                          << "standard input -> @/s.png\n";
    }

    void verboseNamesEachFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("out"));
        QVERIFY(fewColors().save(dir.filePath("a.png")) && fewColors().save(dir.filePath("c.png")));
        writeFile(dir.filePath("bad.png"), "not a PNG");
        writeFile(dir.filePath("out/c.xyz"), "old");
        const Run run = runToolWith(arguments.replaceInStrings("@", dir.path()), {{}, readFile(dir.filePath("a.png")), {}, 0});
        QCOMPARE(run.err, err.replace("@", dir.path()));
        QCOMPARE(run.out, QString());
    }

    // With -r, an output folder inside a tree is left out of the walk: the outputs of an earlier
    // run there are not converted again, and are no reason to refuse the run.
    void outputFolderInsideTheTreeIsLeftOut()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath("in/");
        QVERIFY(QDir(dir.path()).mkpath("in/out/sub") && QDir(dir.path()).mkpath("in/walk"));
        QVERIFY(fewColors().save(in + "a.png") && fewColors().save(in + "walk/b.png"));
        // An earlier run's outputs, and a picture that was put there.
        writeFile(in + "out/a.xyz", "old");
        QVERIFY(fewColors().save(in + "out/sub/c.png"));
        const Run run = runTool({"-r", in, "-o", in + "out", "--to", "xyz"});
        QCOMPARE(run.err, QString("2 converted, 0 failed, 0 skipped\n"));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(filesBelow(in + "out"), (QStringList{"a.xyz", "sub/c.png", "walk/b.xyz"}));
        QCOMPARE(readXYZ(in + "out/a.xyz").image().convertToFormat(QImage::Format_RGB32), fewColors());
    }

    // A file that fails leaves behind no folder this run made for it; folders that were there
    // before stay, and so do the ones another file was written into.
    void failedFileLeavesNoFolderBehind_data()
    {
        QTest::addColumn<QStringList>("pictures"); // below in/; a name with "bad" holds no picture
        QTest::addColumn<QStringList>("before");   // folders below out/ before the run; none: no out/
        QTest::addColumn<QStringList>("after");    // folders below out/ after it; none: no out/
        QTest::newRow("a tree of good and bad files")
            << QStringList{"ok/a.png", "bad/deep/bad1.png", "mixed/c.png", "mixed/bad2.png"} << QStringList{}
            << QStringList{"mixed", "ok"};
        QTest::newRow("every file fails: no output folder")
            << QStringList{"bad/bad1.png", "bad3.png"} << QStringList{} << QStringList{};
        QTest::newRow("folders there before stay")
            << QStringList{"kept/bad1.png", "kept/deeper/bad2.png"} << QStringList{".", "kept"}
            << QStringList{"kept"};
    }

    void failedFileLeavesNoFolderBehind()
    {
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QTemporaryDir dir;
        const QString in = dir.filePath("in/"), out = dir.filePath("out/");
        for (const QString& name : pictures) {
            QVERIFY(QDir(in).mkpath(QFileInfo(name).path()));
            if (name.contains("bad"))
                writeFile(in + name, "not a PNG");
            else
                QVERIFY(fewColors().save(in + name));
        }
        for (const QString& folder : before)
            QVERIFY(QDir(out).mkpath(folder));
        const Run run = runTool({"-r", in, "-o", out, "--jobs", "2"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QFileInfo::exists(out), !after.isEmpty() || !before.isEmpty());
        QCOMPARE(foldersBelow(out), after);
    }

    // A tree keeps its subfolders under -o, which is made when missing; files of one name in
    // different folders stay apart, and files that are no pictures are left out. The folders
    // named by absolute paths, or relative to the working folder.
    void treeKeepsItsFolders_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute paths") << false;
        QTest::newRow("relative paths") << true;
    }

    void treeKeepsItsFolders()
    {
        QFETCH(bool, relative);
        QTemporaryDir dir;
        const QString in = dir.filePath("sprites/"), out = dir.filePath("out/new/");
        QVERIFY(QDir(dir.path()).mkpath("sprites/walk/left") && QDir(dir.path()).mkpath("sprites/run"));
        QImage other = fewColors().mirrored(true, false);
        QVERIFY(fewColors().save(in + "walk/left/hero.png") && other.save(in + "run/hero.bmp"));
        QVERIFY(fewColors().save(in + "top.png"));
        writeFile(in + "run/notes.txt", "hello");

        const Run run = relative ? runTool({"-r", "sprites", "-o", "out/new"}, dir.path()) : runTool({"-r", in, "-o", out});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString("3 converted, 0 failed, 0 skipped\n"));
        QCOMPARE(filesBelow(out), (QStringList{"run/hero.xyz", "top.xyz", "walk/left/hero.xyz"}));
        QCOMPARE(readXYZ(out + "walk/left/hero.xyz").image().convertToFormat(QImage::Format_RGB32), fewColors());
        QCOMPARE(readXYZ(out + "run/hero.xyz").image().convertToFormat(QImage::Format_RGB32), other);
    }

    // -n leaves outputs that exist as they are: skipped, not failed, and said so in the summary;
    // --quiet leaves out the summary but not the failures.
    void existingOutputsKeptAndSummary_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err"); // "@" the input folder
        QTest::addColumn<bool>("oldKept");
        QTest::newRow("replaced") << QStringList{} << 1 << "@bad.png: %1\n2 converted, 1 failed, 0 skipped\n" << false;
        QTest::newRow("-n") << QStringList{"-n"} << 1 << "@bad.png: %1\n1 converted, 1 failed, 1 skipped\n" << true;
        QTest::newRow("-n --quiet") << QStringList{"-n", "--quiet"} << 1 << "@bad.png: %1\n" << true;
        QTest::newRow("--jobs 1") << QStringList{"--jobs", "1"} << 1 << "@bad.png: %1\n2 converted, 1 failed, 0 skipped\n"
                                  << false;
    }

    void existingOutputsKeptAndSummary()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        QFETCH(bool, oldKept);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("in") && QDir(dir.path()).mkpath("out"));
        const QString in = dir.filePath("in/"), out = dir.filePath("out/");
        QVERIFY(fewColors().save(in + "kept.png") && fewColors().save(in + "new.png"));
        writeFile(in + "bad.png", "not a PNG");
        writeFile(out + "kept.xyz", "old");
        const Run run = runTool(QStringList{in + "kept.png", in + "bad.png", in + "new.png", "-o", out} + options);
        QCOMPARE(run.exitCode, exitCode);
        const QString pngFailure = runTool({in + "bad.png", out + "bad.xyz"}).err.section(": ", 1).chopped(1);
        QCOMPARE(run.err, err.replace("@", in).arg(pngFailure));
        QCOMPARE(readFile(out + "kept.xyz") == "old", oldKept);
        QCOMPARE(readXYZ(out + "new.xyz").image().convertToFormat(QImage::Format_RGB32), fewColors());
        // A replacement waits for the batch's one flush in a temporary file of its own, which the
        // end of the run renames: nothing else is left.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), (QStringList{"kept.xyz", "new.xyz"}));
    }

    // On a terminal a line shows the files done of all and the failures so far, rewritten in
    // place; a failure's own line and the summary come out whole.
    void progressOnATerminal()
    {
        QTemporaryDir dir;
        QVERIFY(fewColors().save(dir.filePath("a.png")) && fewColors().save(dir.filePath("c.png")));
        writeFile(dir.filePath("b.png"), "not a PNG");
        const Run run = runToolOnTerminal(
            {dir.filePath("a.png"), dir.filePath("b.png"), dir.filePath("c.png"), "-o", dir.filePath("out"), "--jobs", "1"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("\r1 of 3 files, 0 failed") && run.err.contains("\r3 of 3 files, 1 failed"), qPrintable(run.err));
        QVERIFY2(run.err.contains(dir.filePath("b.png") + ": "), qPrintable(run.err));
        QVERIFY2(run.err.endsWith("\r\033[K2 converted, 1 failed, 0 skipped\r\n"), qPrintable(run.err));

        const Run quiet = runToolOnTerminal({dir.filePath("a.png"), "-o", dir.filePath("out"), "--quiet"});
        QCOMPARE(quiet.exitCode, 0);
        QCOMPARE(quiet.err, QString());
    }

    // A file skipped with -n counts on the progress line as finished: the last line before the
    // summary reads all of them.
    void progressOnATerminalCountsSkippedFiles()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("out"));
        for (const char* name : {"a.png", "b.png", "c.png"})
            QVERIFY(fewColors().save(dir.filePath(name)));
        writeFile(dir.filePath("out/b.xyz"), "old");
        const Run run = runToolOnTerminal(
            {dir.filePath("a.png"), dir.filePath("b.png"), dir.filePath("c.png"), "-o", dir.filePath("out"), "-n"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.endsWith("\r3 of 3 files, 0 failed\033[K\r\033[K2 converted, 0 failed, 1 skipped\r\n"),
                 qPrintable(run.err));
        QCOMPARE(readFile(dir.filePath("out/b.xyz")), QByteArray("old"));
    }

    // An output takes the input's name without its last extension alone, so that names of
    // several dots stay apart, given one by one or found in a tree.
    void outputNameKeepsEveryDotButTheLast_data()
    {
        QTest::addColumn<bool>("recursive");
        QTest::newRow("files given") << false;
        QTest::newRow("a tree") << true;
    }

    void outputNameKeepsEveryDotButTheLast()
    {
        QFETCH(bool, recursive);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("in"));
        const QString in = dir.filePath("in/"), out = dir.filePath("out/");
        const QImage other = fewColors().mirrored(true, false);
        QVERIFY(fewColors().save(in + "hero.v1.png") && other.save(in + "hero.v2.png"));
        const QStringList inputs =
            recursive ? QStringList{"-r", in} : QStringList{in + "hero.v1.png", in + "hero.v2.png"};
        const Run run = runTool(inputs + QStringList{"-o", out});
        QCOMPARE(run.err, QString("2 converted, 0 failed, 0 skipped\n"));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(filesBelow(out), (QStringList{"hero.v1.xyz", "hero.v2.xyz"}));
        QCOMPARE(readXYZ(out + "hero.v1.xyz").image().convertToFormat(QImage::Format_RGB32), fewColors());
        QCOMPARE(readXYZ(out + "hero.v2.xyz").image().convertToFormat(QImage::Format_RGB32), other);
    }

    // -n with one INPUT and one OUTPUT, too, leaves an output that exists as it is.
    void singleOutputThatExistsKeptWithN()
    {
        QTemporaryDir dir;
        QVERIFY(fewColors().save(dir.filePath("a.png")));
        writeFile(dir.filePath("a.xyz"), exampleFile());
        const Run run = runTool({"-n", "a.png", "a.xyz"}, dir.path());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readFile(dir.filePath("a.xyz")), exampleFile());
    }

    // Stopped by a signal in the middle of a batch, the converter removes the temporary files
    // of the outputs it was writing, leaves the outputs it finished whole, and ends by the signal.
    void interruptedRunLeavesNoTemporaryFiles_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void interruptedRunLeavesNoTemporaryFiles()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("in"));
        QVERIFY(writeSlowBatch(dir.filePath("in"), 400, 5));
        const QString out = dir.filePath("out");

        QProcess process;
        process.start(QStringLiteral(VISTREL_XYZ_TOOL), {"-r", dir.filePath("in"), "-o", out, "--quiet"});
        QVERIFY(process.waitForStarted());
        // Waits until an output is being written: a temporary file stands beside its output.
        const auto writing = [&] {
            return !QDir(out).entryList({"*.xyz.*"}, QDir::Files).isEmpty();
        };
        QElapsedTimer waited;
        waited.start();
        while (!writing() && process.state() == QProcess::Running && waited.elapsed() < 60000)
            QTest::qWait(1);
        QVERIFY(writing());
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        // Even with --quiet, the run says why it ended and how far it came.
        const QString err = QString::fromUtf8(process.readAllStandardError());
        const QString name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        QVERIFY2(err.contains(QRegularExpression("^stopped by " + name + ": \\d+ of 400 files finished\n$")),
                 qPrintable(err));

        const QStringList left = QDir(out).entryList(QDir::Files);
        QVERIFY(left.size() < 400);
        for (const QString& name : left) {
            QVERIFY2(name.endsWith(".xyz"), qPrintable(name));
            QCOMPARE(readXYZ(out + "/" + name).width(), 600);
        }
    }

    void pngToXYZAndBack()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath("start.png"), xyz = dir.filePath("start.xyz"), back = dir.filePath("back.png");
        QVERIFY(fewColors().save(png));
        QCOMPARE(runTool({png, xyz, "--level", "9"}).exitCode, 0);
        const auto image = readXYZ(xyz);
        QCOMPARE(image.image().convertToFormat(QImage::Format_RGB32), fewColors());

        const Run run = runTool({xyz, back});
        QCOMPARE(run.exitCode, 0);
        const QImage indexed(back);
        QCOMPARE(indexed.format(), QImage::Format_Indexed8);
        QCOMPARE(indexed.colorTable(), image.palette());
        QCOMPARE(indexed.convertToFormat(QImage::Format_RGB32), fewColors());
    }

    // --level reaches zlib: 0 stores the data (more bytes than the pixels), 1 and 9 shrink it,
    // each in its own way, and the zlib header records level 9.
    void levelReachesZlib()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath("picture.png");
        QVERIFY(compressiblePicture().save(png));
        const qsizetype pixels = qsizetype(compressiblePicture().width()) * compressiblePicture().height();
        QByteArray written[3];
        const int levels[3] = {0, 1, 9};
        for (int i = 0; i < 3; ++i) {
            const QString xyz = dir.filePath(QString("level-%1.xyz").arg(levels[i]));
            QCOMPARE(runTool({png, xyz, "--level", QString::number(levels[i])}).exitCode, 0);
            written[i] = readFile(xyz);
            QCOMPARE(readXYZ(xyz).image().convertToFormat(QImage::Format_RGB32), compressiblePicture());
        }
        QVERIFY2(written[0].size() > pixels, qPrintable(QString::number(written[0].size())));
        QVERIFY2(written[1].size() < pixels, qPrintable(QString::number(written[1].size())));
        QVERIFY2(written[2].size() < pixels, qPrintable(QString::number(written[2].size())));
        QVERIFY(written[1] != written[2]);
        QCOMPARE(recordedLevelBits(written[2]), 3);

        // Without --level the converter compresses at 9.
        const QString plain = dir.filePath("default.xyz");
        QCOMPARE(runTool({png, plain}).exitCode, 0);
        QCOMPARE(readFile(plain), written[2]);

        // The slow ways give the smallest files of the same picture.
        const QString best = dir.filePath("best.xyz"), zopfli = dir.filePath("zopfli.xyz");
        QCOMPARE(runTool({png, best, "--level", "12"}).exitCode, 0);
        QCOMPARE(runTool({png, zopfli, "--zopfli"}).exitCode, 0);
        QCOMPARE(readXYZ(zopfli).image().convertToFormat(QImage::Format_RGB32), compressiblePicture());
        QVERIFY2(readFile(best).size() < written[2].size() && readFile(zopfli).size() <= readFile(best).size(),
                 qPrintable(QStringLiteral("9: %1, 12: %2, zopfli: %3")
                                .arg(written[2].size())
                                .arg(readFile(best).size())
                                .arg(readFile(zopfli).size())));
    }

    void damagedXYZFailsWithItsMessageAndLeavesTheOutput()
    {
        QTemporaryDir dir;
        const QString damaged = dir.filePath("damaged.xyz"), output = dir.filePath("out.png");
        const Body b = patternBody(9, 4);
        writeFile(damaged, file(b, storedStream(b.bytes().chopped(1))));
        writeFile(output, "old");
        const Run run = runTool({damaged, output});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, damaged + ": invalid XYZ file: its length does not match the picture (cut short, or data after it)\n");
        QCOMPARE(readFile(output), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    void folderOfMixedFiles()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("in"));
        const QString in = dir.filePath("in/"), out = dir.filePath("out/");
        QVERIFY(fewColors().save(in + "bitmap.bmp"));
        QImage alpha(4, 4, QImage::Format_ARGB32);
        alpha.fill(qRgba(0, 0, 255, 100));
        QVERIFY(alpha.save(in + "alpha.png"));
        writeFile(in + "good.xyz", exampleFile());
        writeFile(in + "bad.xyz", exampleFile().left(5));
        writeFile(in + "notes.txt", "hello");
        writeFile(in + "empty.bmp", "");

        const QStringList names{"bitmap.bmp", "alpha.png", "good.xyz", "bad.xyz", "notes.txt", "empty.bmp"};
        QStringList inputs;
        for (const QString& name : names)
            inputs << in + name;
        const Run run = runTool(inputs + QStringList{"-o", out, "--to", "png"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, in + "bad.xyz: invalid XYZ file: damaged or missing header\n"
                     + in + "notes.txt: not a picture format this program reads (.txt)\n"
                     + in + "empty.bmp: the image is empty (0 x 0 pixels), and a PNG file cannot hold an empty image\n"
                     + "3 converted, 3 failed, 0 skipped\n");
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"alpha.png", "bitmap.png", "good.png"}));
        QCOMPARE(QImage(out + "bitmap.png").convertToFormat(QImage::Format_RGB32), fewColors());
        QCOMPARE(QImage(out + "alpha.png").pixel(1, 1), qRgba(0, 0, 255, 100));
        QCOMPARE(QImage(out + "good.png").pixel(0, 0), qRgb(255, 255, 255));

        // As XYZ the empty picture is written like any other.
        QCOMPARE(runTool({in + "empty.bmp", out + "empty.xyz"}).exitCode, 0);
        QCOMPARE(readXYZ(out + "empty.xyz").width(), 0);
    }

    void metafileIsRenderedAtItsFrameWithinTheImageBound_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("failure"); // after the input's name; empty when converted
        QTest::newRow("frame of 96 x 48 pixels") << MetafileFixtures::emfFile() << QString();
        QTest::newRow("frame of 12047 x 15591 pixels")
            << MetafileFixtures::hugeFrameEmf()
            << "the image is 12047 x 15591 pixels, larger than this program renders (at most 134217728 pixels, "
               "16777215 on a side)";
    }

    void metafileIsRenderedAtItsFrameWithinTheImageBound()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString emf = dir.filePath("drawing.emf"), png = dir.filePath("drawing.png");
        writeFile(emf, file);
        const Run run = runTool({emf, png});
        if (failure.isEmpty()) {
            QCOMPARE(run.exitCode, 0);
            QCOMPARE(QImage(png).size(), QSize(96, 48));
        } else {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.err, emf + ": " + failure + "\n");
            QVERIFY(!QFile::exists(png));
        }
    }

    void sideOf0KeepsItsSize()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath("column.xyz"), xyz = dir.filePath("out.xyz"), png = dir.filePath("out.png");
        const Body body = patternBody(0, 5);
        writeFile(input, file(body, storedStream(body.bytes())));

        QCOMPARE(runTool({input, xyz}).exitCode, 0);
        const auto image = readXYZ(xyz);
        QCOMPARE(QSize(image.width(), image.height()), QSize(0, 5));
        QCOMPARE(image.palette(), body.palette);

        const Run refused = runTool({input, png});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.err, input + ": the image is empty (0 x 5 pixels), and a PNG file cannot hold an empty image\n");
        QVERIFY(!QFile::exists(png));
    }

    // A flipped bit that leaves the stream yielding a palette and pixels (wrong ones) before its
    // end: the converter refuses the file rather than write those pixels.
    void damagedStreamIsRefused()
    {
        Body body = patternBody(320, 240);
        for (qsizetype i = 0; i < body.indices.size(); ++i)
            body.indices[i] = char((i % 320) / 16 + (i / 320) / 12);
        const QByteArray bytes = body.bytes();
        const QByteArray stream = zlibStream(bytes, 9);
        // The first flip after which zlib still hands out the whole body, other than it was.
        QByteArray damaged;
        for (qsizetype bit = 16; bit < (stream.size() - 4) * 8 && damaged.isNull(); ++bit) {
            QByteArray flipped = stream;
            flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
            QByteArray out(bytes.size(), '\0');
            z_stream z{};
            inflateInit(&z);
            z.next_in = reinterpret_cast<Bytef*>(flipped.data());
            z.avail_in = uInt(flipped.size());
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            const int result = inflate(&z, Z_NO_FLUSH);
            if ((result == Z_OK || result == Z_STREAM_END) && z.avail_out == 0 && out != bytes)
                damaged = flipped;
            inflateEnd(&z);
        }
        QVERIFY(!damaged.isNull());

        QTemporaryDir dir;
        const QString input = dir.filePath("damaged.xyz");
        writeFile(input, file(body, damaged));
        for (const char* output : {"out.png", "out.xyz"}) {
            const Run run = runTool({input, dir.filePath(output)});
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.startsWith(input + ": damaged compressed data (zlib: ")
                         || run.err.startsWith(input + ": invalid XYZ file"),
                     qPrintable(run.err));
            QVERIFY(!QFile::exists(dir.filePath(output)));
        }
    }

    void moreThan256ColoursNeedQuantize()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath("many.png"), xyz = dir.filePath("many.xyz");
        QVERIFY(manyColors().save(png));
        const Run refused = runTool({png, xyz});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("more than 256 colours") && refused.err.contains("--quantize"), qPrintable(refused.err));
        QVERIFY(!QFile::exists(xyz));

        QCOMPARE(runTool({png, xyz, "--quantize"}).exitCode, 0);
        const auto image = readXYZ(xyz);
        QCOMPARE(image.width(), 64);
        // Quantized, each pixel stays near its colour.
        const QRgb original = manyColors().pixel(40, 20), reduced = image.pixel(40, 20);
        QVERIFY(qAbs(qRed(original) - qRed(reduced)) + qAbs(qGreen(original) - qGreen(reduced))
                    + qAbs(qBlue(original) - qBlue(reduced)) < 40);
    }

    // Indexed inputs reach XYZ through palette and indices alone: palette order and every
    // index as in the file (duplicate entries keep their own), the palette padded with black.
    void indexedInputKeepsPaletteAndIndices_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Indexed>("picture");
        for (int bits : {1, 2, 4, 8}) {
            const Indexed p = ofDepth(bits);
            QTest::addRow("png of %d bits", bits) << "in.png" << palettePng(p, bits) << p;
        }
        QTest::newRow("png with a duplicate entry") << "in.png" << palettePng(withDuplicates(), 2) << withDuplicates();
        QTest::newRow("bmp with a duplicate entry") << "in.bmp" << paletteBmp(withDuplicates()) << withDuplicates();
        QTest::newRow("xyz with a duplicate entry") << "in.xyz" << indexedXYZ(withDuplicates()) << withDuplicates();
    }

    void indexedInputKeepsPaletteAndIndices()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(Indexed, picture);
        QTemporaryDir dir;
        writeFile(dir.filePath(name), bytes);
        const Run run = runTool({dir.filePath(name), dir.filePath("out.xyz")});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const Stored stored = storedXYZ(dir.filePath("out.xyz"));
        QCOMPARE(stored.palette, paddedTo256(picture.palette));
        QCOMPARE(stored.indices.toHex(), picture.indices.toHex());
    }

    // XYZ to PNG keeps an indexed PNG of the same palette and indices, and back to XYZ gives
    // the same bytes.
    void xyzThroughPngKeepsItsBytes()
    {
        QTemporaryDir dir;
        const QString start = dir.filePath("start.xyz"), png = dir.filePath("middle.png"), back = dir.filePath("back.xyz");
        Body body = patternBody(13, 7);
        body.palette[200] = body.palette[3];
        body.indices[5] = char(200);
        body.indices[6] = char(3);
        writeFile(start, file(body, zlibStream(body.bytes(), 9)));
        QCOMPARE(runTool({start, png}).exitCode, 0);
        const QImage middle(png);
        QCOMPARE(middle.format(), QImage::Format_Indexed8);
        QCOMPARE(middle.colorTable(), body.palette);
        QCOMPARE(middle.pixelIndex(5, 0), 200);
        QCOMPARE(runTool({png, back}).exitCode, 0);
        const Stored stored = storedXYZ(back);
        QCOMPARE(stored.palette, body.palette);
        QCOMPARE(stored.indices, body.indices);
    }

    // --transparent moves a colour's entry to index 0 with the indices following, or puts
    // the transparent pixels there; what cannot be done is said on standard error.
    void transparentColourAtIndexZero_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QRgb>>("palette");  // the first entries written
        QTest::addColumn<QByteArray>("indices");   // hex
        QTest::addColumn<QString>("warning");      // after "<input>: warning: ", empty for none

        const Indexed d = withDuplicates();
        const QByteArray png = palettePng(d, 2);
        const QRgb red = d.palette[0], green = d.palette[1], blue = d.palette[2];
        const QByteArray asIs = d.indices.toHex();
        QTest::newRow("no option: as read") << "d.png" << png << QStringList{} << d.palette << asIs << QString();
        QTest::newRow("colour: its first entry swaps with 0")
            << "d.png" << png << QStringList{"--transparent", "#0AC80A"} << QList<QRgb>{green, red, blue, green}
            << QByteArray("010002030100020301000302000101") << QString();
        QTest::newRow("colour already at 0") << "d.png" << png << QStringList{"--transparent", "#c80a0a"} << d.palette
                                              << asIs << QString();
        QTest::newRow("auto: the bottom-left pixel's colour, first entry")
            << "d.png" << png << QStringList{"--transparent", "auto"} << QList<QRgb>{green, red, blue, green}
            << QByteArray("010002030100020301000302000101") << QString();
        QTest::newRow("colour that does not occur")
            << "d.png" << png << QStringList{"--transparent", "#123456"} << d.palette << asIs
            << "the colour #123456 does not occur in the picture; its palette stays as it is";
        // The colour is in the palette, but no pixel uses its entry.
        const Indexed unusedBlue{4, 2, {red, green, qRgb(0, 0, 255)}, QByteArray::fromHex("0001000101000100")};
        QTest::newRow("colour of an entry no pixel uses")
            << "u.png" << palettePng(unusedBlue, 2) << QStringList{"--transparent", "#0000FF"} << unusedBlue.palette
            << unusedBlue.indices.toHex()
            << "the colour #0000FF does not occur in the picture; its palette stays as it is";
        QTest::newRow("alpha on an opaque picture")
            << "d.png" << png << QStringList{"--transparent", "alpha"} << d.palette << asIs
            << "the picture has no transparent parts; its palette stays as it is";

        QByteArray argb;
        {
            QBuffer buffer(&argb);
            buffer.open(QIODevice::WriteOnly);
            withTransparentParts().save(&buffer, "PNG");
        }
        const QRgb magenta = qRgb(255, 0, 255);
        QTest::newRow("alpha: index 0 of a colour the picture does not use")
            << "t.png" << argb << QStringList{"--transparent", "alpha"}
            << QList<QRgb>{magenta, qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 255)}
            << QByteArray("010002030200") << QString();
        QTest::newRow("alpha with --key-colour")
            << "t.png" << argb << QStringList{"--transparent", "alpha", "--key-colour", "#00ff00"}
            << QList<QRgb>{qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 255)}
            << QByteArray("010002030200") << QString();
        QTest::newRow("alpha without --transparent: lost, and said")
            << "t.png" << argb << QStringList{}
            << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 255), qRgb(9, 9, 9)}
            << QByteArray("000102030204")
            << "the picture has transparent parts, and XYZ keeps no alpha: they are written in their own colours "
               "(--transparent alpha puts them at index 0)";

        Indexed translucent = d;
        translucent.palette[2] = qRgba(10, 10, 200, 0);
        QTest::newRow("alpha of a palette png: entries keep their order behind 0")
            << "p.png" << palettePng(translucent, 2) << QStringList{"--transparent", "alpha"}
            << QList<QRgb>{magenta, red, green, green} << QByteArray("010200030102000301020300020101") << QString();
    }

    void transparentColourAtIndexZero()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, options);
        QFETCH(QList<QRgb>, palette);
        QFETCH(QByteArray, indices);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString input = dir.filePath(name), output = dir.filePath("out.xyz");
        writeFile(input, bytes);
        const Run run = runTool(QStringList{input, output} + options);
        QCOMPARE(run.err, warning.isEmpty() ? QString() : input + ": warning: " + warning + "\n");
        QCOMPARE(run.exitCode, 0);
        const Stored stored = storedXYZ(output);
        QCOMPARE(stored.palette.first(palette.size()), palette);
        QCOMPARE(stored.indices.toHex(), indices);
    }

    // 256 opaque colours and transparent parts need 257 entries: refused unless --quantize,
    // which keeps index 0 for the transparent pixels alone.
    void alphaPictureOf257EntriesNeedsQuantize()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath("many.png"), xyz = dir.filePath("many.xyz");
        QImage image(32, 9, QImage::Format_ARGB32);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 32; ++x)
                image.setPixel(x, y, y == 8 ? qRgba(0, 0, 0, 0) : qRgb(x * 8, y * 32, 77));
        QVERIFY(image.save(png));
        const Run refused = runTool({png, xyz, "--transparent", "alpha"});
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.err, png + ": the image has more than 255 colours besides its transparent parts, and an XYZ "
                                    "file holds 256 with index 0 for them; convert with --quantize to reduce them\n");
        QVERIFY(!QFile::exists(xyz));

        QCOMPARE(runTool({png, xyz, "--transparent", "alpha", "--quantize"}).exitCode, 0);
        const Stored stored = storedXYZ(xyz);
        for (int i = 0; i < stored.indices.size(); ++i)
            QCOMPARE(stored.indices[i] == 0, i >= 8 * 32);
        QVERIFY(!stored.palette.mid(1).contains(stored.palette[0]));
    }

    void ditherReachesTheQuantizer()
    {
        QTemporaryDir dir;
        const QString png = dir.filePath("many.png");
        QVERIFY(manyColors().save(png));
        QByteArray written[2];
        for (int level : {0, 1}) {
            const QString xyz = dir.filePath(QString("dither-%1.xyz").arg(level));
            QCOMPARE(runTool({png, xyz, "--quantize", "--dither", QString::number(level)}).exitCode, 0);
            written[level] = storedXYZ(xyz).indices;
        }
        QVERIFY(written[0] != written[1]);
    }

    // The bytes decide the reader: a PNG named .xyz converts with a warning naming PNG, a JPEG
    // named by either of its extensions without one; a file that no reader takes fails with its
    // reader's message, as it always did.
    void contentDecidesTheReader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("err"); // lines, each after "<input>: "
        QTest::addColumn<QList<QRgb>>("palette"); // of the PNG written; none for a picture of colours

        QByteArray jpeg;
        {
            QImage flat(16, 8, QImage::Format_RGB32);
            flat.fill(qRgb(40, 120, 200));
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(flat.save(&buffer, "JPEG", 100));
        }
        QTest::newRow("jpeg named .jpeg") << "photo.jpeg" << jpeg << 0 << QStringList{} << QList<QRgb>{};
        QTest::newRow("jpeg named .jpg") << "photo.jpg" << jpeg << 0 << QStringList{} << QList<QRgb>{};

        const QString asPng = "warning: the file holds a PNG picture, whatever its name says; it is read as PNG";
        QTest::newRow("png named .xyz") << "png-named-xyz.xyz" << palettePng(withDuplicates(), 2) << 0
                                        << QStringList{asPng} << withDuplicates().palette;
        QTest::newRow("bmp named .png")
            << "bmp.png" << paletteBmp(withDuplicates()) << 0
            << QStringList{"warning: the file holds a BMP picture, whatever its name says; it is read as BMP"}
            << withDuplicates().palette;
        QTest::newRow("png cut short, named .xyz")
            << "cut.xyz" << palettePng(withDuplicates(), 2).left(30) << 1
            << QStringList{asPng, "invalid PNG file: unexpected end of file"}
            << QList<QRgb>{};
        QTest::newRow("neither, named .xyz") << "plain.xyz" << QByteArray("not a picture") << 1
                                             << QStringList{"invalid XYZ file: damaged or missing header"} << QList<QRgb>{};
    }

    void contentDecidesTheReader()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, exitCode);
        QFETCH(QStringList, err);
        QFETCH(QList<QRgb>, palette);
        QTemporaryDir dir;
        const QString input = dir.filePath(name), output = dir.filePath("out.png");
        writeFile(input, bytes);
        const Run run = runTool({input, output});
        QString expected;
        for (const QString& line : err)
            expected += input + ": " + line + "\n";
        QCOMPARE(run.err, expected);
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode != 0)
            return;
        const QImage written(output);
        QCOMPARE(written.colorTable(), palette);
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
                 QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32));
    }

    // A bitmap's alpha channel reaches the PNG output; a 32-bit bitmap without an alpha mask stays opaque.
    void bitmapAlphaReachesPng_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QRgb>>("pixels"); // bottom row first

        // Two pixels, each as B G R A bytes, and what they are.
        const QByteArray twoPixels = QByteArray::fromHex("102030ff40506000");
        QTest::newRow("v4 bitfields with an alpha mask")
            << bmpFile(2, 1, 32, 3, 108, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, twoPixels)
            << QList<QRgb>{qRgba(0x30, 0x20, 0x10, 0xFF), qRgba(0x60, 0x50, 0x40, 0)};
        QTest::newRow("v5 rgb with an alpha mask")
            << bmpFile(2, 1, 32, 0, 124, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, twoPixels)
            << QList<QRgb>{qRgba(0x30, 0x20, 0x10, 0xFF), qRgba(0x60, 0x50, 0x40, 0)};
        QTest::newRow("16-bit 1-5-5-5 with an alpha mask")
            << bmpFile(2, 1, 16, 3, 108, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}, QByteArray::fromHex("1f80e003"))
            << QList<QRgb>{qRgba(0, 0, 255, 255), qRgba(0, 255, 0, 0)};
        QTest::newRow("32-bit info header: no alpha")
            << bmpFile(2, 1, 32, 0, 40, {}, {}, twoPixels)
            << QList<QRgb>{qRgb(0x30, 0x20, 0x10), qRgb(0x60, 0x50, 0x40)};
        QTest::newRow("v3 56-byte header with an alpha mask")
            << bmpFile(2, 1, 32, 3, 56, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
                       QByteArray::fromHex("1020308040506000"))
            << QList<QRgb>{qRgba(0x30, 0x20, 0x10, 0x80), qRgba(0x60, 0x50, 0x40, 0)};
        // A fourth byte its writer left empty: every alpha 0 is no alpha channel.
        QTest::newRow("alpha mask, every alpha 0: opaque")
            << bmpFile(2, 1, 32, 3, 108, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
                       QByteArray::fromHex("1020300040506000"))
            << QList<QRgb>{qRgb(0x30, 0x20, 0x10), qRgb(0x60, 0x50, 0x40)};
        QTest::newRow("16-bit 1-5-5-5, every alpha bit 0: opaque")
            << bmpFile(2, 1, 16, 3, 108, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}, QByteArray::fromHex("1f00e003"))
            << QList<QRgb>{qRgb(0, 0, 255), qRgb(0, 255, 0)};
        // Channels of 1, 30 and 1 bits: each one's largest value gives 255.
        QTest::newRow("masks of 1, 30 and 1 bits, all ones: white")
            << bmpFile(2, 1, 32, 3, 108, {0x80000000, 0x7FFFFFFE, 0x00000001, 0}, {},
                       QByteArray::fromHex("ffffffff00000000"))
            << QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)};
    }

    void bitmapAlphaReachesPng()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QRgb>, pixels);
        QTemporaryDir dir;
        const QString bmp = dir.filePath("alpha.bmp"), png = dir.filePath("alpha.png");
        writeFile(bmp, bytes);
        const Run run = runTool({bmp, png});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QImage written = QImage(png).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written.pixel(0, 0), pixels[0]);
        QCOMPARE(written.pixel(1, 0), pixels[1]);
    }

    // Bitmaps of other writers whose alpha mask is declared and whose alpha is 0 throughout:
    // converted, they are opaque in their suite's reference colours (the suite's rendering
    // keeps those colours at alpha 0).
    void corpusBitmapsWithAnEmptyAlphaAreOpaque_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"V3_A1_R5_G5_B5", "V3_A1_R5_G5_B5_Top_Down", "V3_A4_R4_G4_B4", "V3_A4_R4_G4_B4_Top_Down"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void corpusBitmapsWithAnEmptyAlphaAreOpaque()
    {
        QFETCH(QString, name);
        const QDir corpus(QStringLiteral(VISTREL_CORPUS));
        const QString bmp = corpus.filePath("files/bmp/image-rs/" + name + ".bmp");
        if (!QFile::exists(bmp))
            QSKIP("no corpus beside the project");
        const QImage reference = QImage(corpus.filePath("refs/bmp/image-rs/" + name + ".bmp.png"))
                                     .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!reference.isNull());
        QTemporaryDir dir;
        const QString png = dir.filePath("out.png");
        const Run run = runTool({bmp, png});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QImage written = QImage(png).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written.size(), reference.size());
        for (int y = 0; y < written.height(); ++y) {
            for (int x = 0; x < written.width(); ++x) {
                const QRgb a = written.pixel(x, y), b = reference.pixel(x, y);
                const bool near = qAlpha(a) == 255 && std::abs(qRed(a) - qRed(b)) <= 1
                                  && std::abs(qGreen(a) - qGreen(b)) <= 1 && std::abs(qBlue(a) - qBlue(b)) <= 1;
                if (!near)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, the reference %4")
                                         .arg(x).arg(y).arg(a, 8, 16, QLatin1Char('0')).arg(b, 8, 16, QLatin1Char('0'))));
            }
        }
    }

    // A PNG output has an alpha channel only where the picture has transparency: a picture
    // without any (a 24-bit bitmap, a JPEG, an opaque PNG) is written as RGB, colour type 2.
    void pngHasAlphaOnlyWithTransparency_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("colourType");
        QTest::addColumn<QImage>("picture"); // as written; as Qt reads the input where empty
        QImage flat(16, 8, QImage::Format_RGB32);
        flat.fill(qRgb(40, 120, 200));
        QTest::newRow("24-bit bitmap: RGB") << "in.bmp" << encoded(fewColors(), "BMP") << 2 << QImage();
        QTest::newRow("JPEG: RGB") << "in.jpg" << encoded(flat, "JPEG") << 2 << QImage();
        QTest::newRow("opaque RGB PNG: RGB") << "in.png" << encoded(fewColors(), "PNG") << 2 << QImage();
        // Qt reads this one with alpha 0; we take an alpha of zeros for no alpha.
        QImage opaque(2, 1, QImage::Format_ARGB32);
        opaque.setPixel(0, 0, qRgb(0x30, 0x20, 0x10));
        opaque.setPixel(1, 0, qRgb(0x60, 0x50, 0x40));
        QTest::newRow("32-bit bitmap, every alpha 0: RGB")
            << "in.bmp"
            << bmpFile(2, 1, 32, 3, 108, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
                       QByteArray::fromHex("1020300040506000"))
            << 2 << opaque;
        QTest::newRow("32-bit bitmap with alpha: RGBA")
            << "in.bmp"
            << bmpFile(2, 1, 32, 3, 108, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
                       QByteArray::fromHex("102030ff40506000"))
            << 6 << QImage();
        QTest::newRow("PNG with transparent parts: RGBA") << "in.png" << encoded(withTransparentParts(), "PNG") << 6
                                                          << QImage();
        QTest::newRow("palette PNG: palette") << "in.png" << palettePng(withDuplicates(), 2) << 3 << QImage();
    }

    void pngHasAlphaOnlyWithTransparency()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, colourType);
        QFETCH(QImage, picture);
        QTemporaryDir dir;
        writeFile(dir.filePath(name), bytes);
        const Run run = runTool({dir.filePath(name), dir.filePath("out.png")});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        const QByteArray written = readFile(dir.filePath("out.png"));
        QCOMPARE(pngColourType(written), colourType);
        QCOMPARE(QImage::fromData(written).convertToFormat(QImage::Format_ARGB32),
                 (picture.isNull() ? QImage::fromData(bytes) : picture).convertToFormat(QImage::Format_ARGB32));
    }

    // An indexed picture written as PNG keeps an opaque palette unless --index0-transparent
    // asks for entry 0 to be left out (a tRNS chunk of one entry, 0); a picture without a palette
    // is written as it is, with a warning.
    void index0TransparentOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("trns"); // the tRNS chunk's data; null for none
        QTest::addColumn<QString>("warning"); // after "<input>: warning: "
        Body body = patternBody(13, 7);
        body.indices[0] = 0;
        const QByteArray xyz = file(body, zlibStream(body.bytes(), 9));
        QTest::newRow("XYZ: opaque palette") << "in.xyz" << xyz << QStringList{} << QByteArray() << QString();
        QTest::newRow("XYZ with --index0-transparent")
            << "in.xyz" << xyz << QStringList{"--index0-transparent"} << QByteArray(1, '\0') << QString();
        QTest::newRow("palette PNG with --index0-transparent")
            << "in.png" << palettePng(withDuplicates(), 2) << QStringList{"--index0-transparent"}
            << QByteArray(1, '\0') << QString();
        QTest::newRow("colours with --index0-transparent: warned")
            << "in.bmp" << encoded(fewColors(), "BMP") << QStringList{"--index0-transparent"} << QByteArray()
            << "the picture has no palette; --index0-transparent leaves it as it is";
    }

    void index0TransparentOnlyWhenAsked()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, trns);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const QString input = dir.filePath(name), output = dir.filePath("out.png");
        writeFile(input, bytes);
        const Run run = runTool(QStringList{input, output} + options);
        QCOMPARE(run.err, warning.isEmpty() ? QString() : input + ": warning: " + warning + "\n");
        QCOMPARE(run.exitCode, 0);
        const QByteArray written = readFile(output);
        QCOMPARE(pngChunk(written, "tRNS"), trns);
        // The colours stay as they were, entry 0's alpha aside.
        const QImage in = QImage::fromData(bytes).isNull() ? coloursOfXYZ(bytes) : QImage::fromData(bytes);
        const QImage out = QImage::fromData(written);
        QCOMPARE(out.convertToFormat(QImage::Format_RGB32), in.convertToFormat(QImage::Format_RGB32));
        if (!trns.isNull()) {
            QCOMPARE(qAlpha(out.color(0)), 0);
            for (int i = 1; i < out.colorCount(); ++i)
                QCOMPARE(qAlpha(out.color(i)), 255);
        }
    }

    // Ctrl+C on a terminal: the progress line is ended where it stood, not wiped, and the next
    // line says how many files were finished, the count the line showed last.
    void interruptionOnATerminalSaysHowFarItCame()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("in"));
        QVERIFY(writeSlowBatch(dir.filePath("in"), 200, 7));
        const Run run = interruptOnTerminal({"-r", dir.filePath("in"), "-o", dir.filePath("out")},
                                            "of 200 files, 0 failed", SIGINT);
        QCOMPARE(run.exitCode, -1);
        const QRegularExpression ending("\r(\\d+) of 200 files, 0 failed\033\\[K\r\nstopped by SIGINT: \\1 of 200 "
                                        "files finished\r\n$");
        QVERIFY2(run.err.contains(ending), qPrintable(run.err.right(200)));
    }
};

QTEST_GUILESS_MAIN(TestConverter)
#include "test_converter.moc"
