#include "app/Fwebscan.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

#include "check/UrlRec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"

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

    move(445, 127);
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    AlignControls();
    SpeedPanel->setFocus();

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
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (ListBox1->isVisible() && ListBox1->isEnabled()) {
            PopResult->popup(ListBox1->viewport()->mapToGlobal(at));
        }
    });
    ListBox1->OnDrawItem = [this](TListBox* list, int index, const QRect& rect, unsigned state,
                                  TCanvas& canvas) {
        ListBox1DrawItem(list, index, rect, state, canvas);
    };
    // Esc presses the window's cancel button, and only while it can be pressed.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setObjectName("CancelKey");
    connect(esc, &QShortcut::activated, this, [this]() {
        if (Stop->isVisible() && Stop->isEnabled()) {
            Stop->click();
        }
    });
}

void TFhtmlscanner::AlignControls() {
    const int w = client_->width();
    const int h = client_->height();
    SpeedPanel->setGeometry(0, 0, w, 57);
    int bottom = h;
    // Hidden aligned controls take no room, as the old forms laid them out.
    if (StatusBar->isVisibleTo(client_)) {
        StatusBar->setGeometry(0, bottom - 22, w, 22);
        bottom -= 22;
    }
    Label1->setGeometry(0, bottom - 28, w, 28);
}

bool TFhtmlscanner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StatusBar &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        AlignControls();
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
        UrlRec->StopRequested = true;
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
