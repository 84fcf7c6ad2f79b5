// Every file of the real-world corpus (../shared/corpus beside the project: PngSuite, BMP Suite
// and the test folders of other image libraries) goes the way a chosen picture goes: the
// window's picture load through the format registry, then the first drawing of the panel, which
// decodes what a kind defers (a JPEG's pixels, a metafile's records). Each row checks the
// outcome its suite expects (or the one this program fixes, with its exact message), and where
// the suite ships its own rendering, the pixels of the picture view against it. A crash, a hang
// or a sanitizer report ends the run, which fails it.
//
// Without the corpus the test reports a skip (exit code 77), so the project builds and tests
// on its own.

#include "app/vistrel.h"
#include "base/exceptions.h"
#include "imaging/graphic.h"
#include "kinds/standardformats.h"
#include "platform/failuretext.h"
#include "tests/fakechooser.h"
#include "tests/recordingsink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <vector>

namespace {

const QString CorpusFolder = QStringLiteral(VISTREL_CORPUS);

enum class Expect { Ok, Fail, Any };

std::optional<Expect> expectation(const QString& text)
{
    if (text == QLatin1String("ok"))
        return Expect::Ok;
    if (text == QLatin1String("fail"))
        return Expect::Fail;
    if (text == QLatin1String("any"))
        return Expect::Any;
    return std::nullopt;
}

// Outcomes chosen on purpose against a suite's expectation, each with its reason. A row here
// holds over the manifest's columns: its outcome, its exact message where it names one, and
// whether the suite's rendering is compared.
struct Deviation {
    const char* path;
    Expect outcome;
    const char* message; // empty: any of our failures
    bool comparePixels;
    const char* reason;
};

const std::vector<Deviation> Deviations = {
    {"ico/image-rs/multiple_entries_with_different_bit_depth.ico", Expect::Ok, "", false,
     "an icon is read as its image closest to 32 x 32; the suite renders the largest (48 x 48)"},
    {"ico/image-rs/truncated_mask_32bpp.ico", Expect::Fail, "Stream-Lesefehler", false,
     "every DIB image of an icon is read whole, pixels and AND mask: a file that ends within the "
     "mask ends before a block the reader requires, also where 32-bit pixels bring their own alpha"},
    {"jpeg/pillow/ultrahdr.jpg", Expect::Fail, "JPEG-Fehler #120", false,
     "the file ends right after its scan header: libjpeg would fill the whole picture with grey"},
    {"jpeg/jpeg-decoder-crashtest/dc-predictor-overflow.jpg", Expect::Fail, "JPEG-Fehler #117", false,
     "its one sequential scan runs into the end marker after 3 of 18 block rows: the rest would be "
     "libjpeg's grey"},
    {"jpeg/jpeg-decoder-reftest/progressive-missing-dc.jpg", Expect::Fail, "JPEG-Fehler #115", false,
     "it has no DC scan: libjpeg would give every block a DC of 0, inventing the picture's brightness"},
    {"png/image-png/invalid_palette_index.png", Expect::Fail,
     "The \"Portable Network Graphics\" image contains an invalid palette.", false,
     "pixels that index past the palette make it invalid: refused rather than drawn in a guessed colour"},
};

// One row of manifest.tsv, with \r\n in the message written out as four characters.
struct ManifestRow {
    QString path;
    Expect suiteExpectation = Expect::Any;
    std::optional<Expect> fixedExpectation; // spec_expectation: holds over the suite's
    QString fixedMessage;                   // spec_message: the exact failure message
    QString reference;                      // the suite's rendering, below the corpus folder
};

QList<ManifestRow> readManifest(QString* error)
{
    QFile file(QDir(CorpusFolder).filePath(QStringLiteral("manifest.tsv")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(file.fileName());
        return {};
    }
    const QStringList header = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
    const auto column = [&](const char* name) { return header.indexOf(QLatin1String(name)); };
    const int path = column("path");
    const int suite = column("expectation");
    const int message = column("spec_message");
    const int fixed = column("spec_expectation");
    const int reference = column("suite_reference");
    if (std::min({path, suite, message, fixed, reference}) < 0) {
        *error = QStringLiteral("manifest.tsv lacks a column: %1").arg(header.join(u' '));
        return {};
    }
    QList<ManifestRow> rows;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        if (line.endsWith(u'\n'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList cells = line.split(u'\t');
        const auto cell = [&](int i) { return i < cells.size() ? cells[i] : QString(); };
        ManifestRow row;
        row.path = cell(path);
        const std::optional<Expect> suiteExpectation = expectation(cell(suite));
        if (!suiteExpectation) {
            *error = QStringLiteral("%1: expectation \"%2\"").arg(row.path, cell(suite));
            return {};
        }
        row.suiteExpectation = *suiteExpectation;
        if (!cell(fixed).isEmpty())
            row.fixedExpectation = expectation(cell(fixed));
        row.fixedMessage = cell(message).replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
        // "refs/<path>.png (owner/repo@commit:path)": the file, then where it comes from.
        row.reference = cell(reference).section(u' ', 0, 0);
        rows.append(row);
    }
    return rows;
}

// What became of one file as the chosen picture.
struct Outcome {
    enum class End { Drawn, RefusedAtLoad, RefusedAtDrawing, Fault };
    End end = End::Fault;
    QString failure; // the failure's message; for a drawing's failure, the text the display shows
    QImage picture;  // the picture view drawn whole, where asked for
};

QString describe(const Outcome& outcome)
{
    switch (outcome.end) {
    case Outcome::End::Drawn:
        return QStringLiteral("loads and draws");
    case Outcome::End::RefusedAtLoad:
        return QStringLiteral("refused at the load with \"%1\"").arg(outcome.failure);
    case Outcome::End::RefusedAtDrawing:
        return QStringLiteral("refused at the first drawing with \"%1\"").arg(outcome.failure);
    case Outcome::End::Fault:
        break;
    }
    return QStringLiteral("fault: %1").arg(outcome.failure);
}

// The window's picture load of file, then the panel's first drawing, as after the user chose it.
// The view reports a drawing's failure to the failure display once the paint is done. The
// picture view is drawn whole only when wholePicture asks for it: a metafile's frame may be
// far larger than anything the panel shows.
Outcome runAsPicture(const QString& file, bool wholePicture)
{
    RecordingSink sink;
    TVistrel window;
    FakeChooser chooser;
    chooser.confirm(QDir::toNativeSeparators(file));
    window.OpenDialog.setChooser(&chooser);

    Outcome outcome;
    try {
        window.ChangePicBtnClick();
    } catch (const Exception& e) {
        outcome.end = Outcome::End::RefusedAtLoad;
        outcome.failure = QString::fromStdString(e.message());
        return outcome;
    } catch (const std::exception& e) {
        outcome.failure = QStringLiteral("%1 escaped the load").arg(QString::fromLocal8Bit(e.what()));
        return outcome;
    } catch (...) {
        outcome.failure = QStringLiteral("a foreign exception escaped the load");
        return outcome;
    }
    if (!sink.shown.isEmpty()) {
        outcome.failure = QStringLiteral("the load showed \"%1\"").arg(sink.shown.front().text);
        return outcome;
    }

    window.GrpPanel->grab();
    QCoreApplication::sendPostedEvents();
    if (sink.shown.size() > 1) {
        outcome.failure = QStringLiteral("the drawing showed %1 failures: %2").arg(sink.shown.size()).arg(sink.texts().join(u'|'));
    } else if (sink.shown.size() == 1) {
        const RecordingSink::Shown& shown = sink.shown.front();
        outcome.end = shown.lastResort ? Outcome::End::Fault : Outcome::End::RefusedAtDrawing;
        outcome.failure = shown.lastResort ? QStringLiteral("not one of our failures: %1").arg(shown.text) : shown.text;
    } else {
        outcome.end = Outcome::End::Drawn;
        if (wholePicture) {
            // Over full transparency, without the window's background colour that grab() lays
            // beneath a view that leaves pixels out.
            outcome.picture = QImage(window.Picture->size(), QImage::Format_ARGB32_Premultiplied);
            outcome.picture.fill(Qt::transparent);
            window.Picture->render(&outcome.picture, QPoint(), QRegion(), QWidget::RenderFlags());
        }
    }
    return outcome;
}

// How the picture view's drawing is held against a suite's rendering. Both are seen as over
// black and over white, so that colour and coverage count and the colour of a fully transparent
// pixel does not. A bitmap has no alpha: the view draws it opaque but for the pixels of its key
// colour, which it leaves out (white for a bitmap of one bit per pixel, else the colour of its
// bottom-left pixel). So for a bitmap, what the reference shows translucent is not compared, and
// a pixel left out where the reference holds the key colour (within 1 in each channel) is right.
// Where the reference does not show the key (its bottom-left pixel is translucent), the first
// pixel left out names it: a bitmap leaves out one colour only.
struct BitmapRule {
    bool keyKnown = false;
    QRgb key = 0;
};

struct Difference {
    int largest = 0;
    double mean = 0;
    QPoint at;
};

bool within1(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 && std::abs(qBlue(a) - qBlue(b)) <= 1;
}

// drawn and reference: premultiplied ARGB of one size.
Difference difference(const QImage& drawn, const QImage& reference, std::optional<BitmapRule> bitmap)
{
    Difference d;
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (bitmap) {
                if (qAlpha(b[x]) != 255)
                    continue;
                if (qAlpha(a[x]) == 0) {
                    if (!bitmap->keyKnown) {
                        bitmap->keyKnown = true;
                        bitmap->key = b[x];
                    }
                    if (within1(b[x], bitmap->key))
                        continue;
                }
            }
            const int alpha = qAlpha(a[x]) - qAlpha(b[x]);
            for (const int channel : {qRed(a[x]) - qRed(b[x]), qGreen(a[x]) - qGreen(b[x]), qBlue(a[x]) - qBlue(b[x])}) {
                const int overBlack = std::abs(channel);
                const int overWhite = std::abs(channel - alpha);
                sum += overBlack + overWhite;
                count += 2;
                if (std::max(overBlack, overWhite) > d.largest) {
                    d.largest = std::max(overBlack, overWhite);
                    d.at = QPoint(x, y);
                }
            }
        }
    }
    d.mean = count ? double(sum) / double(count) : 0;
    return d;
}

// The bits per pixel of a BMP file, from its info header (or OS/2 core header); 0 when unreadable.
int bmpBitCount(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(30);
    if (head.size() < 30)
        return 0;
    const auto u16 = [&](int at) { return int(uchar(head[at])) | int(uchar(head[at + 1])) << 8; };
    constexpr int FileHeaderBytes = 14;
    constexpr int CoreHeaderBytes = 12;
    return u16(FileHeaderBytes) == CoreHeaderBytes ? u16(FileHeaderBytes + 10) : u16(FileHeaderBytes + 14);
}

// A suite may render a bitmap whose declared alpha is 0 throughout at that alpha; such a bitmap
// is opaque (its writer left the fourth byte empty), so its reference's colours count as opaque.
QImage opaqueWhenAlphaEmpty(const QImage& reference)
{
    QImage argb = reference.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(line, line + argb.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; }))
            return reference;
    }
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        std::for_each(line, line + argb.width(), [](QRgb& pixel) { pixel |= 0xFF000000u; });
    }
    return argb;
}

