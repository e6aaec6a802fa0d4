#include "app/Fwebscan.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "app/Pictures.h"
#include "check/UrlRec.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FocusReturn.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PopupActivation.h"
#include "platform/ui/ScreenPlace.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/WordMoves.h"

TFhtmlscanner* Fhtmlscanner = nullptr;
TUrlrec* UrlRec = nullptr;

namespace {
// The scan state lives until the program ends; a window made again (as tests do) starts
// with a fresh one.
std::unique_ptr<TUrlrec>& UrlRecStorage() {
    static std::unique_ptr<TUrlrec> storage;
    return storage;
}
}  // namespace

namespace {
constexpr int kClientWidth = 311;
constexpr int kClientHeight = 290;
constexpr QPoint kDesignedPlace(445, 127);
constexpr QSize kDesignedOuterSize(319, 336);
}  // namespace

TFhtmlscanner::TFhtmlscanner()
    : OpenDialog(TFileDialog::Kind::Open, "OpenDialog"),
      SaveDialog(TFileDialog::Kind::Save, "SaveDialog"),
      client_(new QWidget(this)) {
    Fhtmlscanner = this;
    if (Application != nullptr && Application->MainForm == nullptr) {
        Application->MainForm = this;
    }
    setObjectName("Fhtmlscanner");
    setWindowTitle(QStringLiteral("Tarvolin"));
    // The desktop matches the window to its menu entry (tarvolin.desktop) by this name,
    // and shows the installed theme icon; the built-in one serves where none is installed.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarvolin"));
    const QIcon icon = QIcon::fromTheme(QStringLiteral("tarvolin"), pictures::BuiltInIcon());
    QGuiApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    client_->setObjectName("ClientArea");
    setCentralWidget(client_);
    client_->setFont(MakeFont(Font));

    OpenDialog.Filter = "URL files (*.url)|*.url |All Files (*.*)|*.*";
    SaveDialog.Filter = "All Files (*.*)|*.*";

    createPictures();
    createLabelAndLists();
    createStatusPanels();
    createToolBar();
    createStopAndMemo();
    createMenus();
    createResultPopup();
    setTabOrders();
    connectHandlers();
    addStandardShortcuts();
    describeForAssistiveTechnology();
    offerStartPlace();
    KeepQuietWhilePopupsOpen();
    MoveToWordStarts();

    // Smaller than designed, the controls would lie over one another.
    client_->setMinimumSize(kClientWidth, kClientHeight);
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    placeOnScreen();
    AlignControls();

    FormCreate(this);
}

TFhtmlscanner::~TFhtmlscanner() {
    if (Fhtmlscanner == this) {
        Fhtmlscanner = nullptr;
    }
    if (Application != nullptr && Application->MainForm == this) {
        Application->MainForm = nullptr;
        Application->OnHint = nullptr;
    }
}

void TFhtmlscanner::connectHandlers() {
    const auto click = [this](QAbstractButton* b, void (TFhtmlscanner::*handler)(QObject*)) {
        connect(b, &QAbstractButton::clicked, this,
                [this, b, handler]() { RunHandler([&] { (this->*handler)(b); }); });
    };
    const auto trigger = [this](QAction* a, void (TFhtmlscanner::*handler)(QObject*)) {
        connect(a, &QAction::triggered, this,
                [this, a, handler]() { RunHandler([&] { (this->*handler)(a); }); });
    };
    click(OpenBtn, &TFhtmlscanner::OpenItemClick);
    trigger(OpenItem, &TFhtmlscanner::OpenItemClick);
    click(SaveBtn, &TFhtmlscanner::SaveItemClick);
    trigger(SaveItem, &TFhtmlscanner::SaveItemClick);
    click(ExitBtn, &TFhtmlscanner::ExitItemClick);
    trigger(ExitItem, &TFhtmlscanner::ExitItemClick);
    click(findbutt, &TFhtmlscanner::findbuttClick);
    click(SpeedTrue, &TFhtmlscanner::SaveTrue1Click);
    trigger(SaveTrue1, &TFhtmlscanner::SaveTrue1Click);
    click(SpeedFalse, &TFhtmlscanner::SaveFalse1Click);
    trigger(SaveFalse1, &TFhtmlscanner::SaveFalse1Click);
    trigger(SaveSelected1, &TFhtmlscanner::SaveSelected1Click);
    trigger(DownloadFile2, &TFhtmlscanner::Downloadfile1Click);
    trigger(Downloadfile1, &TFhtmlscanner::Downloadfile1Click);
    trigger(CallBrowser1, &TFhtmlscanner::LaunchBrowser1Click);
    trigger(LaunchBrowser1, &TFhtmlscanner::LaunchBrowser1Click);
    trigger(Copy1, &TFhtmlscanner::Copy1Click);
    trigger(Copy2, &TFhtmlscanner::Copy1Click);
    trigger(HelpContents1, &TFhtmlscanner::HelpContents1Click);
    trigger(About1, &TFhtmlscanner::About1Click);
    click(Stop, &TFhtmlscanner::StopClick);
    // Qt flips a checkable item before it reports the click; the handler flips the mark
    // itself, so the flip is undone first.
    connect(ShowClues1, &QAction::triggered, this, [this]() {
        ShowClues1->setChecked(!ShowClues1->isChecked());
        ShowClues1Click(ShowClues1);
    });
    connect(SearchText, &QLineEdit::textChanged, this, [this]() { SearchTextChange(SearchText); });
    connect(ResultMenu, &QMenu::aboutToShow, this, [this]() { ResultMenuClick(ResultMenu); });
    connect(ListBox1, &TListBox::menuAsked, this, [this](const QPoint& at, bool fromKeyboard) {
        if (ListBox1->isVisible() && ListBox1->isEnabled()) {
            PopResult->popup(ListBox1->viewport()->mapToGlobal(at));
            // Opened from the keyboard, the menu starts on its first item, which a screen
            // reader then reads.
            if (fromKeyboard) {
                PopResult->setActiveAction(PopResult->actions().value(0));
            }
        }
    });
    ListBox1->OnDrawItem = [this](TListBox* list, int index, const QRect& rect, unsigned state,
                                  TCanvas& canvas) {
        ListBox1DrawItem(list, index, rect, state, canvas);
    };
    // Enter in the search text presses the find button, and only while it can be pressed.
    connect(SearchText, &QLineEdit::returnPressed, this, [this]() {
        if (findbutt->isVisible() && findbutt->isEnabled()) {
            findbutt->click();
        }
    });
    // Esc presses the window's cancel button, and only while it can be pressed.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setObjectName("CancelKey");
    connect(esc, &QShortcut::activated, this, [this]() {
        if (Stop->isVisible() && Stop->isEnabled()) {
            Stop->click();
        }
    });
}

