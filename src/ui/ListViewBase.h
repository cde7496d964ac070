#pragma once
// A report-style list view on QTreeWidget with the item model the program
// works with (Items, Caption, SubItems, ...) and a drag of its own.
//
// The drag is not QDrag: QDrag runs in the window system's loop, cannot drop
// under the offscreen platform and hands control away from the list. Here a
// drag is tracked from the list's own mouse events with the mouse grabbed,
// and the lists involved are told of it through four notifications:
//   MouseDown  - a button was pressed in the list (after the press selected
//                the row under it);
//   DragOver   - a drag moves over this list; Accept comes in true;
//   DragDrop   - an accepted drag was dropped on this list;
//   DoEndDrag  - the drag that this list began has ended, dropped or not;
//                always after the target's DragDrop.
// A drag ends with the release of the left button, or is cancelled by Esc,
// by a modal box opening over the window, or by the window losing the
// keyboard to another.
// Coordinates are client coordinates: pixels in the list's row area.
//
// The selection is the drag's: the release that ends a drag selects nothing
// (whatever the drop selected stays selected), and a drag that is cancelled
// (Esc, a release outside any list, a modal box) puts back the selection and
// the focused row that the list had before the press that began it.

#include "platform/AnsiString.h"
#include "ui/Controls.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeWidget>

#include <memory>
#include <vector>

class TListView;
class TListItem;

namespace winapi {

// Hit-test results, with the values the list's callers compare against.
constexpr unsigned LVHT_NOWHERE = 0x0001;
constexpr unsigned LVHT_ONITEMICON = 0x0002;
constexpr unsigned LVHT_ONITEMLABEL = 0x0004;
constexpr unsigned LVHT_ONITEMSTATEICON = 0x0008;
constexpr unsigned LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
constexpr unsigned LVHT_ABOVE = 0x0008;
constexpr unsigned LVHT_BELOW = 0x0010;
constexpr unsigned LVHT_TORIGHT = 0x0020;
constexpr unsigned LVHT_TOLEFT = 0x0040;

// Scroll requests for VScroll.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;

} // namespace winapi

using namespace winapi;

struct TLVHitTestInfo {
    QPoint pt;            // in: client coordinates
    unsigned flags = 0;   // out: LVHT_* flags
    int iItem = -1;       // out: the row's index, or -1
    int iSubItem = 0;     // out: the column under the point (0 when none)
};

// The strings of a row after its caption: column 1, 2, ... Changing them
// changes the row's display at once.
class TSubItems {
public:
    int Count() const { return static_cast<int>(FStrings.size()); }
    const AnsiString& operator[](int Index) const { return FStrings.at(Index); }
    const AnsiString& Strings(int Index) const { return FStrings.at(Index); }
    void SetStrings(int Index, const AnsiString& Value);
    int Add(const AnsiString& Value);
    void Insert(int Index, const AnsiString& Value);
    void Delete(int Index);
    void Clear();
    // Copies every string of Source, replacing these.
    void Assign(const TSubItems& Source);
    TSubItems& operator=(const TSubItems& Source)
    {
        Assign(Source);
        return *this;
    }
    TSubItems(const TSubItems&) = delete;

private:
    friend class TListItem;
    explicit TSubItems(TListItem* Owner) : FOwner(Owner) {}
    void Changed(int FromIndex, int OldCount);

    TListItem* FOwner;
    std::vector<AnsiString> FStrings;
};

// One row. Rows are made by TListItems::Add and Insert and belong to the list.
class TListItem : public QTreeWidgetItem {
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 0x2A;
    // A column's own bytes (QByteArray), for drawing it in a form of its own.
    static constexpr int AnsiTextRole = Qt::UserRole + 0x2A;

    TListView* ListView() const;
    int Index() const;   // 0-based position; -1 once it is out of a list

    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);

    TSubItems& SubItems() { return FSubItems; }
    const TSubItems& SubItems() const { return FSubItems; }

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }

    // The check mark; shown only while the list's Checkboxes is true.
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);

    // Data of the caller's own, kept with the row and never looked at.
    void* Data() const { return FData; }
    void SetData(void* Value) { FData = Value; }

    void Delete();

    // The text of column 0 (the caption), 1 (the first sub-item), ...;
    // empty past the last.
    const AnsiString& ColumnText(int Column) const;

    // Besides the display texts: AnsiTextRole, and as the accessible text of
    // every cell the whole row, each column's caption with its full text.
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

private:
    friend class TListItems;
    friend class TListView;
    friend class TSubItems;
    TListItem();
    void ShowText(int Column, const AnsiString& Text);
    void ShowCheck(bool Visible);
    QString AccessibleText() const;

    AnsiString FCaption;
    TSubItems FSubItems {this};
    int FImageIndex = -1;
    bool FChecked = false;
    void* FData = nullptr;
};

// The rows of a list, in display order.
class TListItems {
public:
    int Count() const;
    TListItem* Item(int Index) const;   // nullptr when out of range
    TListItem* operator[](int Index) const { return Item(Index); }
    // Appends a new empty row and returns it.
    TListItem* Add();
    // Makes a new empty row at Index (that row and those after it move down)
    // and returns it; an Index past the end appends.
    TListItem* Insert(int Index);
    // Deletes the row at Index; the rows after it move up.
    void Delete(int Index);
    void Clear();

private:
    friend class TListView;
    explicit TListItems(TListView* Owner) : FOwner(Owner) {}
    TListView* FOwner;
};

