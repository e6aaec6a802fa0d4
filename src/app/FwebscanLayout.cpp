// The main window's controls, menus and dialogs at their designed places and states.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>

#include "app/Fwebscan.h"
#include "app/Pictures.h"
#include "net/Sockets.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/DisabledCursor.h"
#include "platform/ui/DisabledMenus.h"
#include "platform/ui/Hints.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/MenuHints.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ProgressButton.h"
#include "platform/ui/SpeedButton.h"

namespace {

template <typename W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(left, top, width, height);
}

TFont ArialFont(int height) {
    TFont f;
    f.Name = "Arial";
    f.Height = height;
    return f;
}

void BevelPanel(TPanel* p) {
    p->BevelOuter = TBevel::bvRaised;
    p->BevelInner = TBevel::bvLowered;
    SetWindowed(p);
}

}  // namespace

void TFhtmlscanner::createPictures() {
    Ptick = Named(new TImage(client_, pictures::Tick()), "Ptick");
    Place(Ptick, 264, 152, 25, 25);
    Ptick->hide();
    pCross = Named(new TImage(client_, pictures::Cross()), "pCross");
    Place(pCross, 256, 174, 41, 27);
    pCross->hide();
}

void TFhtmlscanner::createLabelAndLists() {
    Label1 =
        Named(new QLabel(QStringLiteral("\"Round up the usual suspects...\""), client_), "Label1");
    Place(Label1, 0, 240, 311, 28);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Purple on the button face, a lighter purple where the theme's button face is dark.
    KeepReadable(Label1, QColor(0x80, 0x00, 0x80), QPalette::Button);
    TFont labelFont = ArialFont(-16);
    labelFont.Italic = true;
    Label1->setFont(MakeFont(labelFont));

    createSocket();

    FileBox = Named(new TListBox(client_), "FileBox");
    Place(FileBox, 8, 64, 297, 169);
    FileBox->setFont(MakeFont(ArialFont(-12)));
    // Rows follow the font; every row has the same height.
    FileBox->SetItemHeight(QFontMetrics(FileBox->font()).height());
    FileBox->hide();
    SetWindowed(FileBox);
    FileBox->setAccessibleName(QStringLiteral("URL list"));
    fileBoxFocus_ = FileBox->focusPolicy();
}

void TFhtmlscanner::createSocket() {
    Sockets1 = Named(new TSockets(client_), "Sockets1");
    Place(Sockets1, 120, 160, 32, 32);
    // It draws nothing, so it takes no clicks either, and a screen reader has nothing to
    // say of it.
    Sockets1->setAttribute(Qt::WA_TransparentForMouseEvents);
    HideFromAssistiveTechnology(Sockets1);
    Sockets1->OnDataAvailable = [this](QObject* s, std::uint16_t socket) {
        Sockets1DataAvailable(s, socket);
    };
    Sockets1->OnSessionClosed = [this](QObject* s, std::uint16_t socket) {
        Sockets1SessionClosed(s, socket);
    };
    Sockets1->OnSessionAvailable = [this](QObject* s, std::uint16_t socket) {
        Sockets1SessionAvailable(s, socket);
    };
    Sockets1->OnSessionConnected = [this](QObject* s, std::uint16_t socket) {
        Sockets1SessionConnected(s, socket);
    };
    Sockets1->OnErrorOccurred = [this](QObject* s, std::int16_t error, const std::string& msg) {
        Sockets1ErrorOccurred(s, error, msg);
    };
}

