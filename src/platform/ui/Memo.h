#pragma once
// A multi-line edit whose lines are byte strings; its text is each line followed by CR LF.
#include <QPlainTextEdit>
#include <string>
#include <vector>

class TMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit TMemo(QWidget* parent);

    // Tab moves the focus on, as in every other control, unless the memo asks for tabs.
    bool WantTabs() const { return !tabChangesFocus(); }
    void SetWantTabs(bool want) { setTabChangesFocus(!want); }

    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear();
    // Adds one line at the end; what is shown already stays as it is.
    void Add(std::string line);
    // Takes all the lines at once, replacing what it held, and lays them out once.
    void Assign(std::vector<std::string> lines);
    std::string Text() const;
    // Selects the whole text and copies it to the clipboard as plain text.
    void CopyAllToClipboard();

  private:
    void Refresh();
    std::vector<std::string> lines_;
};
