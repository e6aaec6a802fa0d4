/*
 * Shows a list of byte lines in a Qt list view and keeps two counts for it: the lines stored and
 * the rows the view has been told of. Added lines are stored at once, and a timer or an explicit
 * call later announces them as one batch of rows. Code that goes by row through the selection, the
 * current line or the view's geometry mostly announces the pending lines first, so that each
 * stored line has a row to refer to. Painting goes through a delegate that fixes the row height
 * and can hand the row to the owner's handler. The rest turns focus moves, menu requests and
 * covering by another control into signals and accessibility events.
 */
#include "platform/ui/ListBox.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QItemSelection>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Accessibility.h"

// Holds the lines and stands between them and the view. Between calls `announced` is at most
// lines.size(); the lines from `announced` on are pending, and the view does not know of them yet.
class ByteLineModel : public QAbstractListModel {
  public:
    struct Line {
        std::string text;
        const void* object;
    };
    explicit ByteLineModel(QObject* parent) : QAbstractListModel(parent) {
        batch.setSingleShot(true);
        batch.setInterval(kBatchMs);
        QObject::connect(&batch, &QTimer::timeout, this, [this]() { Announce(); });
    }
    TListBox::DescribeItemFn describe;
    QVariant Description(const QModelIndex& index) const {
        // The bound is the stored lines, not the announced ones; without a describer the
        // description is simply empty.
        if (!describe || !index.isValid() || index.row() >= static_cast<int>(lines.size())) {
            return {};
        }
        return describe(index.row());
    }

    int rowCount(const QModelIndex& parent) const override {
        // Reports the announced rows only: a view that saw pending lines here would find rows for
        // which it had no insert notice. A valid parent has no children, since the list is flat.
        return parent.isValid() ? 0 : announced;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::AccessibleDescriptionRole) {
            return Description(index);
        }
        if (role == Qt::DisplayRole && index.isValid() &&
            static_cast<std::size_t>(index.row()) < lines.size()) {
            // The bytes are decoded on every request, so the stored text stays exactly as it was
            // added.
            return rtl::Decode(lines[static_cast<std::size_t>(index.row())].text);
        }
        return {};
    }
    void Add(std::string text, const void* object) {
        lines.push_back({std::move(text), object});
        // A running timer is left alone rather than restarted. Restarting it for each line would
        // put the announcement off for as long as lines kept coming faster than the interval.
        if (!batch.isActive()) {
            batch.start();
        }
    }
    void Announce() {
        batch.stop();
        const int size = static_cast<int>(lines.size());
        // With 3 rows announced and 5 lines stored, rows 3 to 4 are inserted. When nothing is
        // pending, as after a reset or an earlier explicit call, no signal goes out.
        if (size > announced) {
            beginInsertRows(QModelIndex(), announced, size - 1);
            // The count changes between the begin and end calls, because the views read rowCount
            // again when endInsertRows signals them.
            announced = size;
            endInsertRows();
        }
    }
    // Replaces everything and counts it as announced, pending lines included. A batch timer still
    // running then finds nothing new, or announces lines added since a little early.
    void Reset(std::vector<Line> replacement) {
        beginResetModel();
        lines = std::move(replacement);
        announced = static_cast<int>(lines.size());
        endResetModel();
    }
    std::vector<Line> lines;
    int announced = 0;
    // Each announcement lays out and repaints the view and tells assistive technology of
    // the new rows, so added lines are announced a batch at a time: often enough to look
    // live, seldom enough that a fast scan is not paced by it.
    static constexpr int kBatchMs = 100;
    QTimer batch;
};

namespace {

// Reads the height and the draw handler from the list at each use, so either can be changed after
// the delegate is made.
class FixedRowDelegate : public QStyledItemDelegate {
  public:
    FixedRowDelegate(TListBox* list, bool ownerDraw)
        : QStyledItemDelegate(list), list_(list), ownerDraw_(ownerDraw) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(list_->ItemHeight());
        return s;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!ownerDraw_ || !list_->OnDrawItem) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // What the handler does to the painter is undone by the restore below, so it reaches
        // neither the focus ring nor the next row.
        painter->save();
        TCanvas canvas(*painter);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // Only the enabled state picks the colour group, so a selected row keeps its normal
        // colours while the window is inactive.
        const QPalette::ColorGroup group =
            list_->isEnabled() ? QPalette::Normal : QPalette::Disabled;
        canvas.BrushColor = selected ? option.palette.color(group, QPalette::Highlight)
                                     : option.palette.color(group, QPalette::Base);
        canvas.FontColor = selected ? option.palette.color(group, QPalette::HighlightedText)
                                    : option.palette.color(group, QPalette::Text);
        canvas.Font = list_->font();
        // The flags combine: a selected row that also has the focus gets 1 | 2 = 3.
        unsigned state = selected ? static_cast<unsigned>(odSelected) : 0u;
        if ((option.state & QStyle::State_HasFocus) != 0) {
            state |= odFocused;
        }
        list_->OnDrawItem(list_, index.row(), option.rect, state, canvas);
        painter->restore();
        if ((option.state & QStyle::State_HasFocus) != 0) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(option);
            // Taken after the handler has run, so a brush colour it set is the background the ring
            // is drawn against.
            focus.backgroundColor = canvas.BrushColor;
            // The line with the keyboard focus always carries the ring, however the focus
            // came to it: styles draw it otherwise only once Tab has been pressed.
            focus.state |= QStyle::State_KeyboardFocusChange;
            list_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, list_);
        }
    }

  private:
    TListBox* list_;
    bool ownerDraw_;
};

}  // namespace