void TFhtmlscanner::createStatusPanels() {
    StatusBar = Named(new TPanel(client_), "StatusBar");
    Place(StatusBar, 0, 268, 311, 22);
    BevelPanel(StatusBar);
    StatusBar->CaptionAlignment = Qt::AlignLeft;
    TFont statusFont;
    statusFont.Name = "MS Sans Serif";
    statusFont.Height = -11;
    StatusBar->setFont(MakeFont(statusFont));
    StatusBar->hide();
    StatusBar->installEventFilter(this);
    // Its role names it: a name "Status bar" would be read twice, with the role.
    SetAccessibleRole(StatusBar, QAccessible::StatusBar);
    // A screen reader's status bar command reads how far the work has come, and the clues
    // while they show.
    SetStatusForAssistiveTechnology(StatusBar, [this]() { return WorkProgress(); });

    Clue = Named(new TPanel(StatusBar), "Clue");
    Place(Clue, 0, 0, 97, 22);
    BevelPanel(Clue);
    Clue->SetCaption(QStringLiteral(" "));
    Clue->hide();
    SetAccessibleRole(Clue, QAccessible::StaticText);
    Clue->setAccessibleDescription(QStringLiteral("Step"));

    Clue2 = Named(new TPanel(StatusBar), "Clue2");
    Place(Clue2, 96, 0, 185, 22);
    BevelPanel(Clue2);
    SetControlHint(Clue2, QStringLiteral("Clues"), false);
    Clue2->hide();
    SetAccessibleRole(Clue2, QAccessible::StaticText);
    Clue2->setAccessibleDescription(QStringLiteral("Detail"));

    // The clue panels fill the bar's left 281 pixels, where the bar's own caption would
    // be hidden: the hint line lies over them, as wide as the bar, while it holds a hint.
    // The pointer passes through it, so that pointing at a clue still finds the clue.
    hintLine_ = Named(new TPanel(StatusBar), "HintLine");
    hintLine_->setGeometry(StatusBar->rect());
    BevelPanel(hintLine_);
    hintLine_->CaptionAlignment = Qt::AlignLeft;
    hintLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The status bar itself tells a screen reader the hint.
    HideFromAssistiveTechnology(hintLine_);
    hintLine_->hide();
    // During a scan the hint stays as it was when the scan began (the nested wait does not
    // follow the pointer), but the clues are what counts then: a clue written makes the hint
    // line give way until the next hint.
    for (TPanel* clue : {Clue, Clue2}) {
        connect(clue, &TPanel::captionWritten, StatusBar, [this]() {
            // Hidden already (it was hidden explicitly once, so hide() would do nothing
            // either): a clue is written several times for every chunk of a reply.
            if (!hintLine_->isHidden()) {
                hintLine_->hide();
            }
            // A download's progress moves with its clues.
            AnnounceTextChange(StatusBar);
        });
    }
}

void TFhtmlscanner::createToolBar() {
    SpeedPanel = Named(new TPanel(client_), "SpeedPanel");
    Place(SpeedPanel, 0, 0, 311, 57);
    SpeedPanel->BevelOuter = TBevel::bvRaised;
    SpeedPanel->BevelInner = TBevel::bvNone;
    // Panels take no focus: Tab goes from control to control on them.
    SpeedPanel->setFocusPolicy(Qt::NoFocus);
    SetWindowed(SpeedPanel);
    // Its role names it, as the status bar's does.
    SetAccessibleRole(SpeedPanel, QAccessible::ToolBar);

    const auto button = [this](const char* name, QImage glyphs, int count, QRect at,
                               const char* hint) {
        auto* b = Named(new TSpeedButton(SpeedPanel, std::move(glyphs), count), name);
        b->setGeometry(at);
        // The tool bar shows tool tips for the controls on it.
        SetControlHint(b, QString::fromLatin1(hint), true);
        // A glyph says nothing to a screen reader; the tool tip does.
        b->setAccessibleName(ShortHint(QString::fromLatin1(hint)));
        return b;
    };
    OpenBtn = button("OpenBtn", pictures::OpenGlyphs(), 2, {10, 2, 25, 25}, "Open|");
    SaveBtn = button("SaveBtn", pictures::SaveGlyphs(), 2, {10, 27, 25, 25}, "Save|");
    SaveBtn->setEnabled(false);
    ExitBtn = button("ExitBtn", pictures::ExitGlyphs(), 2, {259, 2, 46, 50}, "Exit|");
    findbutt = button("findbutt", pictures::FindGlyphs(), 4, {176, 2, 49, 50}, "find this text");
    findbutt->hide();
    findbutt->setEnabled(false);
    SpeedTrue =
        button("SpeedTrue", pictures::KeepTrueGlyphs(), 2, {229, 27, 25, 25}, "Keep ticked items");
    SpeedTrue->hide();
    SpeedTrue->setEnabled(false);
    SpeedFalse = button("SpeedFalse", pictures::KeepFalseGlyphs(), 2, {229, 2, 25, 25},
                        "Keep crossed items");
    SpeedFalse->hide();
    SpeedFalse->setEnabled(false);

    SearchText = Named(new QLineEdit(QStringLiteral("SearchText"), SpeedPanel), "SearchText");
    Place(SearchText, 40, 3, 129, 25);
    SetControlHint(SearchText, QStringLiteral("Enter the text to search for"), true);
    SearchText->setAccessibleName(QStringLiteral("Enter the text to search for"));
    SetWindowed(SearchText);
    SearchText->hide();

    ListBox1 = Named(new TListBox(client_, /*ownerDraw=*/true, /*multiSelect=*/true), "ListBox1");
    Place(ListBox1, 8, 64, 297, 169);
    ListBox1->setFont(MakeFont(ArialFont(-11)));
    // The form designs 8; FormCreate sets the height that the pictures need.
    ListBox1->SetItemHeight(8);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListBox1->hide();
    ListBox1->setEnabled(false);
    SetWindowed(ListBox1);
    ListBox1->setAccessibleName(QStringLiteral("Results"));
    // The busy look's hourglass shows over the list although the list is disabled then.
    ShowCursorWhileDisabled(ListBox1);
    // A long scan shows how far it has got.
    ListBox1->KeepNewestInView();
    ListBox1->installEventFilter(this);
}

