#pragma once
// Drives the real main window the way a user does: opens list files through the real
// file dialog, types the search text, starts and stops scans. Every wait is bounded.
#include <QString>
#include <string>
#include <vector>

#include "app/Fwebscan.h"
#include "support/ModalAnswerer.h"

// A new, empty folder of its own under /tmp, removed with what it holds; the constructor
// throws where none can be made.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Removes the folder now: for a child process that ends without unwinding (std::_Exit),
    // where no destructor runs.
    void Remove();
    // Writes the bytes to a file in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::string Path(const std::string& name) const;
    const std::string& Root() const { return root_; }

  private:
    std::string root_;
};

std::string ReadFileBytes(const std::string& path);

// The answer for a file dialog: choose this file, or cancel.
ModalAnswerer::Answer ChooseFile(const std::string& path);
ModalAnswerer::Answer CancelDialog();

class WindowDriver {
  public:
    WindowDriver();
    ~WindowDriver();

    TFhtmlscanner* window() const { return window_; }
    TFhtmlscanner* operator->() const { return window_; }

    // Open with the file chosen in the dialog; the file must load without a message.
    void Open(const std::string& path);
    void Type(const QString& text);
    // Clicks the find button and returns when the scan handler has returned.
    void Scan();
    std::vector<std::string> UrlList() const;
    std::vector<std::string> Results() const;
    // "tick" or "cross" for each result line.
    std::vector<std::string> Marks() const;

  private:
    TFhtmlscanner* window_;
};

// testwait::WaitFor (support/EventWait.h) with its limit in milliseconds: waits, handling
// messages, until `done` or the time runs out; returns done().
bool WaitFor(const std::function<bool()>& done, int ms = 10000);

// Runs `act` once, from the message loop, as soon as `ready` holds: a scan goes on
// meanwhile, so the condition must not be waited for on the scan's own stack.
void WhenReady(QObject* context, std::function<bool()> ready, std::function<void()> act);
