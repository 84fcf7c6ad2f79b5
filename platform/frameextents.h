#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class QWindow;

// The frame an X11 window manager reports in a window's _NET_FRAME_EXTENTS property: four
// 32-bit values, the widths of the left, right, top and bottom frame parts in pixels. Any other
// count, or a part wider than MaxFramePartPx, is no frame.
std::optional<QMargins> frameExtentsFromProperty(const std::uint32_t* values, std::size_t count);

// Watches a top-level window for the frame its window manager puts around it. On X11 it calls
// known(extents), after the event has been handled, each time the window manager sets
// _NET_FRAME_EXTENTS on the window or configures the window while that property is set. On other
// platforms (available() is false) it never calls, unless a Reporter stands in for the window
// manager. The watch is a child of the window.
class FrameExtentsWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // Far wider than any window manager's border or caption bar.
    static constexpr int MaxFramePartPx = 4096;

    using Known = std::function<void(QMargins extents)>;

    // Reports frames in the window manager's place, as a seam for tests on platforms without
    // one: while a reporter is set, available() is true and every watch takes its window's
    // extents from it instead of from X11.
    class Reporter {
    public:
        virtual ~Reporter();
        // The extents reported now for window; none before it is framed.
        virtual std::optional<QMargins> extentsOf(const QWindow* window) const = 0;
    };
    // nullptr restores the window manager's reports. The reporter is not owned; it is set before
    // the watches it serves are made and outlives them.
    static void setReporter(Reporter* reporter);
    // What the window manager's notification does: each watch of window calls known with the
    // extents it reads then, after the events already pending are handled.
    static void reportChanged(QWindow* window);

    FrameExtentsWatch(QWindow* window, Known known);
    ~FrameExtentsWatch() override;

    static bool available();

    // The extents the window manager reports now; none before it has framed the window.
    std::optional<QMargins> current() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void watchX11(QWindow* window);
    std::optional<QMargins> x11Extents() const;
    void extentsChanged();

    Known known_;
    std::uint32_t windowId_ = 0;
    std::uint32_t extentsAtom_ = 0;
};
