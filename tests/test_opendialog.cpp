/*
 * Drives TOpenDialog through a real QFileDialog and checks both directions: what the dialog shows
 * when it opens, and what the request holds after it closes. Since execute() blocks until the
 * dialog is closed, a timer queued beforehand does the user's part from inside the dialog's event
 * loop. It records title, filter, box and folder first, then acts, and the comparisons run after
 * execute() has returned. A separate table checks the lookup of a filter entry by its name.
 */
#include "platform/opendialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Descriptions and pattern lists alternate, separated by '|', so these four parts make two
// entries. The patterns within one list are separated by ';'.
const QString Filter = "RM2k image files (*.png, *.bmp, *.xyz)|*.png;*.bmp;*.xyz|"
                       "All supported image files (*.png, *.bmp, *.xyz, *.jp(e)g, *.emf, *.ico)|"
                       "*.png;*.bmp;*.xyz;*.jpg;*.jpeg;*.emf;*.ico";
// Must repeat the description parts of Filter in the same order. This list counts from 0 while
// FilterIndex counts from 1, so entry 2 is Descriptions[1].
const QStringList Descriptions{"RM2k image files (*.png, *.bmp, *.xyz)",
                               "All supported image files (*.png, *.bmp, *.xyz, *.jp(e)g, *.emf, *.ico)"};

// What the test does with Qt's dialog once it is open.
enum class Act { Accept, Reject, PickEntry2, TypeName };

// Finds the dialog from outside, since execute() gives the test no pointer to it. Hidden dialogs
// are skipped, and nullptr means "not open yet", which lets the caller poll.
QFileDialog* openFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// The open dialog on Qt's own file dialog (no stand-in): what it opens with and what a confirmed
// or cancelled choice leaves in FileName and FilterIndex.
class TestOpenDialog : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // FileName and the box are compared as text, so expected paths need the platform's own
    // separators.
    QString path(const QString& name) const { return QDir::toNativeSeparators(dir.filePath(name)); }

private slots:
    // Runs once before the other tests. The files may stay empty, but they must exist, because the
    // requests set ofFileMustExist.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        for (const char* name : {"a.bmp", "b.png"}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    void filterEntryByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("description alone, as Qt names a shortened entry") << Descriptions[1] << 2;
        QTest::newRow("description with its patterns") << Descriptions[0] + " (*.png *.bmp *.xyz)" << 1;
        // 0 can stand for "not found" because real entries start at 1.
        QTest::newRow("no such entry") << "All files (*)" << 0;
        QTest::newRow("empty") << QString() << 0;
    }

    void filterEntryByName()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        TOpenDialog dialog;
        dialog.Filter = Filter;
        QCOMPARE(dialog.filterIndexNamed(name), index);
    }

    void qtDialog_data()
    {
        QTest::addColumn<QString>("fileName"); // FileName before the show
        QTest::addColumn<int>("filterIndex");  // FilterIndex before the show
        QTest::addColumn<int>("act");
        QTest::addColumn<QString>("box");      // the file-name box when the dialog is open
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("fileNameAfter");
        QTest::addColumn<int>("filterIndexAfter");

        const QString a = path("a.bmp");
        const QString b = path("b.png");
        QTest::newRow("first show, cancelled") << QString() << 1 << int(Act::Reject) << QString() << false << QString() << 1;
        // Accepting without touching anything must hand back the same path and entry.
        QTest::newRow("full path and entry 2 kept") << a << 2 << int(Act::Accept) << a << true << a << 2;
        QTest::newRow("entry 1 kept") << b << 1 << int(Act::Accept) << b << true << b << 1;
        QTest::newRow("cancel keeps both") << a << 2 << int(Act::Reject) << a << false << a << 2;
        QTest::newRow("entry 2 picked in the dialog") << a << 1 << int(Act::PickEntry2) << a << true << a << 2;
        // The box column still expects a.bmp, because the box is read before the typing; only the
        // result changes to b.png.
        QTest::newRow("name typed into the box") << a << 2 << int(Act::TypeName) << a << true << b << 2;
        // The name is longer than 260 characters, so the box shows just its first 260. Cancelling
        // must still leave the full string in FileName, not the shortened one.
        const QString tooLong = a + QString(300, u'x');
        QTest::newRow("box takes 260 characters") << tooLong << 1 << int(Act::Reject) << tooLong.left(260) << false
                                                  << tooLong << 1;
    }

    void qtDialog()
    {
        QFETCH(QString, fileName);
        QFETCH(int, filterIndex);
        QFETCH(int, act);
        QFETCH(QString, box);
        QFETCH(bool, confirmed);
        QFETCH(QString, fileNameAfter);
        QFETCH(int, filterIndexAfter);

        TOpenDialog request;
        request.Title = "Choose a background Image";
        request.Filter = Filter;
        request.Options = TOpenOption::ofFileMustExist | TOpenOption::ofPathMustExist;
        request.FileName = fileName;
        request.FilterIndex = filterIndex;

        QString shownTitle;
        QString shownFilter;
        QString shownBox;
        QString shownFolder;
        // Has to be queued before execute(), which does not return until something closes the
        // dialog. Capturing locals by reference works because this function is still waiting in
        // execute() when the lambda runs.
        QTimer::singleShot(0, this, [&] {
            QFileDialog* dialog = nullptr;
            // Polls while events keep being processed, so the dialog can finish opening in the
            // meantime.
            const bool open = QTest::qWaitFor([&] { return (dialog = openFileDialog()) != nullptr; });
            if (!open)
                return;
            auto* nameBox = dialog->findChild<QLineEdit*>();
            shownTitle = dialog->windowTitle();
            shownFilter = dialog->selectedNameFilter();
            // With no box found, this text ends up in the comparison below and names the cause in
            // the failure output.
            shownBox = nameBox ? nameBox->text() : QString("no file-name box");
            shownFolder = QDir::toNativeSeparators(dialog->directory().path());
            switch (Act(act)) {
            // Returns at once, so the Return key below is not sent to a cancelled dialog.
            case Act::Reject: dialog->reject(); return;
            case Act::PickEntry2: dialog->selectNameFilter(dialog->nameFilters().at(1)); break;
            case Act::TypeName:
                // As a user types: into the focused box, over the selected text.
                dialog->activateWindow();
                if (nameBox && QTest::qWaitForWindowActive(dialog)) {
                    nameBox->setFocus();
                    nameBox->selectAll();
                    QTest::keyClicks(nameBox, "b.png");
                }
                break;
            case Act::Accept: break;
            }
            // Return is what a user presses on the open dialog; the dialog's own accept checks
            // that the file exists.
            QTest::keyClick(dialog, Qt::Key_Return);
            // If the dialog did not accept the choice it is still open; closing it lets execute()
            // return, and the test fails on its comparisons instead of hanging.
            if (dialog->isVisible())
                dialog->reject();
        });
        const bool answer = request.execute();

        QCOMPARE(shownTitle, request.Title);
        QCOMPARE(shownFilter, Descriptions[filterIndex - 1]);
        QCOMPARE(shownBox, box);
        // Without a file name the request gives no folder, so there is nothing definite to
        // compare.
        if (!fileName.isEmpty())
            QCOMPARE(shownFolder, QDir::toNativeSeparators(dir.path()));
        QCOMPARE(answer, confirmed);
        QCOMPARE(request.FileName, fileNameAfter);
        QCOMPARE(request.FilterIndex, filterIndexAfter);
    }
};

// The dialog is a widget, so the test needs a full QApplication.
QTEST_MAIN(TestOpenDialog)
#include "test_opendialog.moc"
