#include "platform/ui/Accessibility.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFocusFrame>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "platform/ui/ListBox.h"
#include "platform/ui/ListBoxAccessible.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressButton.h"
#include "platform/ui/TextAccessible.h"
#include "platform/ui/WrappedAccessible.h"

namespace {

constexpr const char* kRole = "tarvolinAccessibleRole";
constexpr const char* kHidden = "tarvolinAccessibleHidden";
constexpr const char* kBusy = "tarvolinAccessibleBusy";
constexpr const char* kBatchName = "tarvolinTextChangeBatch";
constexpr const char* kStatusName = "tarvolinStatus";
constexpr const char* kAnnouncementName = "tarvolinAnnouncement";
constexpr const char* kMenuOwner = "tarvolinMenuOwner";

// What a status bar says besides its caption; a child of the bar, found by its name.
class StatusSource : public QObject {
  public:
    StatusSource(QWidget* bar, std::function<QString()> status)
        : QObject(bar), status_(std::move(status)) {
        setObjectName(QLatin1String(kStatusName));
    }
    QString Status() const { return status_ ? status_() : QString(); }

  private:
    std::function<QString()> status_;
};

const StatusSource* StatusOf(const QWidget* bar) {
    return static_cast<const StatusSource*>(
        bar->findChild<QObject*>(QLatin1String(kStatusName), Qt::FindDirectChildrenOnly));
}

// Whether a panel's caption is its description rather than its name: a panel named by the
// program keeps it so.
bool DescribesItsCaption(const QWidget* w) {
    return !w->accessibleName().isEmpty();
}

bool Hidden(const QObject* o) {
    return o->property(kHidden).toBool();
}

// The children that the toolkit itself would list for a widget.
bool Listed(const QObject* o) {
    const auto* w = qobject_cast<const QWidget*>(o);
    return w != nullptr && !w->isWindow() && qobject_cast<const QFocusFrame*>(w) == nullptr &&
           qobject_cast<const QMenu*>(w) == nullptr &&
           w->objectName() != QLatin1String("qt_rubberband") &&
           w->objectName() != QLatin1String("qt_spinbox_lineedit");
}

// A plain widget as the toolkit presents it, with the program's role, a panel's caption
// as its text, and the hidden children left out.
class PlainAccessible : public QAccessibleWidget {
  public:
    explicit PlainAccessible(QWidget* w, QAccessible::Role role = QAccessible::Client)
        : QAccessibleWidget(w, role) {}

    QAccessible::Role role() const override {
        const QVariant r = widget()->property(kRole);
        return r.isValid() ? static_cast<QAccessible::Role>(r.toInt()) : QAccessibleWidget::role();
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // A status bar and its panels are there for the screen reader's status bar command
        // also while the user has hid them. (Shown again, they could not be found anyway:
        // the bridge tells a widget shown as "showing" alone, and a reader that had it as
        // not "visible" keeps that.) A hidden panel still has no place on the screen.
        const QWidget* parent = widget()->parentWidget();
        if (StatusOf(widget()) != nullptr || (parent != nullptr && StatusOf(parent) != nullptr)) {
            s.invisible = false;
            s.offscreen = false;
        }
        if (Hidden(widget())) {
            s.invisible = true;
        }
        if (widget()->property(kBusy).toBool()) {
            s.busy = true;
        }
        return s;
    }

