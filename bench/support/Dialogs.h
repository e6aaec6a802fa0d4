#pragma once
// The benchmarks' hand on the modal windows: the file dialog is answered as a user types
// a name into it, and any other box that shows up uninvited is closed and remembered, so
// that a run never waits for a click nobody makes.
#include <QObject>
#include <QStringList>
#include <functional>
#include <string>

class QTimer;

namespace bench {

// Answers the next file dialog with `path`; `accepted` runs right before the dialog is
// accepted. Gives up, cancelling the dialog, after 10 s.
void AnswerFileDialog(const std::string& path, std::function<void()> accepted = {});

class BoxWatch : public QObject {
  public:
    // Looks every `periodMs` for a modal window other than a file dialog.
    explicit BoxWatch(int periodMs = 500);
    // "caption: text" of each box closed.
    const QStringList& Closed() const { return closed_; }

  private:
    void Look();
    QTimer* timer_;
    QStringList closed_;
};

}  // namespace bench
