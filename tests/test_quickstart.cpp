// The quick starts of vistrel-xyz and vistrel-xyz-thumbnailer against their full programs: for
// every command line, run in two folders set up alike, both give the same exit status, the same
// words and the same files, byte for byte and with the same permissions. Whether the quick start
// did a job alone is seen by running a copy of it that has no full program to hand over to.

#include "tests/xyzfixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace XYZFixtures;

namespace {

// What one run leaves behind, in a form that can be compared between folders. Both maps are keyed
// by the path relative to the folder and are sorted, so equal sets of files give equal key lists.
struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
    QMap<QString, QByteArray> files; // every file in the folder afterwards, with its mode
    QMap<QString, int> modes;
};

// Lists every file below folder, by its path relative to it.
void takeFiles(const QString& folder, const QString& prefix, Outcome& outcome)
{
    // QDir::System makes the listing include named pipes, which the row with a pipe as input
    // needs. Folders are only walked through, so an empty one leaves no entry.
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString name = prefix + info.fileName();
        if (info.isDir()) {
            takeFiles(info.filePath(), name + QLatin1Char('/'), outcome);
            continue;
        }
        QFile file(info.filePath());
        // Only regular files are opened: opening a pipe that has no writer would block. Other
        // kinds get a fixed text, so that their presence still counts in the comparison.
        if (info.isFile()) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            outcome.files.insert(name, file.readAll());
        } else {
            outcome.files.insert(name, "(not a regular file)");
        }
        struct stat status {};
        // lstat does not follow a symbolic link, so the mode is that of the entry itself. The mask
        // 07777 keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the
        // file type.
        QCOMPARE(::lstat(QFile::encodeName(info.filePath()).constData(), &status), 0);
        outcome.modes.insert(name, int(status.st_mode & 07777));
    }
}

// Runs program in folder with arguments, in which {dir} stands for the folder's absolute path;
// {dir} stands for it in what the program says, too.
Outcome run(const QString& program, const QString& folder, QStringList arguments)
{
    // The list is taken by value, so filling in the folder leaves the row's arguments unchanged
    // for the next way of running.
    for (QString& argument : arguments)
        argument.replace(QLatin1String("{dir}"), folder);
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // The limit, in milliseconds, keeps a program that blocks, for instance on the named pipe,
    // from holding up the tests forever.
    process.waitForFinished(60000);
    Outcome outcome;
    // A crash gives -1, which lies outside the 0 to 255 of a Unix exit status and so cannot pass
    // for one.
    outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Each way of running has a folder of its own, so a message that names a path would differ
    // between them without this.
    outcome.out = process.readAllStandardOutput().replace(QFile::encodeName(folder), "{dir}");
    outcome.err = process.readAllStandardError().replace(QFile::encodeName(folder), "{dir}");
    takeFiles(folder, {}, outcome);
    return outcome;
}

QByteArray xyzFile(int width, int height, int level = 9)
{
    const Body body = patternBody(width, height);
    return file(body, zlibStream(body.bytes(), level));
}

// The files a row starts from. It describes them without making them, since prepare builds the
// same set afresh in several folders.
struct Setup {
    QByteArray input;           // the picture, in.xyz unless inputName says otherwise
    QString inputName = QStringLiteral("in.xyz");
    QByteArray existing;        // an out.png there before, when not empty
    int existingMode = 0644;
    bool outputLinksInput = false; // out.png a hard link of the input
    bool inputIsFifo = false;      // the input a named pipe that no one writes to
};

Setup withInput(const QByteArray& input)
{
    Setup setup;
    setup.input = input;
    return setup;
}

// Makes the files of setup in folder.
void prepare(const QString& folder, const Setup& setup)
{
    QFile input(folder + QLatin1Char('/') + setup.inputName);
    if (setup.inputIsFifo) {
        // The pipe is made in place of the file and setup.input is not written to it. The input
        // must still not be empty, or the test would stop at its first check.
        QCOMPARE(::mkfifo(QFile::encodeName(input.fileName()).constData(), 0644), 0);
    } else {
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write(setup.input);
        input.close();
    }
    const QByteArray output = QFile::encodeName(folder + QStringLiteral("/out.png"));
    // The input has to exist before it can be linked. A row should not set existing as well:
    // writing it to out.png would go through the link and overwrite the input.
    if (setup.outputLinksInput)
        QCOMPARE(::link(QFile::encodeName(input.fileName()).constData(), output.constData()), 0);
    if (!setup.existing.isEmpty()) {
        QFile existing(QString::fromUtf8(output));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write(setup.existing);
        existing.close();
        // chmod sets the mode exactly, whatever the umask left when the file was created.
        QCOMPARE(::chmod(output.constData(), mode_t(setup.existingMode)), 0);
    }
}

} // namespace

// Lets a Setup be a column of the test table. It stands outside the unnamed namespace because the
// macro specialises a Qt template.
Q_DECLARE_METATYPE(Setup)

