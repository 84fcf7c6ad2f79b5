#include "platform/frameextents.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(VISTREL_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

std::optional<QMargins> frameExtentsFromProperty(const std::uint32_t* values, std::size_t count)
{
    if (!values || count != 4)
        return std::nullopt;
    for (std::size_t i = 0; i < count; ++i) {
        // Compared while still unsigned: 0xFFFFFFFF is rejected here, where a cast to int first
        // would make it -1 and let it pass.
        if (values[i] > std::uint32_t(FrameExtentsWatch::MaxFramePartPx))
            return std::nullopt;
    }
    const auto part = [values](std::size_t i) { return static_cast<int>(values[i]); };
    // QMargins takes left, top, right, bottom, so the middle two swap: the values 1, 2, 30, 4
    // become left 1, top 30, right 2, bottom 4.
    return QMargins(part(0), part(2), part(1), part(3));
}

namespace {

FrameExtentsWatch::Reporter* standIn = nullptr;

bool x11Available();

} // namespace

FrameExtentsWatch::Reporter::~Reporter() = default;

void FrameExtentsWatch::setReporter(Reporter* reporter)
{
    standIn = reporter;
}

void FrameExtentsWatch::reportChanged(QWindow* window)
{
    // The constructor makes the window the parent, so searching direct children finds its watches
    // without a separate registry.
    for (FrameExtentsWatch* watch : window->findChildren<FrameExtentsWatch*>(Qt::FindDirectChildrenOnly))
        watch->extentsChanged();
}

bool FrameExtentsWatch::available()
{
    return standIn || x11Available();
}

FrameExtentsWatch::FrameExtentsWatch(QWindow* window, Known known)
    : QObject(window), known_(std::move(known))
{
    // Decided once, at construction: a watch made under a reporter installs no event filter and
    // hears of changes only through reportChanged().
    if (!standIn)
        watchX11(window);
}

FrameExtentsWatch::~FrameExtentsWatch()
{
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

std::optional<QMargins> FrameExtentsWatch::current() const
{
    if (standIn)
        return standIn->extentsOf(static_cast<const QWindow*>(parent()));
    return x11Extents();
}

void FrameExtentsWatch::extentsChanged()
{
    // Qt has not handled the window manager's event yet; the window's own geometry is up to
    // date only after.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Read when the queued call runs, so several queued events each deliver the latest
            // extents. Having this as the context object drops the call if the watch is destroyed
            // first.
            if (const std::optional<QMargins> extents = current())
                known_(*extents);
        },
        Qt::QueuedConnection);
}

#if defined(VISTREL_HAVE_XCB) && QT_CONFIG(xcb)

namespace {

xcb_connection_t* x11Connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

bool x11Available()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && x11Connection();
}

} // namespace

void FrameExtentsWatch::watchX11(QWindow* window)
{
    xcb_connection_t* connection = x11Available() ? x11Connection() : nullptr;
    if (!connection)
        return;
    static const char name[] = "_NET_FRAME_EXTENTS";
    // The 0 asks the server to create the atom if it does not exist yet, so the watch also works
    // when started before a window manager. The length leaves out the terminating zero.
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr));
    if (!atom)
        return;
    extentsAtom_ = atom->atom;
    // winId() creates the native window if there is none yet. The atom and the id are both set
    // before the filter goes in, because the filter compares events with them.
    windowId_ = static_cast<std::uint32_t>(window->winId());
    qApp->installNativeEventFilter(this);
}

std::optional<QMargins> FrameExtentsWatch::x11Extents() const
{
    // A zero atom means watchX11() did not complete, so there is nothing to ask for.
    xcb_connection_t* connection = extentsAtom_ ? x11Connection() : nullptr;
    if (!connection)
        return std::nullopt;
    // The length of 4 counts 32-bit units, not bytes. The call waits for the server's reply.
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, windowId_, extentsAtom_, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32)
        return std::nullopt;
    // The value length is in bytes: four widths give 16, and 16 / 4 = 4 values.
    return frameExtentsFromProperty(static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())),
                                    static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4);
}

bool FrameExtentsWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message || !extentsAtom_)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    bool concerned = false;
    switch (event->response_type & 0x7f) { // the top bit marks events another client sent
    case XCB_PROPERTY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        concerned = notify->window == windowId_ && notify->atom == extentsAtom_;
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        concerned = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == windowId_;
        break;
    default:
        break;
    }
    if (concerned)
        extentsChanged();
    // False lets Qt go on to handle the event, which the queued read relies on.
    return false;
}

#else

namespace {

bool x11Available()
{
    return false;
}

} // namespace

void FrameExtentsWatch::watchX11(QWindow*) {}

std::optional<QMargins> FrameExtentsWatch::x11Extents() const
{
    return std::nullopt;
}

bool FrameExtentsWatch::nativeEventFilter(const QByteArray&, void*, qintptr*)
{
    return false;
}

#endif
