/*
 * Runs the program's startup in two ways. First runVistrel is called in this process with a window
 * factory written by the test; then the built program is started as a child process with terminal
 * arguments. The in-process tests share the one TApplication made in main and the global table
 * behind fileFormats(), so both check that a run leaves four formats and no main form behind,
 * whether it ended well or by an exception. The terminal test is driven by rows that pair
 * arguments with the exit status and the text on both output channels.
 */
#include "app/startup.h"
#include "app/vistrel.h"
#include "base/exceptions.h"
#include "imaging/fileformats.h"
#include "kinds/xyzimage.h"
#include "platform/application.h"
#include "tests/recordingsink.h"

#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

// Copies the extensions in table order, so a comparison with a literal list also catches a changed
// order or a double entry.
QStringList registeredExtensions()
{
    QStringList list;
    for (const TFileFormatsList::Entry& e : fileFormats().entries())
        list << e.extension;
    return list;
}

} // namespace

// The cast in app() is unchecked: it holds because main constructs a TApplication before the tests
// run, and a plain QApplication there would make it undefined behaviour.
class TestStartup : public QObject {
    Q_OBJECT

    TApplication* app() const { return static_cast<TApplication*>(QCoreApplication::instance()); }

private slots:
    void runsUntilTheWindowIsClosedAndEndsWithZero()
    {
        RecordingSink sink;
        QStringList formatsAtCreation;
        QString xyzDescription;
        QList<const TGraphicClass*> xyzClasses;
        QString titleAtCreation;
        bool shownBeforeClose = false;
        // The factory is called by runVistrel, so what it copies into the locals is the state at
        // the moment the window is made. The checks wait until after the run, because a failing
        // QCOMPARE returns from the function it stands in, and inside this lambda that would not
        // compile.
        const int code = runVistrel(*app(), [&] {
            formatsAtCreation = registeredExtensions();
            xyzDescription = fileFormats().entries().back().description;
            for (const char* extension : {"xyz", "XYZ", "xYz"})
                xyzClasses << fileFormats().find(QString::fromLatin1(extension));
            titleAtCreation = app()->title();
            auto window = std::make_unique<TVistrel>();
            // A zero timer fires once the event loop runs, so the window has had its chance to be
            // shown before it closes itself and thereby ends the run. The raw pointer stays valid
            // because the window is also the timer's context object: if it is destroyed first, the
            // call is dropped.
            QTimer::singleShot(0, window.get(), [&shownBeforeClose, w = window.get()] {
                shownBeforeClose = w->isVisible();
                w->close();
            });
            return window;
        });
        QCOMPARE(code, 0);
        QVERIFY(shownBeforeClose);
        // Eight formats exist while the window is made, with xyz last, which is why back() above
        // yields its description. After the run the list is down to the first four, so the other
        // four last only as long as the run.
        QCOMPARE(formatsAtCreation, (QStringList{"wmf", "emf", "ico", "bmp", "jpeg", "jpg", "png", "xyz"}));
        QCOMPARE(xyzDescription, QString("ASCII XYZ image format"));
        for (const TGraphicClass* found : xyzClasses)
            QCOMPARE(found, &TXYZImage::staticClass());
        QCOMPARE(titleAtCreation, QString("Vistrel 2000"));
        QCOMPARE(registeredExtensions(), (QStringList{"wmf", "emf", "ico", "bmp"}));
        QVERIFY(!app()->mainForm());
        QVERIFY(sink.shown.isEmpty());
    }

    void failureWhileTheWindowIsMadeShowsTheLastResortBoxAndEndsWithOne()
    {
        RecordingSink sink;
        // The return type must be spelled out: the body only throws, so it would otherwise be
        // deduced as void and not fit a window factory.
        const int code = runVistrel(*app(), []() -> std::unique_ptr<QWidget> {
            throw EOutOfResources("Systemressourcen erschöpft");
        });
        QCOMPARE(code, 1);
        QCOMPARE(sink.shown.size(), 1);
        QVERIFY(sink.shown[0].lastResort);
        QCOMPARE(sink.shown[0].caption, QString("Anwendungsfehler"));
        const QString text = sink.shown[0].text;
        QVERIFY2(text.startsWith("Exception EOutOfResources in Modul test_startup bei "), qPrintable(text));
        // The exception text was given without a full stop; the box adds one, and a line break
        // after it.
        QVERIFY(text.endsWith(".\r\nSystemressourcen erschöpft.\r\n"));
        QCOMPARE(registeredExtensions(), (QStringList{"wmf", "emf", "ico", "bmp"}));
        QVERIFY(!app()->mainForm());
    }

    // The built program asked on the terminal: help and version on standard output without a
    // window, wrong arguments on standard error with the usage line and status 2.
    void programAnswersOnTheTerminal_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output"); // standard output, or its start where outputHas names parts
        QTest::addColumn<QStringList>("outputHas");
        QTest::addColumn<QString>("errors");

        // The rows with help text give only its first line and some fragments, so that the wording
        // between them can change without breaking the test. Both usage errors end in the same two
        // lines.
        const QString help = "Usage: vistrel2000 [options] [PICTURE]\n";
        const QStringList helpHas{"--background <FILE>", "-h, --help", "--version", "PICTURE", "160, 120"};
        const QString usage = "Usage: vistrel2000 [--background FILE] [PICTURE]\nTry 'vistrel2000 --help'.\n";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << help << helpHas << "";
        QTest::newRow("-h before a picture") << QStringList{"-h", "picture.png"} << 0 << help << helpHas << "";
        QTest::newRow("--help after --background FILE")
            << QStringList{"--background", "bg.png", "--help"} << 0 << help << helpHas << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "vistrel2000 1.0.0\n" << QStringList{} << "";
        QTest::newRow("an unknown option") << QStringList{"--bogus", "picture.png"} << 2 << "" << QStringList{}
                                           << "vistrel2000: Unknown option 'bogus'.\n" + usage;
        QTest::newRow("--background without FILE") << QStringList{"picture.png", "--background"} << 2 << ""
                                                    << QStringList{}
                                                    << "vistrel2000: Missing value after '--background'.\n" + usage;
    }

    void programAnswersOnTheTerminal()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QStringList, outputHas);
        QFETCH(QString, errors);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child start without a display, so a window opened by
        // mistake shows up as a timeout and not as a platform error.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(VISTREL_PROGRAM), arguments);
        // A guard against a window that stays open, not a measure of speed.
        QVERIFY2(program.waitForFinished(120000), "the program is still running: its window opened");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        // Standard error is compared before the exit code, so that a failing run reports its
        // message and not just a number.
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), errors);
        QCOMPARE(program.exitCode(), status);
        if (outputHas.isEmpty()) {
            QCOMPARE(out, output);
            return;
        }
        QVERIFY2(out.startsWith(output), qPrintable(out));
        for (const QString& part : outputHas)
            QVERIFY2(out.contains(part), qPrintable(part));
    }
};

int main(int argc, char* argv[])
{
    // The application must exist before the test object runs, since app() fetches it through
    // QCoreApplication::instance().
    TApplication application(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_startup.moc"
