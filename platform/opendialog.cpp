#include "opendialog.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QScreen>

namespace {

// Places the dialog by TOpenDialog::origin() once its contents are ready.
class PlaceOnShow final : public QObject {
public:
    PlaceOnShow(QWidget* dialog, QWidget* anchor) : QObject(dialog), anchor_(anchor) { dialog->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* dialog = static_cast<QWidget*>(watched);
            const QScreen* screen = anchor_ ? anchor_->screen() : QGuiApplication::primaryScreen();
            if (screen)
                dialog->move(TOpenDialog::origin(screen->geometry(), dialog->frameGeometry().size()));
            dialog->removeEventFilter(this);
        }
        return false;
    }

private:
    QPointer<QWidget> anchor_;
};

class QtFileChooser final : public FileChooser {
public:
    std::optional<Choice> choose(const TOpenDialog& request) override
    {
        QWidget* anchor = QApplication::activeWindow();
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
        new PlaceOnShow(&dialog, anchor);

        QPointer<QWidget> focus = QApplication::focusWidget();
        const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (anchor)
            anchor->activateWindow();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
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
