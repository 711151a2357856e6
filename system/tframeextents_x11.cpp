#include "tframeextents.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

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

} // namespace

std::optional<QMargins> TFrameExtents::request(QWidget &window)
{
    // The offscreen platform answers for X11 too, with no connection.
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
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
        const auto extents = property(connection, id, extentsAtom, XCB_ATOM_CARDINAL, 4);
        if (extents && extents->format == 32 &&
            xcb_get_property_value_length(extents.get()) == 16) {
            const auto *sides =
                static_cast<const uint32_t *>(xcb_get_property_value(extents.get()));
            const qreal scale = window.devicePixelRatioF();
            const auto side = [scale](uint32_t pixels) { return qRound(pixels / scale); };
            return QMargins(side(sides[0]), side(sides[2]), side(sides[1]), side(sides[3]));
        }
        QThread::msleep(1);
    } while (!deadline.hasExpired());
    return std::nullopt;
}
