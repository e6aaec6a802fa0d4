#pragma once
// File-open and file-save dialogs whose file types are given as one filter string
// ("Description|pattern|Description|pattern"). They never ask before replacing a file
// and accept names of files that do not exist yet.
#include <QStringList>
#include <string>

// Qt's file dialog reads and writes its history, last folder and view in the settings file
// that every Qt program of the user shares (QtProject.conf). Tarvolin keeps nothing between
// runs, so the settings are looked for in a folder that cannot exist: none are read, none
// are written. Within a run the dialog still opens where it last was, which Qt keeps in
// memory. Tarvolin has no settings of its own for this to touch. The application object
// calls this once, when it is made.
void KeepNoDialogSettings();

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
