#pragma once
// Answers the modal boxes and dialogs that the code under test opens: each expected box
// is described by what the test wants to see in it and the button to press. The
// answerer polls from a timer for QApplication::activeModalWidget(), records what it
// saw, and presses the answer; the test then checks the record.
#include <QMessageBox>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

class QWidget;
class QTimer;

struct SeenBox {
    QString objectName;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;  // button texts without "&", in the order shown
    QString defaultButton;
};

class ModalAnswerer {
  public:
    // What to do with the next modal widget: for a message box, a button to press
    // (QMessageBox::Yes ...) or Esc; for anything else, a function that acts on it.
    struct Answer {
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        bool escape = false;
        bool close = false;  // the window's close box
        std::function<void(QWidget*)> act;
    };

    ModalAnswerer();
    ~ModalAnswerer();

    ModalAnswerer& Press(QMessageBox::StandardButton button);
    ModalAnswerer& Escape();
    ModalAnswerer& CloseBox();
    ModalAnswerer& Act(std::function<void(QWidget*)> act);

    // The boxes answered so far, in order.
    const std::vector<SeenBox>& Seen() const { return seen_; }
    // Answers not used yet.
    std::size_t Pending() const { return answers_.size(); }

  private:
    void Poll();
    std::deque<Answer> answers_;
    std::vector<SeenBox> seen_;
    QTimer* timer_;
    QWidget* last_ = nullptr;
    QWidget* stuck_ = nullptr;
    qint64 stuckSince_ = 0;
};

// For a death test whose child ends through exit() from inside the message loop: the
// child runs afresh ("threadsafe"), and what the libraries still hold then is no leak,
// so the leak checker must not change the exit code the test looks at.
void PrepareExitTest();

// Answers a message box: `toQuestion` to the question whether to go on reporting errors
// (the box captioned "Warning"), OK to any other. Any other window fails the test.
void AnswerMessageBox(QWidget* w, QMessageBox::StandardButton toQuestion);

// Describes a box as the tests compare it.
SeenBox Describe(QWidget* modal);