class TestQuickStart : public QObject {
    Q_OBJECT

private slots:
    void sameAsTheFullProgram_data();
    void sameAsTheFullProgram();
};

void TestQuickStart::sameAsTheFullProgram_data()
{
    QTest::addColumn<QString>("program");     // converter or thumbnailer
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("alone");          // whether the quick start does it without the full program

    const QString converter = QStringLiteral("converter");
    const QString thumbnailer = QStringLiteral("thumbnailer");
    const QStringList convert{QStringLiteral("in.xyz"), QStringLiteral("out.png")};
    const Setup plain = withInput(xyzFile(320, 240));

    // When the last column is true, the full program must succeed and the quick start must do the
    // same job without it. When it is false, the lone copy must fail to hand over and leave the
    // files as they were.
    QTest::newRow("XYZ to PNG") << converter << convert << plain << true;
    Setup replacing = plain;
    replacing.existing = "old";
    // 0600 differs from the 0644 a new file commonly gets, so a replacement that lost the old
    // permissions would show.
    replacing.existingMode = 0600;
    QTest::newRow("XYZ to PNG over a PNG, its permissions kept") << converter << convert << replacing << true;
    QTest::newRow("stored blocks, odd width") << converter << convert << withInput(file(patternBody(7, 3), storedStream(patternBody(7, 3).bytes(), 5))) << true;
    const Setup trailing = withInput(xyzFile(16, 16) + "x");
    QTest::newRow("a byte after the zlib stream") << converter << convert << trailing << false;
    QByteArray wrongCheck = xyzFile(16, 16);
    // A zlib stream ends with its Adler-32, so flipping the lowest bit of the last byte spoils the
    // check while the compressed data stays intact.
    wrongCheck[wrongCheck.size() - 1] = char(wrongCheck[wrongCheck.size() - 1] ^ 1);
    QTest::newRow("a wrong Adler-32") << converter << convert << withInput(wrongCheck) << false;
    // Nine bytes are the four of the Adler-32 and the last five of the compressed data.
    QTest::newRow("cut off") << converter << convert << withInput(xyzFile(16, 16).chopped(9)) << false;
    QTest::newRow("no pixels") << converter << convert << withInput(xyzFile(0, 5)) << false;
    QTest::newRow("output in capitals") << converter << QStringList{QStringLiteral("in.xyz"), QStringLiteral("out.PNG")} << plain << false;
    QTest::newRow("output to XYZ") << converter << QStringList{QStringLiteral("in.xyz"), QStringLiteral("out.xyz")} << plain << false;
    QTest::newRow("output in a missing folder") << converter << QStringList{QStringLiteral("in.xyz"), QStringLiteral("no/out.png")} << plain << false;
    Setup linked = plain;
    linked.outputLinksInput = true;
    QTest::newRow("output a link of the input") << converter << convert << linked << false;
    QTest::newRow("an option") << converter << QStringList{QStringLiteral("-n"), QStringLiteral("in.xyz"), QStringLiteral("out.png")} << replacing << false;
    Setup pngNamedXyz;
    {
        // The buffer writes straight into the row's input; the block ends its life before the
        // Setup is copied into the table.
        QBuffer png(&pngNamedXyz.input);
        png.open(QIODevice::WriteOnly);
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(qRgb(10, 20, 30));
        picture.save(&png, "PNG");
    }
    QTest::newRow("PNG bytes named .xyz") << converter << convert << pngNamedXyz << false;
    Setup fifo = plain;
    fifo.inputIsFifo = true;
    QTest::newRow("a named pipe") << converter << convert << fifo << false;
    QTest::newRow("not there") << converter << QStringList{QStringLiteral("none.xyz"), QStringLiteral("out.png")} << plain << false;

    const auto thumbnail = [](const QString& size, const QString& input) {
        // The output path is absolute through {dir}, which run replaces with the folder of the way
        // being run.
        return QStringList{size, input, QStringLiteral("{dir}/thumb.png")};
    };
    QTest::newRow("thumbnail of a path") << thumbnailer << thumbnail("128", "{dir}/in.xyz") << plain << true;
    Setup spaced = plain;
    // The name holds a space, a # and a non-ASCII letter, which the URI has to escape: %20, %23
    // and %C3%BC, the UTF-8 bytes of U+00FC.
    spaced.inputName = QStringLiteral("a b#\u00fc.xyz");
    QTest::newRow("thumbnail of a file URI") << thumbnailer << thumbnail("128", "file://{dir}/a%20b%23%C3%BC.xyz") << spaced << true;
    QTest::newRow("thumbnail of a URI with a query") << thumbnailer << thumbnail("128", "file://{dir}/in.xyz?x") << plain << false;
    QTest::newRow("thumbnail of a relative path") << thumbnailer << thumbnail("128", "in.xyz") << plain << false;
    // 1001 to 100 is a ratio of 10.01, so the reduction does not come out in whole steps.
    QTest::newRow("thumbnail by blocks and areas") << thumbnailer << thumbnail("100", "{dir}/in.xyz") << withInput(xyzFile(1001, 333)) << true;
    // At 30 x 20 the picture is smaller than the asked 128 both ways.
    QTest::newRow("thumbnail of a small picture") << thumbnailer << thumbnail("128", "{dir}/in.xyz") << withInput(xyzFile(30, 20)) << true;
    QTest::newRow("thumbnail of a damaged file") << thumbnailer << thumbnail("128", "{dir}/in.xyz") << withInput(wrongCheck) << false;
    QTest::newRow("thumbnail of a PNG") << thumbnailer << thumbnail("128", "{dir}/in.xyz") << pngNamedXyz << false;
    QTest::newRow("thumbnail of size 0") << thumbnailer << thumbnail("0", "{dir}/in.xyz") << plain << false;
    QTest::newRow("thumbnail of size +64") << thumbnailer << thumbnail("+64", "{dir}/in.xyz") << plain << false;
}

