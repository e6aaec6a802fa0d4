#pragma once
// A list box of byte lines, each with an object reference, in one fixed row height.
// The lines are kept as loaded and shown decoded; owner drawing hands each row to
// OnDrawItem with a canvas prepared in the row's colours and the list's font.
#include <QListView>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Canvas.h"

class ByteLineModel;

enum TOwnerDrawState : unsigned { odSelected = 1, odFocused = 2 };

class TListBox : public QListView {
    Q_OBJECT
  public:
    explicit TListBox(QWidget* parent, bool ownerDraw = false, bool multiSelect = false);

    int Count() const;
    const std::string& Item(int index) const;  // raises EListError outside the list
    const void* Object(int index) const;
    // Stored at once (Count and Item see it); shown with the lines added after it in one
    // batch, so that a fast scan does not lay out and repaint the list for every line.
    void Add(std::string line, const void* object = nullptr);
    // Shows the lines added so far at once, without waiting for the batch: at the end of a
    // scan, so that the last lines do not lag behind the scan's end.
    void ShowPending();
    void Assign(std::vector<std::string> lines);
    void Clear();
    std::vector<std::string> Lines() const;

    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    // The selected lines' indexes, in order. The selection is read once as its stretches,
    // so a selection of many stretches (Ctrl+click) costs no more than one of a few: asking
    // Selected for every line costs the number of lines times the number of stretches.
    std::vector<int> SelectedIndexes() const;
    // The line with the focus (-1 when none).
    int ItemIndex() const;
    void SetItemIndex(int index);

    int ItemHeight() const { return itemHeight_; }
    // Heights of 0 or less are ignored.
    void SetItemHeight(int height);

    using DrawItemFn = std::function<void(TListBox*, int, const QRect&, unsigned, TCanvas&)>;
    DrawItemFn OnDrawItem;

    // What assistive technology hears of a line besides its text (its accessible
    // description); the owner knows what the line's object means.
    using DescribeItemFn = std::function<QString(int index)>;
    void SetItemDescription(DescribeItemFn describe);

    // Keeps the newest line in view as lines are added, as long as the user has not
    // scrolled away from the end; scrolling back to the end follows the new lines again.
    void KeepNewestInView();
    bool FollowingNewest() const { return followNewest_; }

    // Another control lies over the list: it is not showing to assistive technology, and no
    // line of it has the focus there. The owner that lays the controls out says so.
    void SetCovered(bool covered);
    bool Covered() const { return covered_; }

    // Gives the list the focus on the line, scrolled into view, and has assistive technology
    // read that line. -1 gives it the focus without a line.
    void FocusLine(int index);
    // The line at the top of the view (-1 when the list is empty).
    int TopLineInView() const;
    // Whether the view shows some of the line (false for a line outside the list).
    bool LineInView(int index) const;

  signals:
    // The user asks for the list's pop-up menu at `at` (in the viewport), and says whether
    // the keyboard asked (the Menu key, Shift+F10), so that the menu can open on its first
    // item. Asked only while the list's context menu policy is Qt::CustomContextMenu.
    void menuAsked(const QPoint& at, bool fromKeyboard);

  protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Tells assistive technology that the line with the focus has it, so that a screen
    // reader reads the line rather than only the list's name.
    void AnnounceCurrentLine();

    ByteLineModel* model_;
    int itemHeight_;
    bool ownerDraw_;
    bool followNewest_ = false;
    bool covered_ = false;
};
