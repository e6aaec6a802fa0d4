#include "support/WindowDriver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/ui/ListBox.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "support/EventWait.h"

TempDir::TempDir() {
    char pattern[] = "/tmp/tarvolin-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error(std::string("cannot make a folder under /tmp: ") +
                                 std::strerror(errno));
    }
    root_ = pattern;
}

TempDir::~TempDir() {
    Remove();
}

void TempDir::Remove() {
    if (!root_.empty()) {
        QDir(QString::fromStdString(root_)).removeRecursively();
        root_.clear();
    }
}

std::string TempDir::Path(const std::string& name) const {
    return root_ + "/" + name;
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

ModalAnswerer::Answer ChooseFile(const std::string& path) {
    ModalAnswerer::Answer a;
    // The path is captured by value because the function runs from the answerer's event, after
    // ChooseFile() has returned.
    a.act = [path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr)
            << "expected a file dialog, got " << w->objectName().toStdString();
        // Typed into the name field, as a user does: the dialog's own list of the folder
        // fills in later, so selecting the file there would not take yet.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(path));
        // accept() is protected in QFileDialog but public in QDialog, hence the cast; the call is
        // virtual and still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's own Open button does
    };
    return a;
}

ModalAnswerer::Answer CancelDialog() {
    ModalAnswerer::Answer a;
    a.act = [](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
        }
    };
    return a;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    return testwait::WaitFor(done, testwait::Millis(ms));
}

void WhenReady(QObject* context, std::function<bool()> ready, std::function<void()> act) {
    auto* timer = new QTimer(context);
    // The timer is a child of the context, so if the context is destroyed first, the action does
    // not run.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, act]() {
        if (ready()) {
            // Stopped before the action, which may run an event loop of its own in which the timer
            // would fire again and start the action twice.
            timer->stop();
            act();
            // Deleting the timer directly would destroy this lambda while it is still running.
            timer->deleteLater();
        }
    });
    timer->start(5);
}

WindowDriver::WindowDriver() : window_(new TFhtmlscanner()) {
    window_->show();
    // A window that is not exposed in time is recorded as a failure, but the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_));
}

WindowDriver::~WindowDriver() {
    delete window_;
    QApplication::processEvents();
}

void WindowDriver::Open(const std::string& path) {
    ModalAnswerer answerer;
    // Queued before the click, so that the answer is waiting when the dialog appears. Once the
    // handler has returned, an answer still pending means that nothing took it.
    answerer.Act(ChooseFile(path).act);
    window_->OpenItemClick(window_->OpenBtn);
    EXPECT_EQ(answerer.Pending(), 0u) << "the open dialog did not show";
}

void WindowDriver::Type(const QString& text) {
    window_->SearchText->setText(text);
}

void WindowDriver::Scan() {
    window_->findbuttClick(window_->findbutt);
}

std::vector<std::string> WindowDriver::UrlList() const {
    return window_->FileBox->Lines();
}

std::vector<std::string> WindowDriver::Results() const {
    return window_->ListBox1->Lines();
}

std::vector<std::string> WindowDriver::Marks() const {
    std::vector<std::string> marks;
    for (int i = 0; i < window_->ListBox1->Count(); ++i) {
        const void* p = window_->ListBox1->Object(i);
        // Marks are told apart by the address of the picture, not by its content; an object that
        // matches neither counts as "none".
        marks.push_back(p == window_->Ptick->Picture()    ? "tick"
                        : p == window_->pCross->Picture() ? "cross"
                                                          : "none");
    }
    return marks;
}
