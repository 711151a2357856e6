#include "tframeextents.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// An xcb reply, freed with free() as xcb asks.
template <class Reply> using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply> XcbReply<Reply> owned(Reply *reply) { return {reply, &std::free}; }

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

XcbReply<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window,
                                            xcb_atom_t name, xcb_atom_t type, uint32_t length)
{
    return owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, length), nullptr));
}

// Whether the running window manager says it answers this request.
bool supports(xcb_connection_t *connection, xcb_window_t root, xcb_atom_t request)
{
    const auto supported =
        property(connection, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
    if (!supported || supported->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    return std::find(atoms, atoms + count, request) != atoms + count;
}

xcb_connection_t *connectionOf()
{
    // The offscreen platform answers for X11 too, with no connection.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The frame the manager says it draws around the window, if it says so yet.
std::optional<QMargins> frameOf(xcb_connection_t *connection, QWidget &window,
                                xcb_atom_t extentsAtom)
{
    const auto id = static_cast<xcb_window_t>(window.winId());
    const auto extents = property(connection, id, extentsAtom, XCB_ATOM_CARDINAL, 4);
    if (!extents || extents->format != 32 || xcb_get_property_value_length(extents.get()) != 16)
        return std::nullopt;
    const auto *sides = static_cast<const uint32_t *>(xcb_get_property_value(extents.get()));
    const qreal scale = window.devicePixelRatioF();
    const auto side = [scale](uint32_t pixels) { return qRound(pixels / scale); };
    return QMargins(side(sides[0]), side(sides[2]), side(sides[1]), side(sides[3]));
}

// Until a moment after the window first shows, looks out for the manager setting its
// frame on it. Qt hands each X event to the application's native event filters first.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    FrameWatch(QWidget &window, xcb_connection_t *connection, const QMargins &placedWith,
               std::function<void(const QMargins &)> drawn)
        : QObject(&window)
        , m_window(window)
        , m_connection(connection)
        , m_id(static_cast<xcb_window_t>(window.winId()))
        , m_extentsAtom(atom(connection, "_NET_FRAME_EXTENTS"))
        , m_placedWith(placedWith)
        , m_drawn(std::move(drawn))
    {
        window.installEventFilter(this);
        qApp->installNativeEventFilter(this);
    }
    ~FrameWatch() override { qApp->removeNativeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // GNOME 48 sets the frame some 100 ms after the window maps, later under load.
        if (watched == &m_window && event->type() == QEvent::Show)
            QTimer::singleShot(lookoutMs, this, &QObject::deleteLater);
        return false;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (!m_drawn || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (change->window != m_id || change->atom != m_extentsAtom ||
            change->state != XCB_PROPERTY_NEW_VALUE)
            return false;
        const std::optional<QMargins> frame = frameOf(m_connection, m_window, m_extentsAtom);
        if (frame && *frame != m_placedWith) {
            const auto drawn = std::exchange(m_drawn, nullptr);
            deleteLater();
            drawn(*frame);
        }
        return false;
    }

private:
    static constexpr int lookoutMs = 2000;

    QWidget &m_window;
    xcb_connection_t *const m_connection;
    const xcb_window_t m_id;
    const xcb_atom_t m_extentsAtom;
    const QMargins m_placedWith;
    std::function<void(const QMargins &)> m_drawn;
};

} // namespace

std::optional<QMargins> TFrameExtents::request(QWidget &window)
{
    xcb_connection_t *connection = connectionOf();
    if (!connection)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId()); // creates the window, unmapped
    const auto tree =
        owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_atom_t requestAtom = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!supports(connection, tree->root, requestAtom))
        return std::nullopt; // no window manager, or one that would not answer

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = requestAtom;
    xcb_send_event(connection, 0, tree->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);

    // The manager answers by setting a property on the window. Qt's own thread reads
    // the connection's events, so ask for the property until it is there.
    const xcb_atom_t extentsAtom = atom(connection, "_NET_FRAME_EXTENTS");
    const QDeadlineTimer deadline(250);
    do {
        if (const std::optional<QMargins> frame = frameOf(connection, window, extentsAtom))
            return frame;
        QThread::msleep(1);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

void TFrameExtents::watch(QWidget &window, const QMargins &placedWith,
                          std::function<void(const QMargins &)> drawn)
{
    if (xcb_connection_t *connection = connectionOf())
        new FrameWatch(window, connection, placedWith, std::move(drawn));
}
