// The busy and idle looks, the hint line and the Show Clues switch.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "app/Fwebscan.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"

void TFhtmlscanner::LookBusy(QObject*) {
    ListBox1->show();
    ListBox1->setEnabled(false);
    Stop->show();
    Stop->setEnabled(true);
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
    ListBox1->show();
    ListBox1->setEnabled(true);
    Stop->hide();
    SearchText->setEnabled(false);
    findbutt->setEnabled(false);
    ListBox1->setCursor(Qt::ArrowCursor);
    ResultMenu->menuAction()->setEnabled(true);
    SpeedTrue->setEnabled(true);
    SpeedFalse->setEnabled(true);
    SetBusyForAssistiveTechnology(this, false);
    ListBox1->FocusLine(line);
}

int TFhtmlscanner::ResultLineToFocus() const {
    // The current line, if the view shows it (a download's line); else the newest line while
    // the list follows the newest, as a scan leaves it; else the first line in view.
    const int current = ListBox1->ItemIndex();
    if (current >= 0 && ListBox1->viewport()->rect().intersects(
                            ListBox1->visualRect(ListBox1->model()->index(current, 0)))) {
        return current;
    }
    return ListBox1->FollowingNewest() ? ListBox1->Count() - 1 : ListBox1->TopLineInView();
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
}
