/*
 * Checks how a thrown exception becomes a message: the wording rules, the choice between the
 * ordinary and the last-resort form, and what happens around the display. The tests throw inside
 * guarded, whose result tells whether the callable finished, and then read what a RecordingSink
 * collected. The sink is never handed over, so it has to be constructed before the failure it is
 * meant to record.
 */
#include "base/exceptions.h"
#include "platform/failuredisplay.h"
#include "platform/failuretext.h"
#include "platform/mousecapture.h"
#include "tests/recordingsink.h"

#include <QTest>

#include <stdexcept>

class TestFailureDisplay : public QObject {
    Q_OBJECT

private slots:
    // The display column fits a comparison by character code: a last character above '.' gets a
    // stop, such as '?', a digit or a letter, while '!', ')', '-' and a line feed, which lie below
    // it, do not. The last-resort form adds one after anything but a full stop, except when the
    // message is empty.
    void fullStopRules_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("lastResortTail");
        QTest::newRow("letter gets a stop") << "Invalid XYZ file: defective color palette"
                                            << "Invalid XYZ file: defective color palette."
                                            << "Invalid XYZ file: defective color palette.\r\n";
        QTest::newRow("closing parenthesis stays") << "Unbekannte Bilddateierweiterung (.TGA)"
                                                   << "Unbekannte Bilddateierweiterung (.TGA)"
                                                   << "Unbekannte Bilddateierweiterung (.TGA).\r\n";
        QTest::newRow("full stop stays") << "Systemressourcen erschöpft." << "Systemressourcen erschöpft."
                                         << "Systemressourcen erschöpft.\r\n";
        QTest::newRow("exclamation: only the last resort adds") << "Achtung!" << "Achtung!" << "Achtung!.\r\n";
        QTest::newRow("question mark gets a stop") << "Wirklich?" << "Wirklich?." << "Wirklich?.\r\n";
        QTest::newRow("letter above 127 gets a stop") << "Größe" << "Größe." << "Größe.\r\n";
        QTest::newRow("digit gets a stop") << "JPEG-Fehler #42" << "JPEG-Fehler #42." << "JPEG-Fehler #42.\r\n";
        QTest::newRow("line break stays") << "two\r\n" << "two\r\n" << "two\r\n.\r\n";
        QTest::newRow("hyphen stays") << "a-" << "a-" << "a-.\r\n";
        // With no message the last-resort text still has its second line break, so it ends in an
        // empty line without a stop.
        QTest::newRow("empty stays empty") << "" << "" << "\r\n";
    }

    void fullStopRules()
    {
        QFETCH(QString, message);
        QFETCH(QString, display);
        QFETCH(QString, lastResortTail);
        QCOMPARE(FailureText::forDisplay(message), display);
        const QString lastResort = FailureText::forLastResort("EConvertError", "vistrel2000", 0x1234, message);
        // The check stops before the address because its number of digits depends on the platform.
        QVERIFY(lastResort.startsWith("Exception EConvertError in Modul vistrel2000 bei "));
        // The stop and line break put before the tail close the address line, so an extra
        // character between address and message fails too.
        QVERIFY2(lastResort.endsWith(".\r\n" + lastResortTail), qPrintable(lastResort));
    }

    void lastResortAddressIsHexOfPointerWidth()
    {
        const QString text = FailureText::forLastResort("EAbort", "m.exe", 0xBEEF, "x");
        // BEEF fills four digits and zeros the rest: twelve of them with 8-byte pointers, four
        // with 4-byte ones.
        const QString digits = QString(int(sizeof(void*)) * 2 - 4, u'0') + "BEEF";
        QCOMPARE(text, "Exception EAbort in Modul m.exe bei " + digits + ".\r\nx.\r\n");
    }

    void showsExceptionsUnderTheTitle()
    {
        RecordingSink sink;
        FailureDisplay::instance().setTitle("Vistrel 2000");
        QVERIFY(!guarded([] { throw EConvertError("'-' ist kein gültiger Integerwert"); }));
        QCOMPARE(sink.shown.size(), 1);
        QCOMPARE(sink.shown[0].caption, QString("Vistrel 2000"));
        QCOMPARE(sink.shown[0].text, QString("'-' ist kein gültiger Integerwert."));
        QVERIFY(!sink.shown[0].lastResort);
    }

    void abortIsSilent()
    {
        RecordingSink sink;
        // Nothing is shown, yet guarded returns false, so the return value is the one sign that
        // the work was cut short.
        QVERIFY(!guarded([] { throw EAbort(""); }));
        QVERIFY(sink.shown.isEmpty());
    }

    void foreignFailureGetsTheLastResortFormAndCarriesOn()
    {
        RecordingSink sink;
        QVERIFY(!guarded([] { throw std::runtime_error("boom"); }));
        // A later call succeeds and adds no message, which the count of 1 below confirms.
        QVERIFY(guarded([] {}));
        QCOMPARE(sink.shown.size(), 1);
        QVERIFY(sink.shown[0].lastResort);
        QCOMPARE(sink.shown[0].caption, QString("Anwendungsfehler"));
        // The module name is that of this test's executable, so renaming the build target breaks
        // this check and the one in raiseAddressLiesInThisModule.
        QVERIFY2(sink.shown[0].text.startsWith("Exception std::runtime_error in Modul test_failuredisplay bei "),
                 qPrintable(sink.shown[0].text));
        // The message part is empty: "boom" from the foreign exception does not reach the text.
        QVERIFY(sink.shown[0].text.endsWith(".\r\n\r\n"));
    }

    void outOfMemoryIsShownAsAFailure()
    {
        RecordingSink sink;
        guarded([] { throw std::bad_alloc(); });
        QCOMPARE(sink.texts(), QStringList{"Zu wenig Arbeitsspeicher."});
    }

    void raiseAddressLiesInThisModule()
    {
        RecordingSink sink;
        try {
            throw EReadError("Stream-Lesefehler");
        } catch (...) {
            // Called directly to get the last-resort form for one of the program's own exception
            // types; std::current_exception() is only set while the handler runs.
            FailureDisplay::instance().showLastResort(std::current_exception());
        }
        QCOMPARE(sink.shown.size(), 1);
        const QString text = sink.shown[0].text;
        QVERIFY2(text.startsWith("Exception EReadError in Modul test_failuredisplay bei "), qPrintable(text));
        // A full row of zeros after "bei" would mean that no raise address was found.
        QVERIFY(!text.contains(" bei " + QString(int(sizeof(void*)) * 2, u'0')));
        QVERIFY(text.endsWith(".\r\nStream-Lesefehler.\r\n"));
    }

    void captureIsCancelledBeforeShowing()
    {
        RecordingSink sink;
        QObject holder;
        int cancelled = 0;
        // Starts at -1 so that a callback that never ran cannot pass for one that ran before
        // anything was shown.
        qsizetype shownWhenCancelled = -1;
        // The callback notes how many messages exist at the moment of cancelling; 0 proves that
        // the capture goes first. It refers to locals of this test, so the capture must not
        // outlive it.
        MouseCapture::take(&holder, [&] {
            ++cancelled;
            shownWhenCancelled = sink.shown.size();
        });
        guarded([] { throw EConvertError("x"); });
        QCOMPARE(cancelled, 1);
        QCOMPARE(shownWhenCancelled, 0);
        QVERIFY(!MouseCapture::isHeldBy(&holder));
    }

    void nestedFailureIsShownWhereItEndsAndTheWriterGoesOn()
    {
        RecordingSink sink;
        QStringList steps;
        guarded([&] {
            steps << "before";
            // The inner guarded handles the exception itself, so the outer callable sees only a
            // false result and continues with "after".
            guarded([&] { throw EConvertError("inner"); });
            steps << "after";
        });
        QCOMPARE(steps, (QStringList{"before", "after"}));
        QCOMPARE(sink.texts(), QStringList{"inner."});
    }
};

// No GUI application is needed, as the messages end up in the sink.
QTEST_GUILESS_MAIN(TestFailureDisplay)
#include "test_failuredisplay.moc"