// A column header. With AutoSize the columns share the list's width; the
// user may change any column's width by dragging its header's edge.
class TListColumn {
public:
    int Index() const { return FIndex; }
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    int Width() const;
    void SetWidth(int Value);

private:
    friend class TListColumns;
    TListColumn(TListView* Owner, int Index) : FOwner(Owner), FIndex(Index) {}
    void Apply();

    TListView* FOwner;
    int FIndex;
    AnsiString FCaption;
    bool FAutoSize = false;
    int FWidth = 50;
};

class TListColumns {
public:
    int Count() const { return static_cast<int>(FColumns.size()); }
    TListColumn* Item(int Index) const { return FColumns.at(Index).get(); }
    TListColumn* operator[](int Index) const { return Item(Index); }
    TListColumn* Add();

private:
    friend class TListView;
    explicit TListColumns(TListView* Owner) : FOwner(Owner) {}
    TListView* FOwner;
    std::vector<std::unique_ptr<TListColumn>> FColumns;
};

class TListView : public QTreeWidget, public TObject {
    Q_OBJECT
public:
    explicit TListView(QWidget* AOwner = nullptr);
    ~TListView() override;

    TListItems& Items() { return FItems; }
    const TListItems& Items() const { return FItems; }
    TListColumns& Columns() { return FColumns; }
    const TListColumns& Columns() const { return FColumns; }

    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool Value);

    // The first selected row in index order, or none; writing selects that
    // row alone (nullptr clears the selection).
    TListItem* Selected() const;
    void SetSelected(TListItem* Item);

    // The row with the focus rectangle. Writing it changes no selection.
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* Item);

    // The row under a drag over this list, shown as DropMarkFor says.
    TListItem* DropTarget() const;

    // How the drag's target row is shown: highlighted (the drop goes onto
    // it), by a line along its top or bottom edge (a row will land there),
    // or not at all (the drop would change nothing).
    enum class TDropMark { Row, Above, Below, None };
    virtual TDropMark DropMarkFor(const TListItem* Target) const;

    TListItem* GetItemAt(int X, int Y) const;
    void HitTest(TLVHitTestInfo& Info) const;
    // Scrolls by one line: SB_LINEUP or SB_LINEDOWN.
    void VScroll(int ScrollCode);

    // Paints the list now instead of when the event loop comes round to it.
    void Update();

    // Begins a drag of this list at once, or once the pointer has moved
    // Threshold pixels or more from here (a negative Threshold stands for
    // the desktop's start distance). Nothing happens while a drag is on.
    void BeginDrag(bool Immediate, int Threshold = -1);
    // Ends this list's drag: dropped where the pointer is, or cancelled.
    // Without a drag in progress nothing happens.
    void EndDrag(bool Drop);
    // True from BeginDrag until the drag has ended, also while it waits
    // for the pointer to pass the threshold.
    bool Dragging() const { return FDragPhase != TDragPhase::None; }

protected:
    // The notifications. A plain list begins no drag, takes no drop and
    // ignores the end of its drag.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DragDrop(QObject* Source, int X, int Y);
    virtual void DoEndDrag(QObject* Target, int X, int Y);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    friend class TListItems;
    friend class TListColumn;
    enum class TDragPhase { None, Waiting, Moving };

    // Sizes the auto-sized columns for the row area's width, each keeping
    // its part of OldWidth (0: shared out evenly).
    void FitColumns(int OldWidth);

    void Press(QMouseEvent* event, bool isDouble);
    void ForwardPress(QMouseEvent* event, bool isDouble);
    void SetDropTarget(TListItem* Item);
    void StartMoving();
    void DragTo(QPoint globalPos);
    void FinishDrag(bool drop);
    void LeaveDrag();
    TListView* FindDragTarget(QPoint globalPos) const;
    QPoint ClientPoint(QPoint globalPos) const;
    void NotePointer(const QMouseEvent* event);
    void RestoreSelection(const QPersistentModelIndex& Selection, const QPersistentModelIndex& Current);

    TListItems FItems {this};
    TListColumns FColumns {this};
    bool FColumnsFitted = false;
    bool FCheckboxes = false;
    QPersistentModelIndex FDropTarget;

    TDragPhase FDragPhase = TDragPhase::None;
    QPoint FDragOrigin;        // global, where the drag was asked for
    int FDragThreshold = 0;
    QPoint FPointer;           // global, the last pointer position seen
    bool FPointerSeen = false;
    QPointer<TListView> FDragTarget;
    bool FDragAccepted = false;
    bool FCursorSet = false;
    bool FForwarding = false;   // inside the tree view's own press handling
    // The left press that began the drag is held: its moves and its release
    // are the drag's, also after the drag ended early (Esc, a modal box).
    bool FDragPress = false;
    QPersistentModelIndex FSelectedBeforePress;
    QPersistentModelIndex FCurrentBeforePress;
};