void TFhtmlscanner::createStopAndMemo() {
    Stop = Named(new TProgressButton(QStringLiteral("Stop Scanning"), client_), "Stop");
    Place(Stop, 40, 27, 129, 25);
    Stop->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    Stop->setAutoDefault(false);
    SetWindowed(Stop);
    Stop->hide();
    // Where Am I on Stop tells how far the work has come; nothing is spoken unasked.
    Stop->SetProgress([this]() { return WorkProgress(); });

    bMemo = Named(new TMemo(client_), "bMemo");
    Place(bMemo, 248, 160, 49, 89);
    bMemo->Add("bMem");
    bMemo->Add("o");
    SetWindowed(bMemo);
    bMemo->hide();
}

void TFhtmlscanner::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");
    // Alt+R while the Result menu is disabled leaves the keys where they are.
    KeepDisabledMenusShut(bar);
    const auto item = [](QMenu* menu, const char* name, const char* caption, const char* hint) {
        QAction* a = Named(menu->addAction(QString::fromLatin1(caption)), name);
        if (hint != nullptr) {
            SetActionHint(a, QString::fromLatin1(hint));
        }
        return a;
    };
    const auto menu = [bar](const char* name, const char* caption) {
        QMenu* m = Named(bar->addMenu(QString::fromLatin1(caption)), name);
        m->menuAction()->setObjectName(name);
        WatchMenuHints(m, false);
        return m;
    };

    FileMenu = menu("FileMenu", "&File");
    OpenItem = item(FileMenu, "OpenItem", "&Open...", "Open a file");
    SaveItem = item(FileMenu, "SaveItem", "&Save...", "Save current file");
    Named(FileMenu->addSeparator(), "N1");
    ExitItem = item(FileMenu, "ExitItem", "E&xit", "Exit application");
    ExitItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    ExitItem->setShortcutContext(Qt::WindowShortcut);

    ResultMenu = menu("ResultMenu", "&Result");
    ResultMenu->menuAction()->setEnabled(false);
    SaveTrue1 = item(ResultMenu, "SaveTrue1", "Keep &True", nullptr);
    SaveFalse1 = item(ResultMenu, "SaveFalse1", "Keep &False", nullptr);
    SaveSelected1 = item(ResultMenu, "SaveSelected1", "Keep &Selected", nullptr);
    Named(ResultMenu->addSeparator(), "N2");
    DownloadFile2 = item(ResultMenu, "DownloadFile2", "&Download File", nullptr);
    CallBrowser1 = item(ResultMenu, "CallBrowser1", "Call &Browser", nullptr);
    Copy1 = item(ResultMenu, "Copy1", "&Copy", nullptr);

    Options1 = menu("Options1", "&Options");
    SetBrowser1 = item(Options1, "SetBrowser1", "Set &Browser", nullptr);
    ShowClues1 = item(Options1, "ShowClues1", "Show &Clues", nullptr);
    ShowClues1->setCheckable(true);
    ShowClues1->setChecked(false);

    Help1 = menu("Help1", "&Help");
    HelpContents1 = item(Help1, "HelpContents1", "&Help Contents", nullptr);
    About1 = item(Help1, "About1", "&About...", nullptr);
}

void TFhtmlscanner::createResultPopup() {
    PopResult = Named(new QMenu(this), "PopResult");
    WatchMenuHints(PopResult, true);
    // The result list's menu, and read so: Esc from it reads the line alone again.
    SetMenuOwner(PopResult, ListBox1);
    LaunchBrowser1 =
        Named(PopResult->addAction(QStringLiteral("&Launch Browser")), "LaunchBrowser1");
    Downloadfile1 = Named(PopResult->addAction(QStringLiteral("&Download File")), "Downloadfile1");
    Copy2 = Named(PopResult->addAction(QStringLiteral("&Copy")), "Copy2");
}

void TFhtmlscanner::setTabOrders() {
    setTabOrder(SearchText, ListBox1);
    setTabOrder(ListBox1, FileBox);
    setTabOrder(FileBox, Stop);
    setTabOrder(Stop, bMemo);
}
