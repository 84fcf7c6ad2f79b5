/*
 * Turns a drag of a local file over a window into one call of a receiver. The event filter sends
 * enter, move and drop events through take(), which finds the file with localFile() and settles
 * the action, so the drag and the final drop are judged alike. Only a drop goes on to queue the
 * receiver.
 */
#include "app/filedrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

FileDrop::FileDrop(QWidget& window, Receiver receiver) : QObject(&window), receiver_(std::move(receiver))
{
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

std::optional<QString> FileDrop::localFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return std::nullopt;
    return urls.constFirst().toLocalFile();
}

std::optional<QString> FileDrop::take(QDropEvent& event)
{
    const std::optional<QString> file = localFile(event.mimeData());
    if (!file)
        return std::nullopt;
    // The file is only read: a move would let the source delete it.
    if (event.possibleActions() & Qt::CopyAction)
        event.setDropAction(Qt::CopyAction);
    else if (event.possibleActions() & Qt::LinkAction)
        event.setDropAction(Qt::LinkAction);
    else
        return std::nullopt;
    // Keeps the action set above; acceptProposedAction() could put a proposed move in its place.
    event.accept();
    return file;
}

bool FileDrop::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return take(static_cast<QDropEvent&>(*event)).has_value();
    case QEvent::Drop: {
        auto& drop = static_cast<QDropEvent&>(*event);
        const std::optional<QString> file = take(drop);
        if (!file)
            return false;
        const QPoint point = drop.position().toPoint();
        // The name and point are captured by value because the event is gone when the queued call
        // runs.
        QMetaObject::invokeMethod(
            this, [this, fileName = *file, point] { receiver_(fileName, point); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}
