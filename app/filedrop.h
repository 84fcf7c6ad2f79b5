#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QDropEvent;
class QMimeData;
class QWidget;

// Takes files dropped on a window: a drag whose first address is a local file is accepted over
// the window and over every control of it that takes no drops itself (Qt hands such a drag to the
// window), and is offered as a copy (or a link), never as a move. The file is reported with the
// drop's point in the window's coordinates after the drop has ended (a queued call), so that a
// failure box shown for it does not hold up the program the file came from. Other drags are
// refused.
class FileDrop final : public QObject {
    Q_OBJECT

public:
    using Receiver = std::function<void(const QString& fileName, QPoint windowPoint)>;

    // Watches window, which accepts drops from then on and owns the watch.
    FileDrop(QWidget& window, Receiver receiver);

    // The local file a drag carries: its first address when that is a local file.
    static std::optional<QString> localFile(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Accepts event as a copy or a link when it carries a local file; answers the file.
    static std::optional<QString> take(QDropEvent& event);

    Receiver receiver_;
};