void TestQuickStart::sameAsTheFullProgram()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(Setup, setup);
    QFETCH(bool, alone);
    // Saving the PNG for its rows is not checked there; a failure would leave the input empty and
    // is caught here.
    QVERIFY2(!setup.input.isEmpty(), "the row's input could not be made");
    const bool converter = program == QLatin1String("converter");
    const QString quick = QString::fromUtf8(converter ? VISTREL_XYZ_QUICK : VISTREL_THUMBNAILER_QUICK);
    const QString full = QString::fromUtf8(converter ? VISTREL_XYZ_FULL : VISTREL_THUMBNAILER_FULL);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QMap<QString, Outcome> outcomes;
    // Four folders start from the same files. In "set up" nothing is run, which records the
    // untouched state; "quick" and "full" are compared with each other, and "lone" shows what the
    // quick start can do by itself.
    for (const QString& way : {QStringLiteral("set up"), QStringLiteral("quick"), QStringLiteral("full"), QStringLiteral("lone")}) {
        const QString folder = scratch.filePath(way + QStringLiteral("/work"));
        QVERIFY(QDir().mkpath(folder));
        prepare(folder, setup);
        if (way == QLatin1String("set up")) {
            takeFiles(folder, {}, outcomes[way]);
            continue;
        }
        QString started = way == QLatin1String("full") ? full : quick;
        if (way == QLatin1String("lone")) {
            // A copy of the quick start with no full program beside it.
            started = scratch.filePath(QStringLiteral("lone/bin/") + QFileInfo(quick).fileName());
            QVERIFY(QDir().mkpath(QFileInfo(started).path()));
            // QFile::copy carries the permissions over, so the copy stays executable. It goes to
            // lone/bin, next to lone/work and not inside it, so it does not turn up among the
            // files compared.
            QVERIFY(QFile::copy(quick, started));
        }
        outcomes.insert(way, run(started, folder, arguments));
    }
    const Outcome& ofQuick = outcomes[QStringLiteral("quick")];
    const Outcome& ofFull = outcomes[QStringLiteral("full")];
    QCOMPARE(ofQuick.status, ofFull.status);
    QCOMPARE(ofQuick.out, ofFull.out);
    QCOMPARE(ofQuick.err, ofFull.err);
    // The names are compared before the contents, so a missing or extra file is reported as such
    // and not just as a difference.
    QCOMPARE(ofQuick.files.keys(), ofFull.files.keys());
    QVERIFY2(ofQuick.files == ofFull.files, "the files differ");
    QCOMPARE(ofQuick.modes, ofFull.modes);
    // Checking the full program is enough, as the modes were just found equal. In the row that
    // starts with 0600, out.png must still have 0600.
    if (ofFull.status == 0 && !setup.existing.isEmpty())
        QCOMPARE(ofFull.modes.value(QStringLiteral("out.png")), setup.existingMode);

    const Outcome& ofLone = outcomes[QStringLiteral("lone")];
    if (alone) {
        QCOMPARE(ofFull.status, 0);
        QCOMPARE(ofLone.status, 0);
        QVERIFY2(ofLone.files == ofFull.files, "the quick start alone wrote other files");
        QCOMPARE(ofLone.modes, ofFull.modes);
        QVERIFY(ofLone.err.isEmpty());
    } else {
        QCOMPARE(ofLone.status, 1);
        QVERIFY2(ofLone.err.contains("cannot start"), ofLone.err.constData());
        // Handing over only works if the full program finds the files as the user left them, so
        // nothing may have been created or changed by then, out.png included.
        QVERIFY2(ofLone.files == outcomes[QStringLiteral("set up")].files, "the quick start changed files before it handed over");
    }
}

// Creates a QCoreApplication and no GUI one, so the tests need no display; QImage can write the
// PNG rows' input without it.
QTEST_GUILESS_MAIN(TestQuickStart)
#include "test_quickstart.moc"
