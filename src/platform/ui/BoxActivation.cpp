#include "platform/ui/BoxActivation.h"

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// What the platforms read, as a window is mapped, for one that is not to be activated.
constexpr char kShowWithoutActivating[] = "_q_showWithoutActivating";

xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// ICCCM's urgency hint, the window's own word that the user is wanted: task bars flash for it
// whatever the window manager makes of a request for attention (metacity shows one only on a
// window that something covers).
void SetUrgency(xcb_connection_t* connection, xcb_window_t window, bool urgent) {
    constexpr std::uint32_t kFields = 9;  // flags, input, initial state, icon ..., group
    constexpr std::uint32_t kUrgencyHint = 1u << 8;
    std::uint32_t hints[kFields] = {};
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kFields),
        nullptr);
    if (reply != nullptr && reply->format == 32 && reply->type == XCB_ATOM_WM_HINTS) {
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        const int count =
            std::min(xcb_get_property_value_length(reply) / 4, static_cast<int>(kFields));
        std::copy(values, values + count, hints);
    }
    std::free(reply);
    hints[0] = urgent ? (hints[0] | kUrgencyHint) : (hints[0] & ~kUrgencyHint);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, kFields, hints);
    xcb_flush(connection);
}

}  // namespace

// A box's window on X11 while the user is in another program. The toolkit asks the window
// manager to activate every modal window it maps, and the window managers grant it; a window
// that takes no input from the window manager while it comes up keeps the keys where they are,
// whatever the window manager does with the request. The toolkit also takes its own request,
// as it passes the root window, for the keyboard having come: the box would count as active,
// and the program as in use, while the keys are with the other program. That echo is not
// passed on; the box counts as active once the window system gives it the keyboard.
class TQuietX11Window : public QAbstractNativeEventFilter {
  public:
    TQuietX11Window(QWindow& window, xcb_connection_t* connection)
        : window_(&window),
          connection_(connection),
          id_(static_cast<xcb_window_t>(window.winId())),
          activeWindow_(Atom(connection, "_NET_ACTIVE_WINDOW")) {
        window.setFlag(Qt::WindowDoesNotAcceptFocus, true);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~TQuietX11Window() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        Shown();
        if (urgent_ && window_ != nullptr) {
            SetUrgency(connection_, id_, false);
        }
    }
    TQuietX11Window(const TQuietX11Window&) = delete;
    TQuietX11Window& operator=(const TQuietX11Window&) = delete;

    // On the screen: the box takes the keys again when they are given to it, and asks for
    // the user until they are.
    void Shown() {
        if (window_ == nullptr || !window_->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
            return;
        }
        window_->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        if (window_->isVisible() && !window_->isActive()) {
            SetUrgency(connection_, id_, true);
            urgent_ = true;
            QObject::connect(window_, &QWindow::activeChanged, &context_, [this] {
                if (urgent_ && window_ != nullptr && window_->isActive()) {
                    SetUrgency(connection_, id_, false);
                    urgent_ = false;
                }
            });
        }
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* sent = static_cast<const xcb_client_message_event_t*>(message);
        return sent->window == id_ && sent->type == activeWindow_ && activeWindow_ != XCB_ATOM_NONE;
    }

  private:
    QPointer<QWindow> window_;
    xcb_connection_t* connection_;
    xcb_window_t id_;
    xcb_atom_t activeWindow_;
    bool urgent_ = false;
    QObject context_;
};

bool ProgramInUse() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

TBoxActivation::TBoxActivation(QDialog& box) : box_(&box) {
    box.installEventFilter(this);
}

TBoxActivation::~TBoxActivation() {
    if (box_ != nullptr) {
        box_->removeEventFilter(this);
    }
    shownQuietly();
}

bool TBoxActivation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::Show && !ProgramInUse()) {
        showQuietly();
    } else if (watched == showing_ && event->type() == QEvent::Expose && showing_->isExposed()) {
        shownQuietly();
    }
    return false;
}

// The box's window is made and not yet mapped when its widget is told it is shown.
void TBoxActivation::showQuietly() {
    QWindow* window = box_->windowHandle();
    if (window == nullptr || showing_ != nullptr) {
        return;
    }
    showing_ = window;
    window->setProperty(kShowWithoutActivating, true);
    xcb_connection_t* connection =
        QGuiApplication::platformName() == QLatin1String("xcb") ? X11Connection() : nullptr;
    if (connection != nullptr) {
        x11_ = std::make_unique<TQuietX11Window>(*window, connection);
    }
    window->installEventFilter(this);
}

// Once the box is on the screen, the window manager has had the toolkit's request to
// activate it and has let it be.
void TBoxActivation::shownQuietly() {
    if (showing_ == nullptr) {
        return;
    }
    showing_->removeEventFilter(this);
    showing_->setProperty(kShowWithoutActivating, QVariant());
    if (x11_ != nullptr) {
        x11_->Shown();
    }
    if (showing_->isVisible() && !showing_->isActive()) {
        showing_->alert(0);
    }
    showing_ = nullptr;
}
