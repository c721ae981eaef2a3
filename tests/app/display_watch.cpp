/*
 * Polls an X server over a private xcb connection for which windows are viewable and what they are
 * called. Events only hint that something changed: TakeEvents drains them, and Titles then asks
 * the server afresh, so no window list is kept that could go stale. WaitForWindow joins the two,
 * rescanning after an event or after a second without one. A null connection_ marks a display that
 * could not be opened; TakeEvents and Titles then return false and an empty list.
 */
#include "display_watch.h"

#include <QElapsedTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb hands out replies allocated with malloc, so they must go back through free, not delete. A
// null reply is fine here, since unique_ptr skips its deleter for null.
template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

}  // namespace

DisplayWatch::DisplayWatch(const QString& display) {
    // xcb_connect takes an empty name to mean the DISPLAY variable.
    if (display.isEmpty()) return;  // never the desktop's own display
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        // xcb_connect returns an object even when it fails, and that object still has to be
        // released.
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The screen number is the suffix of the display name: ":5.1" gives 1, so the loop steps once
    // to the second screen.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    root_ = screens.data->root;
    auto atom = [this](const char* name) -> unsigned {
        const auto reply = Owned(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr));
        return reply ? reply->atom : 0;
    };
    netWmName_ = atom("_NET_WM_NAME");
    utf8String_ = atom("UTF8_STRING");
    // Windows that come and go; each new one is also watched for its title.
    Listen(root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
    xcb_flush(connection_);
}

DisplayWatch::~DisplayWatch() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

void DisplayWatch::Listen(unsigned window, unsigned mask) {
    const uint32_t values[] = {mask};
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, values);
}

bool DisplayWatch::TakeEvents() {
    if (connection_ == nullptr) return false;
    // True at the first call, so that windows mapped before the watch began get scanned although
    // no event tells of them.
    bool any = std::exchange(first_, false);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        any = true;
        // The top bit marks events sent by another client; masking it leaves the type.
        if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
            Listen(reinterpret_cast<xcb_create_notify_event_t*>(event)->window,
                   XCB_EVENT_MASK_PROPERTY_CHANGE);
        }
        std::free(event);
    }
    // Listen only queues its request; without the flush the server might not learn of it while the
    // caller waits.
    xcb_flush(connection_);
    return any;
}

QString DisplayWatch::Title(unsigned window) {
    for (const auto& [property, type] : {std::pair<unsigned, unsigned>{netWmName_, utf8String_},
                                         {XCB_ATOM_WM_NAME, XCB_ATOM_STRING}}) {
        const auto reply = Owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1024),
            nullptr));
        // A property of another type comes back with an empty value, so the older name is tried
        // next.
        if (!reply || xcb_get_property_value_length(reply.get()) == 0) continue;
        const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
        return property == netWmName_ ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    }
    return {};
}

QStringList DisplayWatch::Titles() {
    QStringList titles;
    if (connection_ == nullptr) return titles;
    const auto tree =
        Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return titles;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const auto attributes = Owned(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
        // A window can vanish after the tree was read; its reply is then null and it is skipped.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const QString title = Title(children[i]);
        if (!title.isEmpty()) titles << title;
    }
    return titles;
}

::testing::AssertionResult WaitForWindow(QProcess& program, DisplayWatch& display,
                                         const QString& title, int backstopMs) {
    if (!display.Connected()) return ::testing::AssertionFailure() << "no X display to watch";
    QElapsedTimer sinceScan;
    auto shown = [&] {
        // The windows are looked at again when the display told of a change, and once a
        // second in case a change came in a way that was not watched.
        if (!display.TakeEvents() && sinceScan.isValid() && sinceScan.elapsed() < 1000)
            return false;
        sinceScan.start();
        return display.Shows(title);
    };
    ::testing::AssertionResult result = WaitWhileRunning(
        program, shown, QStringLiteral("the window \"%1\"").arg(title), backstopMs);
    if (!result) {
        result << "\n--- the windows on the display: \""
               << display.Titles().join("\", \"").toStdString() << "\"";
    }
    return result;
}
