#include "platform/ui/KeyReport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QKeyEvent>
#include <QPointer>
#include <deque>
#include <memory>

namespace {

// Whether any assistive technology listens to the registry's news: keys are held only
// then, as the toolkit's bridge holds them only then. Kept up to date by the registry's
// signals.
class ListenerWatch : public QObject {
    Q_OBJECT
  public:
    explicit ListenerWatch(const QDBusConnection& bus) : bus_(bus) {
        for (const char* signal : {"EventListenerRegistered", "EventListenerDeregistered"}) {
            bus_.connect(QStringLiteral("org.a11y.atspi.Registry"),
                         QStringLiteral("/org/a11y/atspi/registry"),
                         QStringLiteral("org.a11y.atspi.Registry"), QLatin1String(signal), this,
                         SLOT(changed(QString, QString)));
        }
        changed(QString(), QString());
    }
    bool Any() const { return any_; }

  private slots:
    void changed(const QString&, const QString&) {
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(Question(), 1000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher]() {
            Read(watcher->reply());
            watcher->deleteLater();
        });
    }

  private:
    static QDBusMessage Question() {
        return QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("GetRegisteredEvents"));
    }
    void Read(const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return;
        }
        const auto events = reply.arguments().front().value<QDBusArgument>();
        events.beginArray();
        any_ = !events.atEnd();
        events.endArray();
    }

    QDBusConnection bus_;
    bool any_ = false;
};

// The desktop's accessibility registry, which passes each key on to the screen reader's
// key listeners and their answer back.
class RegistryKeyListeners : public TKeyListeners {
  public:
    ~RegistryKeyListeners() override {
        watch_.reset();
        if (bus_ != nullptr) {
            const QString name = bus_->name();
            bus_.reset();
            QDBusConnection::disconnectFromBus(name);
        }
    }

    // Nothing waits for the bus to be found: the keys that come meanwhile go on as the
    // toolkit's bridge lets them.
    bool Listening() override {
        if (!tried_) {
            tried_ = true;
            Find();
        }
        return watch_ != nullptr && bus_->isConnected() && watch_->Any();
    }

    void Ask(const QKeyEvent& key, std::function<void(bool taken)> answer) override {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
            QStringLiteral("org.a11y.atspi.DeviceEventController"),
            QStringLiteral("NotifyListenersSync"));
        call << QVariant::fromValue(DeviceEvent(key));
        auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, kKeyAnswerWaitMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [watcher, answer = std::move(answer)]() {
                             const QDBusPendingReply<bool> reply = *watcher;
                             answer(!reply.isError() && reply.value());
                             watcher->deleteLater();
                         });
    }

  private:
    // The accessibility bus, found where the toolkit's bridge finds it: named in the
    // environment, or given by the session bus's accessibility service.
    void Find() {
        const QString named = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
        if (!named.isEmpty()) {
            Connect(named);
            return;
        }
        const QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        auto* watcher =
            new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask), &context_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_, [this, watcher]() {
            const QDBusPendingReply<QString> address = *watcher;
            if (!address.isError() && !address.value().isEmpty()) {
                Connect(address.value());
            }
            watcher->deleteLater();
        });
    }

    void Connect(const QString& address) {
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, QStringLiteral("tarvolin-keys")));
        if (bus_->isConnected()) {
            watch_ = std::make_unique<ListenerWatch>(*bus_);
        }
    }

    // The key as the registry takes it: its type, key symbol, key code, modifiers, time,
    // name or text, and whether that is text.
    static QDBusArgument DeviceEvent(const QKeyEvent& key) {
        const bool press = key.type() == QEvent::KeyPress;
        const Qt::KeyboardModifiers mods = key.modifiers();
        const int k = key.key();
        int modifiers = 0;
        // The desktop's modifier bits: shift 0, its lock 1, control 2, alt 3, meta 4.
        if ((mods & Qt::ShiftModifier) && k != Qt::Key_Shift) {
            modifiers |= 1 << 0;
        }
        if (key.nativeModifiers() & 0x2) {  // the X server's lock bit
            modifiers |= 1 << 1;
        }
        if ((mods & Qt::ControlModifier) && k != Qt::Key_Control) {
            modifiers |= 1 << 2;
        }
        if ((mods & Qt::AltModifier) && k != Qt::Key_Alt) {
            modifiers |= 1 << 3;
        }
        if ((mods & Qt::MetaModifier) && k != Qt::Key_Meta) {
            modifiers |= 1 << 4;
        }
        const QString name = KeyName(key);
        QDBusArgument event;
        event.beginStructure();
        event << static_cast<uint>(press ? 0 : 1) << static_cast<int>(key.nativeVirtualKey())
              << static_cast<int>(key.nativeScanCode()) << modifiers
              << static_cast<int>(QDateTime::currentMSecsSinceEpoch()) << name << !name.isEmpty();
        event.endStructure();
        return event;
    }

    // The name a reader knows a key by, or its text.
    static QString KeyName(const QKeyEvent& key) {
        const bool pad = key.modifiers() & Qt::KeypadModifier;
        switch (key.key()) {
            case Qt::Key_Tab:
                return QStringLiteral("Tab");
            case Qt::Key_Backtab:
                return QStringLiteral("Backtab");
            case Qt::Key_Control:
                return QStringLiteral("Control_L");
            case Qt::Key_Left:
                return pad ? QStringLiteral("KP_Left") : QStringLiteral("Left");
            case Qt::Key_Right:
                return pad ? QStringLiteral("KP_Right") : QStringLiteral("Right");
            case Qt::Key_Up:
                return pad ? QStringLiteral("KP_Up") : QStringLiteral("Up");
            case Qt::Key_Down:
                return pad ? QStringLiteral("KP_Down") : QStringLiteral("Down");
            case Qt::Key_Enter:
            case Qt::Key_Return:
                return QStringLiteral("Return");
            case Qt::Key_Backspace:
                return QStringLiteral("BackSpace");
            case Qt::Key_Delete:
                return QStringLiteral("Delete");
            case Qt::Key_PageUp:
                return pad ? QStringLiteral("KP_Page_Up") : QStringLiteral("Page_Up");
            case Qt::Key_PageDown:
                return pad ? QStringLiteral("KP_Page_Down") : QStringLiteral("Page_Down");
            case Qt::Key_Home:
                return pad ? QStringLiteral("KP_Home") : QStringLiteral("Home");
            case Qt::Key_End:
                return pad ? QStringLiteral("KP_End") : QStringLiteral("End");
            case Qt::Key_Clear:
                return pad ? QStringLiteral("KP_Begin") : key.text();
            case Qt::Key_Escape:
                return QStringLiteral("Escape");
            case Qt::Key_Space:
                return QStringLiteral("space");
            case Qt::Key_CapsLock:
                return QStringLiteral("Caps_Lock");
            case Qt::Key_NumLock:
                return QStringLiteral("Num_Lock");
            case Qt::Key_Insert:
                return QStringLiteral("Insert");
            default:
                return key.text();
        }
    }

    bool tried_ = false;
    std::unique_ptr<QDBusConnection> bus_;
    std::unique_ptr<ListenerWatch> watch_;
    // The calls under way are its children: they go first, and tell no one gone.
    QObject context_;
};