    QString text(QAccessible::Text t) const override {
        const auto* panel = qobject_cast<const TPanel*>(widget());
        if (panel != nullptr) {
            // A status bar is named by what it says: the status while there is one, else its
            // caption (its role says what it is, a reader says that after the name).
            const StatusSource* source = StatusOf(widget());
            if (source != nullptr && t == QAccessible::Name &&
                widget()->accessibleName().isEmpty()) {
                const QString status = source->Status();
                return status.isEmpty() ? panel->Caption().trimmed() : status;
            }
            // An unnamed panel is read as its caption; a named one keeps the caption as its
            // description.
            const bool named = DescribesItsCaption(widget());
            if (t == QAccessible::Name && !named) {
                return panel->Caption().trimmed();
            }
            if (t == QAccessible::Description && named &&
                widget()->accessibleDescription().isEmpty()) {
                return panel->Caption().trimmed();
            }
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = Children();
        if (index < 0 || index >= children.size()) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(children[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

  private:
    QList<QWidget*> Children() const {
        QList<QWidget*> out;
        for (QObject* o : widget()->children()) {
            if (Listed(o) && !Hidden(o)) {
                out.append(static_cast<QWidget*>(o));
            }
        }
        return out;
    }
};

// A pop-up menu whose parent is the control it belongs to, where one is named.
class MenuAccessible : public TWrappedAccessible {
  public:
    using TWrappedAccessible::TWrappedAccessible;

    QAccessibleInterface* parent() const override {
        QObject* menu = object();
        auto* owner = menu != nullptr ? menu->property(kMenuOwner).value<QObject*>() : nullptr;
        if (owner != nullptr) {
            return QAccessible::queryAccessibleInterface(owner);
        }
        return TWrappedAccessible::parent();
    }
};

// Asked for every class of an object, most derived first, before the toolkit's own: "QWidget"
// is reached only by widgets that no more special interface claimed. A main window is
// presented as the toolkit presents it (a window with its controls as children), and can
// say that it is busy.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("TListBox")) {
        return MakeListBoxAccessible(static_cast<TListBox*>(widget));
    }
    if (className == QLatin1String("TProgressButton")) {
        return MakeProgressButtonAccessible(static_cast<TProgressButton*>(widget));
    }
    // Edit controls of every kind: the program's, and those of the toolkit's own dialogs.
    if (className == QLatin1String("QLineEdit") || className == QLatin1String("QPlainTextEdit")) {
        return MakeTextAccessible(object);
    }
    if (className == QLatin1String("QMenu")) {
        QAccessibleInterface* inner = ToolkitAccessible(object);
        return inner != nullptr ? new MenuAccessible(inner) : nullptr;
    }
    if (className == QLatin1String("QMainWindow")) {
        return new PlainAccessible(widget, QAccessible::Window);
    }
    if (className == QLatin1String("QWidget")) {
        return new PlainAccessible(widget);
    }
    return nullptr;
}

void SendTextChange(QWidget* control) {
    QAccessibleEvent event(control, DescribesItsCaption(control) ? QAccessible::DescriptionChanged
                                                                 : QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// A caption that changes many times a second (the clues of a scan: ten words for every
// line) is told at most once per control per interval, with the text it has then. Each
// event is a message on the accessibility bus that wakes the bridge's thread, and no
// reader can speak ten changes in a fraction of a millisecond; what a listener needs is
// the text the control settles on. The batch is a child of the application object, which
// owns it: it ends with it, and a new application object starts with none.
class TextChangeBatch : public QObject {
  public:
    explicit TextChangeBatch(QObject* parent) : QObject(parent) {
        setObjectName(kBatchName);
        timer_.setSingleShot(true);
        timer_.setInterval(kTextChangeIntervalMs);
        connect(&timer_, &QTimer::timeout, this, [this]() { Send(); });
        current_ = this;
    }
    ~TextChangeBatch() override {
        if (current_ == this) {
            current_ = nullptr;
        }
    }

    // Whether the control waits in a batch for its next sending, which tells what it holds
    // then. A caption of the clues changes several times for every chunk of a reply, and
    // all but the first change of an interval have nothing to add: they cost no more than
    // this look.
    static bool Waits(const QWidget* control) {
        return current_ != nullptr && current_->Holds(control);
    }

    // Asked at every caption change, several times for each chunk of a reply: the batch is
    // known without a look through the application object's children, which cost a scan of
    // big pages a third of its time with the accessibility bus on.
    static TextChangeBatch* Of(bool create) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            return nullptr;
        }
        if (current_ == nullptr && create) {
            new TextChangeBatch(app);
        }
        return current_;
    }

    void Add(QWidget* control) {
        if (!Holds(control)) {
            pending_.append(control);
        }
        if (!timer_.isActive()) {
            timer_.start();
        }
    }

    void Send() {
        timer_.stop();
        const QList<QPointer<QWidget>> pending = std::move(pending_);
        pending_.clear();
        for (const QPointer<QWidget>& control : pending) {
            if (control != nullptr) {
                SendTextChange(control);
            }
        }
    }

  private:
    bool Holds(const QWidget* control) const {
        // Compared as plain pointers: a guarded one made for each comparison costs more
        // than the rest of a caption change.
        return std::any_of(pending_.cbegin(), pending_.cend(),
                           [control](const QPointer<QWidget>& p) { return p == control; });
    }

    // The batch of the application object there is (a child of it, gone with it).
    static inline TextChangeBatch* current_ = nullptr;
    QTimer timer_;
    QList<QPointer<QWidget>> pending_;
};

}  // namespace

void UseProgramAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void SetMenuOwner(QMenu* menu, QWidget* owner) {
    UseProgramAccessibility();
    // The owner goes before the menu in every use here (a window's control, the help text
    // whose menu is made anew each time); the property goes with the menu.
    menu->setProperty(kMenuOwner, QVariant::fromValue<QObject*>(owner));
}

void SetAccessibleRole(QWidget* control, QAccessible::Role role) {
    UseProgramAccessibility();
    control->setProperty(kRole, static_cast<int>(role));
}

void HideFromAssistiveTechnology(QWidget* control) {
    UseProgramAccessibility();
    control->setProperty(kHidden, true);
}

void AnnounceTextChange(QWidget* control) {
    if (TextChangeBatch::Waits(control)) {
        return;
    }
    UseProgramAccessibility();
    if (!QAccessible::isActive()) {
        return;
    }
    if (TextChangeBatch* batch = TextChangeBatch::Of(true)) {
        batch->Add(control);
    } else {
        SendTextChange(control);
    }
}

void AnnouncePendingTextChanges() {
    if (TextChangeBatch* batch = TextChangeBatch::Of(false)) {
        batch->Send();
    }
}

void SetStatusForAssistiveTechnology(QWidget* bar, std::function<QString()> status) {
    UseProgramAccessibility();
    new StatusSource(bar, std::move(status));
}

void AnnounceToAssistiveTechnology(QWidget* window, const QString& message) {
    UseProgramAccessibility();
    // A notification that shows is read by its name. It takes no room, no keys and no
    // clicks, and it is hidden again once told, so that nothing finds it later.
    auto* note = window->findChild<QWidget*>(QLatin1String(kAnnouncementName));
    if (note == nullptr) {
        note = new QWidget(window);
        note->setObjectName(QLatin1String(kAnnouncementName));
        note->setGeometry(0, 0, 0, 0);
        note->setFocusPolicy(Qt::NoFocus);
        note->setAttribute(Qt::WA_TransparentForMouseEvents);
        SetAccessibleRole(note, QAccessible::Notification);
    }
    note->hide();
    note->setAccessibleName(message);
    if (!window->isVisible()) {
        return;
    }
    note->show();
    QTimer::singleShot(0, note, [note]() { note->hide(); });
}

void SetBusyForAssistiveTechnology(QWidget* window, bool busy) {
    UseProgramAccessibility();
    if (window->property(kBusy).toBool() == busy) {
        return;
    }
    window->setProperty(kBusy, busy);
    // What the controls settled on while the work ran is told now, not an interval later.
    if (!busy) {
        AnnouncePendingTextChanges();
    }
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.busy = true;
        QAccessibleStateChangeEvent event(window, changed);
        QAccessible::updateAccessibility(&event);
    }
}
