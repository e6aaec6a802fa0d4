#include "app/AboutBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/ShortString.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Contrast.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Hints.h"
#include "platform/ui/Memo.h"

TAboutbx* Aboutbx = nullptr;
bool MoreGiven = false;
std::int32_t DrawX = 0;
std::int32_t DrawY = 0;

namespace {

constexpr int kClientWidth = 358;
constexpr int kClientHeight = 190;

template <typename W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

TFont ArialFont(int height) {
    TFont f;
    f.Name = "Arial";
    f.Height = height;
    return f;
}

}  // namespace

TAboutbx::TAboutbx(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      surface_(kClientWidth, kClientHeight, QImage::Format_ARGB32_Premultiplied) {
    Aboutbx = this;
    setObjectName("Aboutbx");
    setFixedSize(kClientWidth, kClientHeight);
    move(kDesignedPlace);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(MakeFont(ArialFont(-13)));
    surface_.fill(Qt::transparent);

    createControls();
    FormCreate(this);
}

TAboutbx::~TAboutbx() {
    // An older box must not clear the pointer once a newer one has taken it.
    if (Aboutbx == this) {
        Aboutbx = nullptr;
    }
}

void TAboutbx::createControls() {
    Startpoint = Named(new QLabel(this), "Startpoint");
    Startpoint->setGeometry(32, 56, 4, 16);

    Informer = Named(new QLabel(QStringLiteral("Informer"), this), "Informer");
    Informer->setTextFormat(Qt::PlainText);
    Informer->move(16, 72);
    Informer->adjustSize();

    OKButton = Named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    OKButton->setGeometry(256, 152, 89, 33);
    OKButton->setDefault(true);
    TFont okFont = ArialFont(-13);
    okFont.Bold = true;
    okFont.Italic = true;
    OKButton->setFont(MakeFont(okFont));
    SetControlHint(OKButton, QStringLiteral("Close this box"), true);

    Infobox = Named(new TMemo(this), "Infobox");
    Infobox->setGeometry(16, 128, 225, 57);
    QPalette teal = Infobox->palette();
    // Teal, a shade lighter than the pure one, on which the black text would fall short.
    teal.setColor(QPalette::Base, ReadableOn(QColor(0, 128, 128), Qt::black));
    teal.setColor(QPalette::Text, Qt::black);
    Infobox->setPalette(teal);
    Infobox->setFont(MakeFont(ArialFont(-11)));
    Infobox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Infobox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Infobox->Add("Tarvolin checks every address of a URL list");
    Infobox->Add("for a piece of text and ticks the pages");
    Infobox->Add("that hold it.");
    Infobox->setAccessibleName(QStringLiteral("About Tarvolin"));

    MoreBox = Named(new TMemo(this), "MoreBox");
    MoreBox->setGeometry(8, 48, 337, 81);
    MoreBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MoreBox->Add("There should be some more. Where?");
    MoreBox->setAccessibleName(QStringLiteral("Further details"));
    MoreBox->hide();

    BMore = Named(new QPushButton(QStringLiteral("More"), this), "BMore");
    BMore->setGeometry(256, 152, 89, 33);
    SetControlHint(BMore, QStringLiteral("Click for further details"), true);
    BMore->hide();

    setTabOrder(OKButton, Infobox);
    setTabOrder(Infobox, MoreBox);
    setTabOrder(MoreBox, BMore);

    Timer1 = Named(new QTimer(this), "Timer1");
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(1000);
    Timer1->start();

    connect(OKButton, &QPushButton::clicked, this, [this]() { OKButtonClick(OKButton); });
    connect(BMore, &QPushButton::clicked, this, [this]() { BMoreClick(BMore); });
    connect(Timer1, &QTimer::timeout, this, [this]() { Timer1Timer(Timer1); });
}

// The timer runs whenever its interval is not 0. Giving it the interval it already has
// leaves it alone, so a restart of the animation does not delay the next tick.
void TAboutbx::setTimerInterval(int ms) {
    if (Timer1->interval() == ms) {
        return;
    }
    // Stopped before the interval is set, since an active Qt timer at 0 would fire on every pass
    // of the event loop. The stored 0 lets a later call with 1 get past the equality test.
    if (ms == 0) {
        Timer1->stop();
        Timer1->setInterval(0);
    } else {
        Timer1->start(ms);
    }
}

void TAboutbx::SetDetails(const std::string& Title, const std::string& Details,
                          const std::string& More) {
    setWindowTitle(rtl::Decode(rtl::Short("About " + Title)));
    Informer->setText(rtl::Decode(rtl::Short(Details)));
    Informer->adjustSize();
    // An empty More keeps MoreGiven and the text of MoreBox as an earlier call left them.
    if (More.empty()) {
        return;
    }
    MoreGiven = true;
    MoreBox->Clear();
    MoreBox->Add(rtl::Short(More));
}

void TAboutbx::FormCreate(QObject*) {
    DrawX = Startpoint->x();
    DrawY = Startpoint->y();
    setTimerInterval(1);
    penColor_ = QColor(0, 0, 255);
    penWidth_ = 8;
    penPos_ = QPoint(DrawX, DrawY);
    if (MoreGiven) {
        MoreBox->hide();
        BMore->show();
    }
}

void TAboutbx::Timer1Timer(QObject*) {
    {
        QPainter painter(&surface_);
        // The canvas is new on each tick, so colour, width and position are carried over in
        // members.
        TCanvas canvas(painter);
        canvas.PenColor = penColor_;
        canvas.PenWidth = penWidth_;
        canvas.MoveTo(penPos_.x(), penPos_.y());
        canvas.LineTo(DrawX, DrawY);
        penPos_ = canvas.PenPos();
    }
    update();
    // The position is a 32-bit integer that wraps instead of trapping.
    DrawX = static_cast<std::int32_t>(static_cast<std::uint32_t>(DrawX) + 50u);
    // Starting from 32, seven ticks draw to 32, 82, 132, 182, 232, 282 and 332; the seventh then
    // moves DrawX to 382 and ends the run. Meanwhile the pen width falls from 8 to 1.
    if (DrawX > 350) {
        setTimerInterval(0);
    }
    if (penWidth_ - 1 >= 0) {
        --penWidth_;
    }
}

void TAboutbx::BMoreClick(QObject*) {
    MoreBox->show();
    BMore->hide();
}

void TAboutbx::OKButtonClick(QObject*) {
    close();
}

bool TAboutbx::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        FormCreate(this);
    }
    return QDialog::event(e);
}

void TAboutbx::showEvent(QShowEvent* e) {
    // A box that comes into view starts on a clean surface, so each showing greets with
    // the line growing again rather than one left over from an earlier run.
    if (!e->spontaneous()) {
        // Spontaneous show events, such as restoring a minimised window, keep the drawing.
        surface_.fill(Qt::transparent);
    }
    QDialog::showEvent(e);
}

void TAboutbx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, surface_);
}

void TAboutbx::keyPressEvent(QKeyEvent* e) {
    // The box has no cancel button, so Esc closes nothing; the close box and OK do.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // QDialog's own handler would reject the dialog on Esc, so the event stops here.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}
