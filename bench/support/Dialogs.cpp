/*
 * Handles modal windows from timers, which keep firing inside the event loop that a modal dialog
 * runs while its caller is blocked. AnswerFileDialog polls for one file dialog, answers it and
 * ends its timer. BoxWatch polls for as long as it lives and passes over file dialogs, so that the
 * two do not compete for the same window.
 */
#include "support/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <memory>

namespace bench {

void AnswerFileDialog(const std::string& path, std::function<void()> accepted) {
    auto* timer = new QTimer(qApp);
    // The lambda holds its captures as constants, so the count it raises lives behind a pointer.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [=]() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // 2000 ticks of 5 ms make about 10 s.
        const bool giveUp = ++*tries > 2000;
        if (dialog == nullptr && !giveUp) {
            return;
        }
        // Stopped first, so that events handled during accepted() or accept() cannot bring a
        // second answer.
        timer->stop();
        timer->deleteLater();
        if (dialog == nullptr) {
            return;
        }
        if (giveUp) {
            dialog->reject();
            return;
        }
        // Typed into the name field: the dialog's own list of the folder fills in later.
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit")) {
            edit->setText(QString::fromStdString(path));
        }
        if (accepted) {
            accepted();
        }
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual and
        // still reaches the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
    timer->start(5);
}

BoxWatch::BoxWatch(int periodMs) : timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &BoxWatch::Look);
    timer_->start(periodMs);
}

void BoxWatch::Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || qobject_cast<QFileDialog*>(modal) != nullptr) {
        return;
    }
    QString text;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        text = box->text();
    }
    closed_ << modal->windowTitle() + ": " + text;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}

}  // namespace bench
