/*
 * Answers modal windows from a 10 ms timer, which still fires while the code under test sits in a
 * dialog's nested event loop. A test queues answers; Poll() takes the front one for the active
 * modal window, records the window through Describe() and posts the action as a later event. The
 * same poll watches for windows that stay open too long.
 */
#include "support/ModalAnswerer.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <string>

SeenBox Describe(QWidget* modal) {
    SeenBox seen;
    seen.objectName = modal->objectName();
    seen.caption = modal->windowTitle();
    // Other windows fill in just the object name and caption; the remaining fields keep their
    // defaults.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.text = box->text();
        seen.icon = box->icon();
        if (auto* bb = box->findChild<QDialogButtonBox*>()) {
            // The order the layout shows them in, left to right.
            QList<QAbstractButton*> buttons = bb->buttons();
            std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
                return a->mapTo(a->window(), QPoint(0, 0)).x() <
                       b->mapTo(b->window(), QPoint(0, 0)).x();
            });
            for (QAbstractButton* b : buttons) {
                seen.buttons << b->text().remove('&');
            }
        }
        if (QPushButton* d = box->defaultButton()) {
            seen.defaultButton = d->text().remove('&');
        }
    }
    return seen;
}

ModalAnswerer::ModalAnswerer() : timer_(new QTimer()) {
    QObject::connect(timer_, &QTimer::timeout, [this]() { Poll(); });
    timer_->start(10);
}

ModalAnswerer::~ModalAnswerer() {
    delete timer_;
}

ModalAnswerer& ModalAnswerer::Press(QMessageBox::StandardButton button) {
    answers_.push_back(Answer{button, false, false, {}});
    return *this;
}

ModalAnswerer& ModalAnswerer::Escape() {
    answers_.push_back(Answer{QMessageBox::NoButton, true, false, {}});
    return *this;
}

ModalAnswerer& ModalAnswerer::CloseBox() {
    answers_.push_back(Answer{QMessageBox::NoButton, false, true, {}});
    return *this;
}

ModalAnswerer& ModalAnswerer::Act(std::function<void(QWidget*)> act) {
    answers_.push_back(Answer{QMessageBox::NoButton, false, false, std::move(act)});
    return *this;
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) {
        // With no modal window in sight the count is dropped, so the next window gets its full 8 s
        // even if it has the same address.
        stuck_ = nullptr;
        return;
    }
    // A box that nothing answers, or that stays open after its answer, would hang the
    // test: after a while it is closed and the test fails instead.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (modal != stuck_) {
        stuck_ = modal;
        stuckSince_ = now;
    } else if (now - stuckSince_ > 8000) {
        ADD_FAILURE() << "a modal window stayed open: " << modal->objectName().toStdString() << " "
                      << modal->windowTitle().toStdString();
        stuck_ = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        return;
    }
    if (answers_.empty()) {
        return;
    }
    // One answer per showing: a box that is still closing is not answered twice.
    if (modal == last_ && modal->property("tvAnswered").toBool()) {
        return;
    }
    last_ = modal;
    modal->setProperty("tvAnswered", true);
    // The timer goes with this answerer, and the connection with it: a box that outlives
    // the answerer must not call back into it.
    QObject::connect(modal, &QObject::destroyed, timer_, [this, modal]() {
        if (last_ == modal) {
            last_ = nullptr;
        }
    });
    Answer answer = answers_.front();
    answers_.pop_front();
    seen_.push_back(Describe(modal));
    // Act after this timer tick, so that the code under test sees an ordinary event.
    QTimer::singleShot(0, modal, [modal, answer]() {
        modal->setProperty("tvAnswered", false);
        if (answer.act) {
            answer.act(modal);
        } else if (answer.escape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(modal, &press);
        } else if (answer.close) {
            modal->close();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // If the box has no such button nothing is clicked, and the box stays open for a
            // further answer or for the 8 s limit.
            if (QAbstractButton* b = box->button(answer.button)) {
                b->click();
            }
        }
    });
}

void PrepareExitTest() {
    // A "threadsafe" death test runs the test binary again, and that new process inherits the
    // environment set below and reads it as it starts.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* given = std::getenv("ASAN_OPTIONS");
    std::string options = given != nullptr ? given : "";
    if (options.find("detect_leaks=0") == std::string::npos) {
        // Options are joined with a colon: "halt_on_error=1" becomes
        // "halt_on_error=1:detect_leaks=0". A second call finds the entry and changes nothing.
        options += options.empty() ? "detect_leaks=0" : ":detect_leaks=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    }
}

void AnswerMessageBox(QWidget* w, QMessageBox::StandardButton toQuestion) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box == nullptr) {
        ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
        w->close();
        return;
    }
    QAbstractButton* button =
        box->button(box->windowTitle() == "Warning" ? toQuestion : QMessageBox::Ok);
    // ASSERT_NE returns from the function on failure, so the click below is not reached with a
    // null button.
    ASSERT_NE(button, nullptr) << box->text().toStdString();
    button->click();
}
