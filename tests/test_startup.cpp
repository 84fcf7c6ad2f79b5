#include "app/startup.h"
#include "app/vistrel.h"
#include "formats/xyz/xyzimage.h"
#include "imaging/fileformats.h"
#include "platform/application.h"
#include "platform/exceptions.h"
#include "tests/recordingsink.h"

#include <QTest>
#include <QTimer>

namespace {

QStringList registeredExtensions()
{
    QStringList list;
    for (const TFileFormatsList::Entry& e : fileFormats().entries())
        list << e.extension;
    return list;
}

} // namespace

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
        const int code = runVistrel(*app(), [&] {
            formatsAtCreation = registeredExtensions();
            xyzDescription = fileFormats().entries().back().description;
            for (const char* extension : {"xyz", "XYZ", "xYz"})
                xyzClasses << fileFormats().find(QString::fromLatin1(extension));
            titleAtCreation = app()->title();
            auto window = std::make_unique<TVistrel>();
            QTimer::singleShot(0, window.get(), [&shownBeforeClose, w = window.get()] {
                shownBeforeClose = w->isVisible();
                w->close();
            });
            return window;
        });
        QCOMPARE(code, 0);
        QVERIFY(shownBeforeClose);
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
        const int code = runVistrel(*app(), []() -> std::unique_ptr<QWidget> {
            throw EOutOfResources("Systemressourcen erschöpft");
        });
        QCOMPARE(code, 1);
        QCOMPARE(sink.shown.size(), 1);
        QVERIFY(sink.shown[0].lastResort);
        QCOMPARE(sink.shown[0].caption, QString("Anwendungsfehler"));
        const QString text = sink.shown[0].text;
        QVERIFY2(text.startsWith("Exception EOutOfResources in Modul test_startup bei "), qPrintable(text));
        QVERIFY(text.endsWith(".\r\nSystemressourcen erschöpft.\r\n"));
        QCOMPARE(registeredExtensions(), (QStringList{"wmf", "emf", "ico", "bmp"}));
        QVERIFY(!app()->mainForm());
    }
};

int main(int argc, char* argv[])
{
    TApplication application(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_startup.moc"
