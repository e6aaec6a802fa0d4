#pragma once
// A push button that stops a piece of work and tells assistive technology how far the work
// has come: as its description, read when asked (a screen reader's Where Am I) and never
// announced, so that nothing is spoken unasked however often the progress changes.
#include <QPushButton>
#include <QString>
#include <functional>

class QAccessibleInterface;

class TProgressButton : public QPushButton {
    Q_OBJECT
  public:
    TProgressButton(const QString& caption, QWidget* parent);

    // What the description says while the text is not empty; empty, the button's own.
    void SetProgress(std::function<QString()> progress) { progress_ = std::move(progress); }
    QString Progress() const { return progress_ ? progress_() : QString(); }

  private:
    std::function<QString()> progress_;
};

QAccessibleInterface* MakeProgressButtonAccessible(TProgressButton* button);