void TFhtmlscanner::addStandardShortcuts() {
    // The desktop's usual keys, beside the menu's own Alt+X, which stays the one shown.
    OpenItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    SaveItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ExitItem->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    HelpContents1->setShortcut(QKeySequence(Qt::Key_F1));
    for (QAction* a : {OpenItem, SaveItem, HelpContents1}) {
        a->setShortcutContext(Qt::WindowShortcut);
    }
}

void TFhtmlscanner::describeForAssistiveTechnology() {
    ListBox1->SetItemDescription([this](int index) {
        const void* picture = ListBox1->Object(index);
        if (picture == Ptick->Picture()) {
            return QStringLiteral("found");
        }
        if (picture == pCross->Picture()) {
            return QStringLiteral("not found");
        }
        return QString();
    });
}

void TFhtmlscanner::placeOnScreen() {
    const QRect designed(kDesignedPlace, kDesignedOuterSize.expandedTo(size()));
    QScreen* screen = QGuiApplication::screenAt(kDesignedPlace);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    move(screen != nullptr ? PlaceOnScreen(designed, screen->availableGeometry()) : kDesignedPlace);
}

void TFhtmlscanner::followUrlListCover() {
    const bool covered = ListBox1->isVisibleTo(client_);
    FileBox->setFocusPolicy(covered ? Qt::NoFocus : fileBoxFocus_);
    FileBox->SetCovered(covered);
    // The focus never stays on the list that went out of view.
    if (covered && focusWidget() == FileBox) {
        KeepFocusInView(this, ListBox1);
    } else if (!covered && focusWidget() == ListBox1) {
        KeepFocusInView(this, FileBox);
    }
}

void TFhtmlscanner::offerStartPlace() {
    // The client area draws no focus ring: the window looks as it does without it.
    client_->setFocusPolicy(Qt::StrongFocus);
    client_->setAccessibleName(QStringLiteral("No URL list open"));
    client_->setAccessibleDescription(QStringLiteral("Open a URL list with Ctrl+O"));
    SetAccessibleRole(client_, QAccessible::Pane);
    SearchText->installEventFilter(this);
}

void TFhtmlscanner::leaveStartPlace() {
    if (client_->focusPolicy() == Qt::NoFocus) {
        return;
    }
    client_->setFocusPolicy(Qt::NoFocus);
    client_->setAccessibleName(QString());
    client_->setAccessibleDescription(QString());
    SetAccessibleRole(client_, QAccessible::Client);
}

void TFhtmlscanner::AlignControls() {
    const int w = client_->width();
    const int h = client_->height();
    SpeedPanel->setGeometry(0, 0, w, 57);
    int bottom = h;
    // A hidden aligned control takes no room, so the controls beside it fill its place.
    if (StatusBar->isVisibleTo(client_)) {
        StatusBar->setGeometry(0, bottom - 22, w, 22);
        bottom -= 22;
    }
    if (hintLine_ != nullptr) {
        hintLine_->setGeometry(StatusBar->rect());
    }
    Label1->setGeometry(0, bottom - 28, w, 28);
}

bool TFhtmlscanner::eventFilter(QObject* watched, QEvent* event) {
    const bool shownOrHidden =
        event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent;
    if (watched == StatusBar && shownOrHidden) {
        AlignControls();
    }
    if (watched == ListBox1 && shownOrHidden) {
        followUrlListCover();
    }
    if (watched == SearchText && event->type() == QEvent::ShowToParent) {
        leaveStartPlace();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFhtmlscanner::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    AlignControls();
}

void TFhtmlscanner::closeEvent(QCloseEvent* event) {
    // Closing while a scan or download waits ends that work first, so that its nested
    // wait returns and the program can end. With nothing under way the request is
    // harmless: every scan and every check clears it before it starts.
    if (UrlRec != nullptr) {
        UrlRec->RequestStop();
    }
    event->accept();
    if (Application != nullptr) {
        Application->Terminate();
    }
}

void TFhtmlscanner::FormCreate(QObject*) {
    ListBox1->SetItemHeight(16);
    if (Application != nullptr) {
        Application->OnHint = [this]() { ShowHint(Application); };
    }
    UrlRecStorage() = std::make_unique<TUrlrec>();
    UrlRec = UrlRecStorage().get();
}

void TFhtmlscanner::ExitItemClick(QObject*) {
    close();
}

void TFhtmlscanner::LaunchBrowser1Click(QObject*) {
    ShowMessage("This feature is not yet available");
}

void TFhtmlscanner::HelpContents1Click(QObject*) {
    Application->HelpFile = "TARVOLIN.HLP";
    Application->HelpContext(0);
}