TListBox::TListBox(QWidget* parent, bool ownerDraw, bool multiSelect)
    : QListView(parent), model_(new ByteLineModel(this)), itemHeight_(16), ownerDraw_(ownerDraw) {
    setModel(model_);
    // One row height for every line, so that a long list is laid out at once.
    setUniformItemSizes(true);
    // The view does not take ownership of a delegate; the list given as its parent is what deletes
    // it.
    setItemDelegate(new FixedRowDelegate(this, ownerDraw));
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    UseProgramAccessibility();
}

int TListBox::Count() const {
    return static_cast<int>(model_->lines.size());
}

// The reference points into the model's vector: a later Add, Assign or Clear can leave it
// dangling, so copy the text to keep it.
const std::string& TListBox::Item(int index) const {
    if (index < 0 || index >= Count()) {
        throw rtl::EListError("List index out of bounds");
    }
    return model_->lines[static_cast<std::size_t>(index)].text;
}

// The pointer comes back as it was given to Add; the list neither owns nor reads the object.
const void* TListBox::Object(int index) const {
    if (index < 0 || index >= Count()) {
        throw rtl::EListError("List index out of bounds");
    }
    return model_->lines[static_cast<std::size_t>(index)].object;
}

void TListBox::Add(std::string line, const void* object) {
    model_->Add(std::move(line), object);
}

void TListBox::ShowPending() {
    model_->Announce();
}

// Lines assigned this way have a null object, and they show at once without waiting for a batch.
void TListBox::Assign(std::vector<std::string> lines) {
    std::vector<ByteLineModel::Line> replacement;
    replacement.reserve(lines.size());
    for (std::string& l : lines) {
        replacement.push_back({std::move(l), nullptr});
    }
    model_->Reset(std::move(replacement));
}

void TListBox::Clear() {
    model_->Reset({});
}

std::vector<std::string> TListBox::Lines() const {
    std::vector<std::string> out;
    out.reserve(model_->lines.size());
    for (const auto& l : model_->lines) {
        out.push_back(l.text);
    }
    return out;
}

// Although const, this can announce pending rows, and so run whatever is connected to the model's
// row signals.
bool TListBox::Selected(int index) const {
    model_->Announce();
    return selectionModel()->isRowSelected(index, QModelIndex());
}

void TListBox::SetSelected(int index, bool selected) {
    model_->Announce();
    // Select adds the line to the selection and leaves the other selected lines as they are.
    selectionModel()->select(model_->index(index), selected ? QItemSelectionModel::Select
                                                            : QItemSelectionModel::Deselect);
}

int TListBox::SelCount() const {
    return static_cast<int>(SelectedIndexes().size());
}

std::vector<int> TListBox::SelectedIndexes() const {
    model_->Announce();
    const int count = model_->rowCount(QModelIndex());
    // One mark per row puts the result in list order and counts a row once, whatever the order of
    // the stretches: 4 to 5 followed by 1 to 2 gives 1, 2, 4, 5.
    std::vector<bool> marked(static_cast<std::size_t>(count), false);
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.parent().isValid() || range.model() != model_) {
            continue;
        }
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < count; ++row) {
            marked[static_cast<std::size_t>(row)] = true;
        }
    }
    std::vector<int> indexes;
    for (int row = 0; row < count; ++row) {
        if (marked[static_cast<std::size_t>(row)]) {
            indexes.push_back(row);
        }
    }
    return indexes;
}