// Keeps the two images of a mismatch for looking at, beside the test's working folder.
QString keepForLooking(const QString& path, const QImage& drawn, const QImage& reference)
{
    const QDir folder(QDir::current().filePath(QStringLiteral("corpus-mismatches")));
    folder.mkpath(QStringLiteral("."));
    const QString stem = folder.filePath(QString(path).replace(u'/', u'_'));
    drawn.save(stem + QStringLiteral(".drawn.png"));
    reference.save(stem + QStringLiteral(".reference.png"));
    return stem;
}

} // namespace

Q_DECLARE_METATYPE(ManifestRow)

class TestCorpus : public QObject {
    Q_OBJECT

    StandardFormats formats;

    QHash<QString, const Deviation*> deviations;

    // The checks of one row; empty when the file behaves as expected.
    QStringList check(const ManifestRow& row, const Deviation* deviation)
    {
        const QString file = QDir(CorpusFolder).filePath(QStringLiteral("files/") + row.path);
        const bool comparePixels = !row.reference.isEmpty() && (!deviation || deviation->comparePixels);
        const Outcome outcome = runAsPicture(file, comparePixels);

        const Expect expected = deviation ? deviation->outcome : row.fixedExpectation.value_or(row.suiteExpectation);
        QStringList problems;
        switch (outcome.end) {
        case Outcome::End::Fault:
            return {describe(outcome)};
        case Outcome::End::Drawn:
            if (expected == Expect::Fail)
                problems.append(QStringLiteral("expected a failure, but it %1").arg(describe(outcome)));
            break;
        case Outcome::End::RefusedAtLoad:
        case Outcome::End::RefusedAtDrawing:
            if (expected == Expect::Ok)
                problems.append(QStringLiteral("expected to load and draw, but %1").arg(describe(outcome)));
            break;
        }
        const QString fixedMessage = deviation ? QString::fromUtf8(deviation->message) : row.fixedMessage;
        if (!fixedMessage.isEmpty() && outcome.end != Outcome::End::Drawn) {
            // The display shows a drawing's failure with its full stop where the rule adds one.
            const QString message = outcome.end == Outcome::End::RefusedAtDrawing ? FailureText::forDisplay(fixedMessage)
                                                                                  : fixedMessage;
            if (outcome.failure != message)
                problems.append(QStringLiteral("message \"%1\", expected \"%2\"").arg(outcome.failure, message));
        }
        if (comparePixels && outcome.end == Outcome::End::Drawn)
            problems.append(comparePicture(row, outcome.picture));
        return problems;
    }

