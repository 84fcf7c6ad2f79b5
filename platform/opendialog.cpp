#include "opendialog.h"

#include "focusreturn.h"
#include "windowplacement.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QScreen>

namespace {

class QtFileChooser final : public FileChooser {
public:
    std::optional<Choice> choose(const TOpenDialog& request) override
    {
        const FocusReturn focusReturn;
        QWidget* anchor = focusReturn.activeWindow();
        if (!anchor && !QApplication::topLevelWidgets().isEmpty())
            anchor = QApplication::topLevelWidgets().first();
        QFileDialog dialog(anchor, request.Title);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.Options.testFlag(TOpenOption::ofFileMustExist) ? QFileDialog::ExistingFile
                                                                                  : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setSizeGripEnabled(request.Options.testFlag(TOpenOption::ofEnableSizing));
        const QStringList filters = request.nameFilters();
        dialog.setNameFilters(filters);
        if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.FilterIndex - 1]);
        if (!request.FileName.isEmpty())
            dialog.selectFile(request.FileName.left(TOpenDialog::MaxFileNameChars));
        const QPointer<QWidget> monitorOf = anchor;
        WindowPlacement::atFirstShow(&dialog, [monitorOf](QSize outer) {
            const QScreen* screen = monitorOf ? monitorOf->screen() : QGuiApplication::primaryScreen();
            return screen ? TOpenDialog::origin(screen->geometry(), outer) : QPoint();
        });

        const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (!confirmed)
            return std::nullopt;
        const qsizetype used = filters.indexOf(dialog.selectedNameFilter());
        return Choice{QDir::toNativeSeparators(dialog.selectedFiles().first()),
                      used >= 0 ? int(used) + 1 : request.FilterIndex};
    }
};

} // namespace

FileChooser::~FileChooser() = default;

TOpenDialog::TOpenDialog() = default;

bool TOpenDialog::execute()
{
    static QtFileChooser qtChooser;
    const std::optional<FileChooser::Choice> choice = (chooser_ ? *chooser_ : static_cast<FileChooser&>(qtChooser)).choose(*this);
    if (!choice)
        return false;
    FileName = choice->fileName;
    FilterIndex = choice->filterIndex;
    return true;
}

QStringList TOpenDialog::nameFilters() const
{
    const QStringList parts = Filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters.append(parts[i] + QStringLiteral(" (") + patterns + u')');
    }
    return filters;
}

QPoint TOpenDialog::origin(const QRect& monitor, QSize dialog)
{
    return {monitor.left() + (monitor.width() - dialog.width()) / 2,
            monitor.top() + (monitor.height() - dialog.height()) / 3};
}