int TListBox::ItemIndex() const {
    model_->Announce();
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TListBox::SetItemIndex(int index) {
    model_->Announce();
    // NoUpdate moves the focus line without touching the selection. An index outside the list,
    // such as -1, gives an invalid model index and leaves no current line.
    selectionModel()->setCurrentIndex(model_->index(index), QItemSelectionModel::NoUpdate);
}

void TListBox::SetItemHeight(int height) {
    if (height <= 0) {
        return;
    }
    itemHeight_ = height;
    // Rebuild the layout so that every row takes the new height.
    doItemsLayout();
}

void TListBox::SetItemDescription(DescribeItemFn describe) {
    model_->describe = std::move(describe);
}

// Each call adds its own connections, so call it once for a list.
void TListBox::KeepNewestInView() {
    followNewest_ = true;
    QScrollBar* bar = verticalScrollBar();
    // The user's own scrolling (wheel, bar, keys) moves the value; the list growing under
    // a bar at its end does not. Only a value away from the end stops the following.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { followNewest_ = value >= bar->maximum(); });
    // Scrolling to the bottom sets the bar to its maximum, which the handler above reads as still
    // at the end, so following goes on. With a maximum of 40, a user's move to 37 stops it and a
    // return to 40 resumes it.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this]() {
        if (followNewest_) {
            scrollToBottom();
        }
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this]() { followNewest_ = true; });
}

// The flag is kept even when no event is sent; assistive technology is told only of a real change
// on a visible list.
void TListBox::SetCovered(bool covered) {
    if (covered_ == covered) {
        return;
    }
    covered_ = covered;
    if (QAccessible::isActive() && isVisible()) {
        QAccessibleEvent event(this, covered ? QAccessible::ObjectHide : QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&event);
    }
}

int TListBox::TopLineInView() const {
    model_->Announce();
    const QModelIndex top = indexAt(QPoint(1, 1));
    if (top.isValid()) {
        return top.row();
    }
    // No row lies at that point although the list has lines: the first line stands in.
    return Count() > 0 ? 0 : -1;
}

bool TListBox::LineInView(int index) const {
    // Checked against the announced rows without announcing: a line still pending is not in view.
    if (index < 0 || index >= model_->rowCount(QModelIndex())) {
        return false;
    }
    return viewport()->rect().intersects(visualRect(model_->index(index)));
}

void TListBox::FocusLine(int index) {
    model_->Announce();
    const bool had = hasFocus();
    // An index outside the list leaves the current line and the scroll position unchanged; only
    // the focus is taken.
    const QModelIndex line = index >= 0 && index < Count() ? model_->index(index) : QModelIndex();
    if (line.isValid()) {
        selectionModel()->setCurrentIndex(line, QItemSelectionModel::NoUpdate);
        scrollTo(line);
    }
    // Coming in, the focus tells of the line (focusInEvent); a line moved to while the list
    // has the focus is told by the view itself.
    if (!had) {
        setFocus(Qt::OtherFocusReason);
    }
}

void TListBox::AnnounceCurrentLine() {
    // Checked when the call runs, not when it was queued: by then the focus may have moved on or
    // the current line may be gone.
    if (!QAccessible::isActive() || !hasFocus() || !currentIndex().isValid()) {
        return;
    }
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(currentIndex().row());
    QAccessible::updateAccessibility(&event);
}

bool TListBox::event(QEvent* event) {
    // The Menu key's request comes to the list itself, at a place in the list's frame.
    if (event->type() == QEvent::ContextMenu && contextMenuPolicy() == Qt::CustomContextMenu) {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        // The signal promises viewport coordinates: with a viewport starting at (1, 1) in the
        // list, (10, 20) becomes (9, 19).
        emit menuAsked(viewport()->mapFrom(this, menu->pos()),
                       menu->reason() == QContextMenuEvent::Keyboard);
        event->accept();
        return true;
    }
    return QListView::event(event);
}

bool TListBox::viewportEvent(QEvent* event) {
    // The mouse's request comes to the viewport.
    if (event->type() == QEvent::ContextMenu && contextMenuPolicy() == Qt::CustomContextMenu) {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        emit menuAsked(menu->pos(), menu->reason() == QContextMenuEvent::Keyboard);
        event->accept();
        return true;
    }
    return QListView::viewportEvent(event);
}

void TListBox::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // The toolkit tells of the list's focus after this handler: the line is told after it.
    if (QAccessible::isActive()) {
        // Queued with the list as context, so the call is dropped if the list is destroyed first.
        QMetaObject::invokeMethod(
            this, [this]() { AnnounceCurrentLine(); }, Qt::QueuedConnection);
    }
}

void TListBox::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 opens the list's pop-up menu at the current line, as the Menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier &&
        contextMenuPolicy() == Qt::CustomContextMenu) {
        const QModelIndex current = currentIndex();
        // visualRect is already in viewport coordinates, so nothing is mapped here. Without a
        // current line the menu opens near the top left corner.
        emit menuAsked(current.isValid() ? visualRect(current).center() : QPoint(4, 4), true);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
