#pragma once
// The About box: title, details line, further details behind "More", and the greeting
// line that runs right across the box and thins as it goes.
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QTimer;
class TMemo;

class TAboutbx : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutbx(QWidget* parent = nullptr);
    ~TAboutbx() override;

    // Where the box opens, counted from the top left of the main window's monitor.
    static constexpr QPoint kDesignedPlace{205, 172};

    // Controls, in creation order.
    QLabel* Startpoint;
    QLabel* Informer;
    QPushButton* OKButton;
    TMemo* Infobox;
    TMemo* MoreBox;
    QPushButton* BMore;
    QTimer* Timer1;

    void SetDetails(const std::string& Title, const std::string& Details, const std::string& More);

    // Handlers, each taking the sender of the event.
    void FormCreate(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    void BMoreClick(QObject* Sender);
    void OKButtonClick(QObject* Sender);

    // The drawing pen of the box's surface.
    QColor PenColor() const { return penColor_; }
    int PenWidth() const { return penWidth_; }
    QPoint PenPos() const { return penPos_; }
    // What has been drawn on the box's surface, kept so that a repaint shows it again.
    const QImage& Surface() const { return surface_; }

  protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void createControls();
    void setTimerInterval(int ms);

    QColor penColor_ = Qt::black;
    int penWidth_ = 1;
    QPoint penPos_;
    QImage surface_;
};

extern TAboutbx* Aboutbx;

// Set once further details have been given; from then on every activation offers "More".
extern bool MoreGiven;
// Where the next segment of the greeting line ends.
extern std::int32_t DrawX;
extern std::int32_t DrawY;
