#pragma once
// File-open and file-save dialogs whose file types are given as one filter string
// ("Description|pattern|Description|pattern"). They never ask before replacing a file
// and accept names of files that do not exist yet.
#include <QStringList>
#include <string>

// "URL files (*.url)|*.url |All Files (*.*)|*.*" -> {"URL files (*.url)", "All Files (*.*)"}
QStringList NameFiltersFromFilter(const std::string& filter);

class TFileDialog {
  public:
    enum class Kind { Open, Save };
    explicit TFileDialog(Kind kind, const char* objectName);

    std::string Filter;
    std::string FileName;  // bytes of the file name, as the file system takes it

    // Runs the dialog modally; true when the user confirmed a file.
    bool Execute();
    // The same, for this one run with a title and an accept button of the caller's own
    // ("Download File", "Save"); the dialog keeps no title for its next run.
    bool Execute(const std::string& title, const std::string& acceptLabel);

  private:
    Kind kind_;
    const char* objectName_;
};
