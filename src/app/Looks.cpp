// The busy and idle looks, the hint line and the Show Clues switch.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "app/Fwebscan.h"
#include "check/UrlRec.h"
#include "platform/rtl/Bytes.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"

void TFhtmlscanner::LookBusy(QObject*) {
    Stop->show();
    Stop->setEnabled(true);
    // The keys go to Stop while the work runs: the controls that had them are disabled now,
    // and a download's list would leave the focus on nothing.
    Stop->setFocus(Qt::OtherFocusReason);
    ListBox1->show();
    ListBox1->setEnabled(false);
    SearchText->setEnabled(false);
    findbutt->setEnabled(false);
    ListBox1->setCursor(Qt::WaitCursor);
    ResultMenu->menuAction()->setEnabled(false);
    SpeedTrue->setEnabled(false);
    SpeedFalse->setEnabled(false);
    SetBusyForAssistiveTechnology(this, true);
}

void TFhtmlscanner::LookBusyFinished(QObject*) {
    // Chosen before the look changes: the list taking the focus on its own (as the Stop
    // button hides) would put its first line current.
    const int line = ResultLineToFocus();
    SetScanProgress(0, 0);
    ListBox1->show();
    ListBox1->setEnabled(true);
    Stop->hide();
    SearchText->setEnabled(false);
    findbutt->setEnabled(false);
    ListBox1->setCursor(savesWaiting_ > 0 ? Qt::WaitCursor : Qt::ArrowCursor);
    ResultMenu->menuAction()->setEnabled(true);
    SpeedTrue->setEnabled(true);
    SpeedFalse->setEnabled(true);
    SetBusyForAssistiveTechnology(this, savesWaiting_ > 0);
    ListBox1->FocusLine(line);
}

void TFhtmlscanner::LookSavingBegins() {
    if (savesWaiting_++ > 0) {
        return;
    }
    // The list keeps a cursor of its own, which the busy and idle looks set.
    setCursor(Qt::WaitCursor);
    ListBox1->setCursor(Qt::WaitCursor);
    SetBusyForAssistiveTechnology(this, true);
}

void TFhtmlscanner::LookSaving(const std::string& fileName, bool queued) {
    const QString name = rtl::Decode(fileName);
    const QString step = queued ? QStringLiteral("Queued") : QStringLiteral("Saving");
    const QString detail = queued ? QStringLiteral("after the stopped download") : name;
    const QString progress = queued ? QStringLiteral(
                                          "Saving %1 once the stopped download is "
                                          "on the disk")
                                          .arg(name)
                                    : QStringLiteral("Saving %1").arg(name);
    // Told again when the disk takes up the file: only a change is written. A scan or a
    // download that goes on keeps the clues for its own steps.
    if (!Stop->isVisible() && Clue->Caption() != step) {
        Clue->SetCaption(step);
    }
    if (!Stop->isVisible() && Clue2->Caption() != detail) {
        Clue2->SetCaption(detail);
    }
    if (saveProgress_ != progress) {
        saveProgress_ = progress;
        AnnounceTextChange(StatusBar);
    }
}

void TFhtmlscanner::LookSavingEnds() {
    if (--savesWaiting_ > 0) {
        return;
    }
    const bool busy = Stop->isVisible();  // a scan or a download goes on
    unsetCursor();
    ListBox1->setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
    if (!busy) {
        Clue->SetCaption(QString());
        Clue2->SetCaption(QString());
    }
    saveProgress_.clear();
    AnnounceTextChange(StatusBar);
    SetBusyForAssistiveTechnology(this, busy);
}

int TFhtmlscanner::ResultLineToFocus() const {
    // The current line, if the view shows it (a download's line); else the newest line while
    // the list follows the newest, as a scan leaves it; else the first line in view.
    const int current = ListBox1->ItemIndex();
    if (ListBox1->LineInView(current)) {
        return current;
    }
    return ListBox1->FollowingNewest() ? ListBox1->Count() - 1 : ListBox1->TopLineInView();
}

void TFhtmlscanner::SetScanProgress(int line, int lines) {
    scanLine_ = line;
    scanLines_ = lines;
    // The status bar's description follows; a screen reader is told without a word.
    AnnounceTextChange(StatusBar);
}

QString TFhtmlscanner::WorkProgress() const {
    if (UrlRec != nullptr && UrlRec->Downloading) {
        return QStringLiteral("Downloading, %1 bytes received")
            .arg(static_cast<qulonglong>(UrlRec->DownloadFile.Written()));
    }
    if (scanLines_ > 0) {
        return QStringLiteral("Scanning line %1 of %2").arg(scanLine_).arg(scanLines_);
    }
    return saveProgress_;
}

void TFhtmlscanner::ShowHint(QObject*) {
    const QString hint = Application->Hint();
    StatusBar->SetCaption(hint);
    hintLine_->SetCaption(hint);
    hintLine_->setVisible(!hint.isEmpty());
}

void TFhtmlscanner::ShowClues1Click(QObject*) {
    const bool show = !ShowClues1->isChecked();
    ShowClues1->setChecked(show);
    Clue2->setVisible(show);
    Clue->setVisible(show);
    StatusBar->setVisible(show);
    // The keys stay where they were, and nothing there says what changed.
    AnnounceToAssistiveTechnology(
        this, show ? QStringLiteral("Clues shown") : QStringLiteral("Clues hidden"));
}