constexpr const char* kHoldName = "tarvolinKeyHold";

// The keys held, in the order they came, each with what becomes of it. A child of the
// application object, which owns it and is where it is found: what it holds and its
// connection end with the application.
class KeyHold : public QObject {
  public:
    explicit KeyHold(QCoreApplication* app) : QObject(app) {
        setObjectName(QLatin1String(kHoldName));
    }

    static KeyHold* Instance() {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            return nullptr;
        }
        auto* hold = app->findChild<KeyHold*>(QLatin1String(kHoldName), Qt::FindDirectChildrenOnly);
        return hold != nullptr ? hold : new KeyHold(app);
    }

    // The listeners a test put in place, for every application object.
    static TKeyListeners*& Listeners() {
        static TKeyListeners* listeners = nullptr;
        return listeners;
    }

    bool Hold(QObject* receiver, QKeyEvent* key) {
        TKeyListeners* asked = Listeners() != nullptr ? Listeners() : &registry_;
        if (!asked->Listening()) {
            return false;
        }
        const quint64 id = ++last_;
        held_.push_back({id, receiver, Copy(*key), Fate::Waiting});
        asked->Ask(*key, [self = QPointer<KeyHold>(this), id](bool taken) {
            if (self != nullptr) {
                self->Decide(id, taken);
            }
        });
        return true;
    }

  private:
    enum class Fate { Waiting, Deliver, Drop };
    struct Held {
        quint64 id;
        QPointer<QObject> target;
        std::unique_ptr<QKeyEvent> key;
        Fate fate;
    };

    static std::unique_ptr<QKeyEvent> Copy(const QKeyEvent& k) {
        return std::make_unique<QKeyEvent>(k.type(), k.key(), k.modifiers(), k.nativeScanCode(),
                                           k.nativeVirtualKey(), k.nativeModifiers(), k.text(),
                                           k.isAutoRepeat(), k.count());
    }

    void Decide(quint64 id, bool taken) {
        for (Held& h : held_) {
            if (h.id == id) {
                h.fate = taken ? Fate::Drop : Fate::Deliver;
            }
        }
        // A key goes on only once every key before it has: the program sees them in order.
        while (!held_.empty() && held_.front().fate != Fate::Waiting) {
            Held h = std::move(held_.front());
            held_.pop_front();
            // Posted, it comes as the program's own event, which is not held again.
            if (h.fate == Fate::Deliver && h.target != nullptr) {
                QCoreApplication::postEvent(h.target, h.key.release());
            }
        }
    }

    RegistryKeyListeners registry_;
    std::deque<Held> held_;
    quint64 last_ = 0;
};

}  // namespace

bool HoldKeyForScreenReader(QObject* receiver, QEvent* event) {
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
        !event->spontaneous() || !QAccessible::isActive()) {
        return false;
    }
    KeyHold* hold = KeyHold::Instance();
    return hold != nullptr && hold->Hold(receiver, static_cast<QKeyEvent*>(event));
}

void SetKeyListeners(TKeyListeners* listeners) {
    KeyHold::Listeners() = listeners;
}

#include "KeyReport.moc"