    static BitmapRule bitmapRule(const ManifestRow& row, const QImage& reference)
    {
        BitmapRule rule;
        const QRgb bottomLeft = reference.pixel(0, reference.height() - 1);
        if (bmpBitCount(QDir(CorpusFolder).filePath(QStringLiteral("files/") + row.path)) == 1) {
            rule.keyKnown = true;
            rule.key = qRgb(255, 255, 255);
        } else if (qAlpha(bottomLeft) == 255) {
            rule.keyKnown = true;
            rule.key = bottomLeft;
        }
        return rule;
    }

    QStringList comparePicture(const ManifestRow& row, const QImage& drawn)
    {
        const QString referenceFile = QDir(CorpusFolder).filePath(row.reference);
        QImage reference(referenceFile);
        if (reference.isNull())
            return {QStringLiteral("cannot read the reference %1").arg(referenceFile)};
        const QString kind = QFileInfo(row.path).suffix().toLower();
        if (kind == QLatin1String("bmp"))
            reference = opaqueWhenAlphaEmpty(reference);
        reference = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (drawn.size() != reference.size())
            return {QStringLiteral("drawn %1 x %2, the reference is %3 x %4")
                        .arg(drawn.width())
                        .arg(drawn.height())
                        .arg(reference.width())
                        .arg(reference.height())};
        const bool jpeg = kind == QLatin1String("jpg") || kind == QLatin1String("jpeg");
        const Difference d = difference(drawn, reference, kind == QLatin1String("bmp") ? std::optional(bitmapRule(row, reference)) : std::nullopt);
        const bool same = jpeg ? d.mean <= 2.0 : d.largest <= 1;
        if (same)
            return {};
        const QString kept = keepForLooking(row.path, drawn, reference);
        return {QStringLiteral("pixels differ from the reference: largest %1 at %2,%3, mean %4 (kept as %5.*.png)")
                    .arg(d.largest)
                    .arg(d.at.x())
                    .arg(d.at.y())
                    .arg(d.mean, 0, 'f', 2)
                    .arg(kept)};
    }

private slots:
    void initTestCase()
    {
        for (const Deviation& d : Deviations)
            deviations.insert(QString::fromUtf8(d.path), &d);
    }

    // A table row that names no file of the manifest (a typo, a file gone) would hold nothing.
    void tablesNameCorpusFiles()
    {
        QString error;
        const QList<ManifestRow> rows = readManifest(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QSet<QString> paths;
        for (const ManifestRow& row : rows)
            paths.insert(row.path);
        for (const QString& path : deviations.keys())
            QVERIFY2(paths.contains(path), qPrintable(QStringLiteral("deviation for %1, which is no corpus file").arg(path)));
    }

    void corpus_data()
    {
        QTest::addColumn<ManifestRow>("row");
        QString error;
        const QList<ManifestRow> rows = readManifest(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const ManifestRow& row : rows)
            QTest::newRow(row.path.toUtf8().constData()) << row;
    }

    void corpus()
    {
        QFETCH(ManifestRow, row);
        const QStringList problems = check(row, deviations.value(row.path));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
    }
};

int main(int argc, char** argv)
{
    if (!QFileInfo::exists(QDir(CorpusFolder).filePath(QStringLiteral("manifest.tsv")))) {
        std::printf("SKIP: no corpus at %s\n", qPrintable(QDir::cleanPath(CorpusFolder)));
        return 77;
    }
    QApplication app(argc, argv);
    TestCorpus test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_corpus.moc"
