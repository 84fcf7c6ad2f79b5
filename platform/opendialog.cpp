/*
 * Runs a file-open request through a chooser and writes the answer back. execute() passes the
 * dialog object itself to the chooser, which reads the filters, starting text, folder and
 * placement from it, and only a returned choice changes FileName or FilterIndex. Filter entries
 * count from 1 outside and from 0 in the lists, and the name of the chosen entry is what links the
 * two.
 */
#include "platform/opendialog.h"

#include "platform/focusreturn.h"
#include "platform/windowplacement.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

namespace {

class QtFileChooser final : public FileChooser {
public:
    std::optional<Choice> choose(const TOpenDialog& request) override
    {
        const FocusReturn focusReturn;
        QWidget* anchor = focusReturn.activeWindow();
        // With no active window, the first top-level widget serves as parent and decides the
        // screen.
        if (!anchor && !QApplication::topLevelWidgets().isEmpty())
            anchor = QApplication::topLevelWidgets().first();
        QFileDialog dialog(anchor, request.Title);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.Options.testFlag(TOpenOption::ofFileMustExist) ? QFileDialog::ExistingFile
                                                                                  : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        // The name box is looked up below as a child widget, which exists only in Qt's own dialog.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setSizeGripEnabled(request.Options.testFlag(TOpenOption::ofEnableSizing));
        const QStringList filters = request.nameFilters();
        dialog.setNameFilters(filters);
        // An index out of range selects nothing and leaves Qt's default entry: with two filters, 1
        // and 2 are valid and map to positions 0 and 1.
        if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.FilterIndex - 1]);
        if (!request.initialFolder().isEmpty())
            dialog.setDirectory(request.initialFolder());
        showInFileNameBox(dialog, request.fileNameBox());
        // The callback runs later, when the dialog shows, and the anchor could be gone by then;
        // the guarded pointer turns null and the primary screen is used.
        const QPointer<QWidget> monitorOf = anchor;
        WindowPlacement::atFirstShow(&dialog, [monitorOf](QSize outer) {
            const QScreen* screen = monitorOf ? monitorOf->screen() : QGuiApplication::primaryScreen();
            return screen ? TOpenDialog::origin(screen->geometry(), outer) : QPoint();
        });

        const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (!confirmed)
            return std::nullopt;
        // With the patterns hidden, Qt names the entry in use by its description alone.
        return Choice{QDir::toNativeSeparators(dialog.selectedFiles().first()), dialog.selectedNameFilter()};
    }

private:
    // selectFile() would put only the file's name into the box and the folder into the list;
    // the box is to start with the whole text, path and all. Qt names its box "fileNameEdit".
    static void showInFileNameBox(QFileDialog& dialog, const QString& text)
    {
        if (text.isEmpty())
            return;
        if (auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            box->setText(text);
        else
            dialog.selectFile(text);
    }
};

// Filter as (description, patterns) pairs.
QList<std::pair<QString, QString>> filterEntries(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QList<std::pair<QString, QString>> entries;
    // Parts are taken in twos, so a last description without patterns is dropped: "Text|*.txt|All"
    // gives one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append({parts[i], parts[i + 1]});
    return entries;
}

} // namespace

FileChooser::~FileChooser() = default;

TOpenDialog::TOpenDialog() = default;

bool TOpenDialog::execute()
{
    static QtFileChooser qtChooser;
    // A chooser set by the caller wins; otherwise the one static Qt chooser serves every dialog.
    const std::optional<FileChooser::Choice> choice = (chooser_ ? *chooser_ : static_cast<FileChooser&>(qtChooser)).choose(*this);
    if (!choice)
        return false;
    FileName = choice->fileName;
    // Zero means the name matched no entry, and the previous FilterIndex stays.
    if (const int used = filterIndexNamed(choice->filterName); used > 0)
        FilterIndex = used;
    return true;
}

QStringList TOpenDialog::nameFilters() const
{
    QStringList filters;
    for (const auto& [description, patterns] : filterEntries(Filter))
        filters.append(description + QStringLiteral(" (") + QString(patterns).replace(u';', u' ') + u')');
    return filters;
}

int TOpenDialog::filterIndexNamed(const QString& name) const
{
    const QList<std::pair<QString, QString>> entries = filterEntries(Filter);
    const QStringList withPatterns = nameFilters();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Both lists come from the same parsed Filter in the same order, so position i means the
        // same entry in each. If names repeat, the first match wins.
        if (name == entries[i].first || name == withPatterns[i])
            return int(i) + 1;
    }
    return 0;
}

QString TOpenDialog::fileNameBox() const
{
    return FileName.left(MaxFileNameChars);
}

QString TOpenDialog::initialFolder() const
{
    const QString box = QDir::fromNativeSeparators(fileNameBox());
    // A bare name such as "a.txt" gives an empty result, because QFileInfo would answer "." for
    // it; "/tmp/a.txt" gives "/tmp".
    return box.contains(u'/') ? QDir::toNativeSeparators(QFileInfo(box).path()) : QString();
}

QPoint TOpenDialog::origin(const QRect& monitor, QSize dialog)
{
    // Adding the monitor's corner keeps the dialog on that screen. A 600 by 480 dialog on a 1920
    // by 1080 monitor at 0,0 stands at 660,200.
    return {monitor.left() + (monitor.width() - dialog.width()) / 2,
            monitor.top() + (monitor.height() - dialog.height()) / 3};
}
