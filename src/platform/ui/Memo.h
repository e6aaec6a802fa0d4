#pragma once
// A multi-line edit whose lines are byte strings; its text is each line followed by CR LF.
// A memo that was hidden keeps its lines but lays them out only when it is shown again:
// each change of a laid-out text is told to assistive technology, and a hidden control
// has nothing to tell (the staging memo of Copy would read every copied line aloud).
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
    // Selects the whole text (when shown) and copies it to the clipboard as plain text.
    void CopyAllToClipboard();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool HiddenOnPurpose() const;
    void Refresh();
    std::vector<std::string> lines_;
    bool laidOut_ = true;  // the shown text is the lines
};
