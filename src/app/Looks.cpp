// The busy and idle looks, the hint line and the Show Clues switch.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "app/Fwebscan.h"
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
}

void TFhtmlscanner::LookBusyFinished(QObject*) {
    ListBox1->show();
    ListBox1->setEnabled(true);
    Stop->hide();
    SearchText->setEnabled(false);
    findbutt->setEnabled(false);
    ListBox1->setCursor(Qt::ArrowCursor);
    ResultMenu->menuAction()->setEnabled(true);
    SpeedTrue->setEnabled(true);
    SpeedFalse->setEnabled(true);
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
