#include "ui/ListViewBase.h"

#include "ui/QtAnsi.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <stdexcept>

namespace {

TShiftState ShiftOf(const QMouseEvent* event, bool isDouble)
{
    TShiftState shift = 0;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier)
        shift |= ssShift;
    if (mods & Qt::AltModifier)
        shift |= ssAlt;
    if (mods & Qt::ControlModifier)
        shift |= ssCtrl;
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    if (isDouble)
        shift |= ssDouble;
    return shift;
}

} // namespace

// ---------------------------------------------------------------- TSubItems

void TSubItems::SetStrings(int Index, const AnsiString& Value)
{
    FStrings.at(Index) = Value;
    FOwner->ShowText(Index + 1, Value);
}

int TSubItems::Add(const AnsiString& Value)
{
    FStrings.push_back(Value);
    FOwner->ShowText(Count(), Value);
    return Count() - 1;
}

void TSubItems::Insert(int Index, const AnsiString& Value)
{
    if (Index < 0 || Index > Count())
        throw std::out_of_range("TSubItems::Insert");
    const int oldCount = Count();
    FStrings.insert(FStrings.begin() + Index, Value);
    Changed(Index, oldCount);
}

void TSubItems::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("TSubItems::Delete");
    const int oldCount = Count();
    FStrings.erase(FStrings.begin() + Index);
    Changed(Index, oldCount);
}

void TSubItems::Clear()
{
    const int oldCount = Count();
    FStrings.clear();
    Changed(0, oldCount);
}

void TSubItems::Assign(const TSubItems& Source)
{
    if (&Source == this)
        return;
    const int oldCount = Count();
    FStrings = Source.FStrings;
    Changed(0, oldCount);
}

void TSubItems::Changed(int FromIndex, int OldCount)
{
    // Columns that lost their string show nothing rather than a stale text.
    const int last = std::max(OldCount, Count());
    for (int i = FromIndex; i < last; ++i)
        FOwner->ShowText(i + 1, i < Count() ? FStrings[static_cast<std::size_t>(i)] : AnsiString());
}

// ---------------------------------------------------------------- TListItem

TListItem::TListItem() : QTreeWidgetItem(ItemType)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
}

TListView* TListItem::ListView() const
{
    return qobject_cast<TListView*>(treeWidget());
}

int TListItem::Index() const
{
    QTreeWidget* tree = treeWidget();
    return tree ? tree->indexOfTopLevelItem(const_cast<TListItem*>(this)) : -1;
}

void TListItem::SetCaption(const AnsiString& Value)
{
    FCaption = Value;
    ShowText(0, Value);
}

void TListItem::SetChecked(bool Value)
{
    FChecked = Value;
    if (TListView* list = ListView(); list && list->Checkboxes())
        ShowCheck(true);
}

void TListItem::Delete()
{
    delete this;
}

const AnsiString& TListItem::ColumnText(int Column) const
{
    static const AnsiString none;
    if (Column == 0)
        return FCaption;
    return Column > 0 && Column <= FSubItems.Count() ? FSubItems[Column - 1] : none;
}

QVariant TListItem::data(int column, int role) const
{
    if (role == AnsiTextRole)
        return QByteArray::fromStdString(ColumnText(column));
    if (role == Qt::AccessibleTextRole)
        return AccessibleText();
    return QTreeWidgetItem::data(column, role);
}

QString TListItem::AccessibleText() const
{
    // Read whole, whichever cell a screen reader lands on, and unshortened:
    // the cells may show a text cut to their width.
    QStringList parts;
    const TListView* list = ListView();
    const int columns = std::max(1 + FSubItems.Count(), list ? list->Columns().Count() : 0);
    for (int i = 0; i < columns; ++i) {
        const QString text = ToQString(ColumnText(i));
        if (text.isEmpty())
            continue;
        const QString caption = list && i < list->Columns().Count() ? ToQString(list->Columns()[i]->Caption()) : QString();
        parts << (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
    }
    return parts.join(UiText("、"));
}

void TListItem::setData(int column, int role, const QVariant& value)
{
    // A click on the check box arrives here; keep the mark in step with it.
    if (column == 0 && role == Qt::CheckStateRole && value.isValid())
        FChecked = static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked;
    QTreeWidgetItem::setData(column, role, value);
}

void TListItem::ShowText(int Column, const AnsiString& Text)
{
    // The bytes stay in FCaption and FSubItems; the display gets a readable
    // form, with U+FFFD for bytes that are no Shift-JIS.
    const QString shown = ToQString(Text);
    QTreeWidgetItem::setData(Column, Qt::DisplayRole, shown);
    QTreeWidgetItem::setData(Column, Qt::ToolTipRole, shown.isEmpty() ? QVariant() : QVariant(shown));
}

void TListItem::ShowCheck(bool Visible)
{
    QTreeWidgetItem::setData(0, Qt::CheckStateRole,
                             Visible ? QVariant(FChecked ? Qt::Checked : Qt::Unchecked) : QVariant());
}

// ---------------------------------------------------------------- TListItems

int TListItems::Count() const
{
    return FOwner->topLevelItemCount();
}

TListItem* TListItems::Item(int Index) const
{
    QTreeWidgetItem* item = FOwner->topLevelItem(Index);
    return item && item->type() == TListItem::ItemType ? static_cast<TListItem*>(item) : nullptr;
}

TListItem* TListItems::Add()
{
    return Insert(Count());
}

TListItem* TListItems::Insert(int Index)
{
    auto* item = new TListItem();
    FOwner->insertTopLevelItem(std::clamp(Index, 0, Count()), item);
    if (FOwner->Checkboxes())
        item->ShowCheck(true);
    return item;
}

void TListItems::Delete(int Index)
{
    delete FOwner->topLevelItem(Index);
}

void TListItems::Clear()
{
    FOwner->clear();
}

// ---------------------------------------------------------------- columns

void TListColumn::SetCaption(const AnsiString& Value)
{
    FCaption = Value;
    Apply();
}

void TListColumn::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    Apply();
    if (FAutoSize)
        FOwner->FitColumns(0);
}

int TListColumn::Width() const
{
    return FOwner->header()->sectionSize(FIndex);
}

void TListColumn::SetWidth(int Value)
{
    FWidth = Value;
    Apply();
}

void TListColumn::Apply()
{
    FOwner->headerItem()->setText(FIndex, ToQString(FCaption));
    // Every column can be made wider or narrower by dragging its header's
    // edge; auto-sized ones share the list's width (TListView::FitColumns).
    QHeaderView* header = FOwner->header();
    header->setSectionResizeMode(FIndex, QHeaderView::Interactive);
    if (!FAutoSize)
        header->resizeSection(FIndex, FWidth);
}

TListColumn* TListColumns::Add()
{
    const int index = Count();
    FColumns.push_back(std::unique_ptr<TListColumn>(new TListColumn(FOwner, index)));
    FOwner->setColumnCount(index + 1);
    FColumns.back()->Apply();
    return FColumns.back().get();
}

// ---------------------------------------------------------------- TListView

TListView::TListView(QWidget* AOwner) : QTreeWidget(AOwner)
{
    setColumnCount(0);
    // A flat report: no tree decoration, whole rows selected one at a time,
    // nothing edited in place, headers that are labels only.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragEnabled(false);
    setAcceptDrops(false);
    setSortingEnabled(false);
    // One line of scrolling is one row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    // The last column takes whatever width the others leave.
    header()->setStretchLastSection(true);
}

void TListView::FitColumns(int OldWidth)
{
    const int width = viewport()->width();
    std::vector<int> automatic;
    for (const auto& column : FColumns.FColumns)
        if (column->AutoSize())
            automatic.push_back(column->Index());
    if (automatic.empty() || width <= 0)
        return;
    // Shared out evenly at first; after that each keeps its part of the
    // width, also a part the user set by dragging. The last column fills.
    QHeaderView* h = header();
    for (std::size_t i = 0; i + 1 < automatic.size(); ++i) {
        const int column = automatic[i];
        const int shares = static_cast<int>(automatic.size());
        const int size = OldWidth > 0 ? static_cast<int>(static_cast<long long>(h->sectionSize(column)) * width / OldWidth)
                                      : (width + shares - 1) / shares;
        h->resizeSection(column, std::max(h->minimumSectionSize(), size));
    }
}

TListView::~TListView()
{
    if (Dragging())
        LeaveDrag();
}

void TListView::SetCheckboxes(bool Value)
{
    if (Value == FCheckboxes)
        return;
    FCheckboxes = Value;
    for (int i = 0; i < FItems.Count(); ++i)
        if (TListItem* item = FItems.Item(i))
            item->ShowCheck(Value);
}

TListItem* TListView::Selected() const
{
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (range.parent().isValid())
            continue;
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return first < 0 ? nullptr : FItems.Item(first);
}

void TListView::SetSelected(TListItem* Item)
{
    if (!Item) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->select(indexFromItem(Item),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

TListItem* TListView::ItemFocused() const
{
    QTreeWidgetItem* item = currentItem();
    return item && item->type() == TListItem::ItemType ? static_cast<TListItem*>(item) : nullptr;
}

void TListView::SetItemFocused(TListItem* Item)
{
    selectionModel()->setCurrentIndex(Item ? indexFromItem(Item) : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
}

TListItem* TListView::DropTarget() const
{
    if (!FDropTarget.isValid())
        return nullptr;
    return FItems.Item(FDropTarget.row());
}

void TListView::SetDropTarget(TListItem* Item)
{
    const QModelIndex index = Item ? indexFromItem(Item) : QModelIndex();
    if (index == FDropTarget)
        return;
    FDropTarget = index;
    viewport()->update();
}

TListItem* TListView::GetItemAt(int X, int Y) const
{
    if (!viewport()->rect().contains(X, Y))
        return nullptr;
    return FItems.Item(indexAt(QPoint(X, Y)).row());
}

void TListView::HitTest(TLVHitTestInfo& Info) const
{
    const QRect area = viewport()->rect();
    const QPoint p = Info.pt;
    Info.flags = 0;
    Info.iItem = -1;
    Info.iSubItem = 0;
    if (p.x() < area.left())
        Info.flags |= LVHT_TOLEFT;
    else if (p.x() > area.right())
        Info.flags |= LVHT_TORIGHT;
    if (p.y() < area.top())
        Info.flags |= LVHT_ABOVE;
    else if (p.y() > area.bottom())
        Info.flags |= LVHT_BELOW;
    if (Info.flags != 0)
        return;
    const QModelIndex index = indexAt(p);
    if (!index.isValid() || !FItems.Item(index.row())) {
        Info.flags = LVHT_NOWHERE;
        return;
    }
    // The whole row counts as the row: its flags never equal the lone
    // state-icon bit, which shares its value with LVHT_ABOVE.
    Info.flags = LVHT_ONITEM;
    Info.iItem = index.row();
    Info.iSubItem = index.column();
}

void TListView::VScroll(int ScrollCode)
{
    if (ScrollCode == SB_LINEUP)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (ScrollCode == SB_LINEDOWN)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void TListView::Update()
{
    if (isVisible())
        viewport()->repaint();
}

TListView::TDropMark TListView::DropMarkFor(const TListItem*) const
{
    return TDropMark::Row;
}

void TListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const
{
    if (FDropTarget.isValid() && !index.parent().isValid() && index.row() == FDropTarget.row() &&
        DropMarkFor(DropTarget()) == TDropMark::Row) {
        QStyleOptionViewItem highlighted(option);
        highlighted.state |= QStyle::State_Selected;
        QTreeWidget::drawRow(painter, highlighted, index);
        return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

void TListView::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    const TListItem* target = DropTarget();
    if (!target)
        return;
    const TDropMark mark = DropMarkFor(target);
    if (mark != TDropMark::Above && mark != TDropMark::Below)
        return;
    // A line across the rows at the edge where the row will land, with a
    // short upright at each end, in the selection's colour.
    const QRect row = visualItemRect(target);
    const int edge = mark == TDropMark::Above ? row.top() : row.bottom() + 1;
    const int width = viewport()->width();
    const QColor colour = palette().color(QPalette::Highlight);
    QPainter painter(viewport());
    painter.fillRect(QRect(0, edge - 1, width, 2), colour);
    painter.fillRect(QRect(0, edge - 4, 2, 8), colour);
    painter.fillRect(QRect(width - 2, edge - 4, 2, 8), colour);
}

// ---------------------------------------------------------------- notifications

void TListView::MouseDown(TMouseButton, TShiftState, int, int) {}

void TListView::DragOver(QObject*, int, int, TDragState, bool& Accept)
{
    // A list that does not handle drops is no drop target.
    Accept = false;
}

void TListView::DragDrop(QObject*, int, int) {}

void TListView::DoEndDrag(QObject*, int, int) {}

// ---------------------------------------------------------------- mouse

void TListView::mousePressEvent(QMouseEvent* event)
{
    if (FForwarding) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    Press(event, false);
}

void TListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click is a press like any other; the
    // list's handling of it tells the two apart by time.
    Press(event, true);
}

void TListView::ForwardPress(QMouseEvent* event, bool isDouble)
{
    // The tree view turns a double-click into a press of its own now and then;
    // that one must reach the tree view alone, not MouseDown a second time.
    FForwarding = true;
    try {
        if (isDouble)
            QTreeWidget::mouseDoubleClickEvent(event);
        else
            QTreeWidget::mousePressEvent(event);
    } catch (...) {
        FForwarding = false;
        throw;
    }
    FForwarding = false;
}

void TListView::Press(QMouseEvent* event, bool isDouble)
{
    NotePointer(event);
    if (Dragging()) {
        // While a row is carried, other buttons do nothing.
        event->accept();
        return;
    }
    const bool left = event->button() == Qt::LeftButton;
    if (left) {
        FDragPress = false;
        const TListItem* selected = Selected();
        FSelectedBeforePress = selected ? indexFromItem(selected) : QModelIndex();
        FCurrentBeforePress = currentIndex();
    }
    // The press selects the row under it before MouseDown is told.
    ForwardPress(event, isDouble);
    event->accept();

    TMouseButton button;
    switch (event->button()) {
    case Qt::LeftButton:
        button = mbLeft;
        break;
    case Qt::RightButton:
        button = mbRight;
        break;
    case Qt::MiddleButton:
        button = mbMiddle;
        break;
    default:
        return;
    }
    const QPoint p = event->position().toPoint();
    MouseDown(button, ShiftOf(event, isDouble), p.x(), p.y());
    if (left)
        FDragPress = Dragging();
}

void TListView::mouseMoveEvent(QMouseEvent* event)
{
    NotePointer(event);
    switch (FDragPhase) {
    case TDragPhase::Waiting: {
        const QPoint moved = FPointer - FDragOrigin;
        if (std::abs(moved.x()) >= FDragThreshold || std::abs(moved.y()) >= FDragThreshold)
            StartMoving();
        event->accept();
        return;
    }
    case TDragPhase::Moving:
        DragTo(FPointer);
        event->accept();
        return;
    case TDragPhase::None:
        break;
    }
    if (FDragPress) {
        // The drag of this press ended early, the button is still held: the
        // tree view must not take the moves for a selecting drag of its own.
        if (event->buttons() & Qt::LeftButton) {
            event->accept();
            return;
        }
        FDragPress = false;   // let go somewhere we were not told of
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TListView::mouseReleaseEvent(QMouseEvent* event)
{
    NotePointer(event);
    if (event->button() != Qt::LeftButton) {
        // While a row is carried, other buttons do nothing.
        if (Dragging())
            event->accept();
        else
            QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    const bool dragPress = FDragPress;
    if (Dragging()) {
        if (FDragPhase == TDragPhase::Moving) {
            DragTo(FPointer);
            // DragOver may have ended the drag itself.
            if (Dragging())
                FinishDrag(true);
        } else {
            // Released before the pointer went far enough: no drag took place.
            FinishDrag(false);
        }
    }
    FDragPress = false;
    if (!dragPress) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    // The tree view finishes the click it began at the press (a check box,
    // for one, changes on release). A press on a row that was selected
    // already leaves the tree view to select the row under the pointer now,
    // which after a drag is some other row; the drag has settled the
    // selection, so it stays.
    const TListItem* selected = Selected();
    const QPersistentModelIndex selection = selected ? indexFromItem(selected) : QModelIndex();
    const QPersistentModelIndex current = currentIndex();
    QTreeWidget::mouseReleaseEvent(event);
    RestoreSelection(selection, current);
}

void TListView::RestoreSelection(const QPersistentModelIndex& Selection, const QPersistentModelIndex& Current)
{
    // Only what differs is set, so an unchanged selection raises no signals.
    QItemSelectionModel* model = selectionModel();
    if (Selection.isValid()) {
        if (model->selectedRows().size() != 1 || !model->isRowSelected(Selection.row(), Selection.parent()))
            model->select(Selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else if (model->hasSelection()) {
        model->clearSelection();
    }
    if (currentIndex() != Current)
        model->setCurrentIndex(Current, QItemSelectionModel::NoUpdate);
}

void TListView::hideEvent(QHideEvent* event)
{
    // A hidden list cannot show where a drop would go.
    if (Dragging())
        EndDrag(false);
    QTreeWidget::hideEvent(event);
}

bool TListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        const int old = static_cast<QResizeEvent*>(event)->oldSize().width();
        const bool handled = QTreeWidget::viewportEvent(event);
        FitColumns(FColumnsFitted ? old : 0);
        FColumnsFitted = viewport()->width() > 0;
        return handled;
    }
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    // Over a row the row's tip (its full text) would hide the list's own
    // wherever there are rows; so the list's tip follows the row's.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    QStringList tips;
    if (const QString own = index.data(Qt::ToolTipRole).toString(); !own.isEmpty())
        tips << own;
    if (!toolTip().isEmpty())
        tips << toolTip();
    if (tips.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tips.join(QStringLiteral("\n\n")), viewport(), visualRect(index));
    return true;
}

bool TListView::eventFilter(QObject* watched, QEvent* event)
{
    if (Dragging()) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // While the mouse carries a row the keyboard does nothing but
            // Esc, which puts the row back.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                EndDrag(false);
            return true;
        case QEvent::WindowBlocked:
        case QEvent::WindowDeactivate:
            // A modal box over the window (a shortcut's question, Alt+F4's),
            // or another window taking the keyboard: the drag ends as Esc
            // ends it, or the grab and this filter would keep every key and
            // click from the box.
            if (watched == window())
                EndDrag(false);
            break;
        default:
            break;
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the drag

void TListView::BeginDrag(bool Immediate, int Threshold)
{
    if (Dragging())
        return;
    FDragThreshold = Threshold < 0 ? QApplication::startDragDistance() : Threshold;
    // A drag asked for outside the list's own mouse events starts where the
    // pointer is.
    if (!FPointerSeen)
        FPointer = QCursor::pos();
    FDragOrigin = FPointer;
    FDragTarget = nullptr;
    FDragAccepted = false;
    FDragPhase = TDragPhase::Waiting;
    // The grab keeps the release coming here wherever the pointer goes.
    if (viewport()->isVisible())
        viewport()->grabMouse();
    qApp->installEventFilter(this);
    if (Immediate)
        StartMoving();
}

void TListView::EndDrag(bool Drop)
{
    if (!Dragging())
        return;
    if (Drop && FDragPhase == TDragPhase::Moving) {
        DragTo(FPointer);
        if (!Dragging())
            return;
    }
    FinishDrag(Drop);
}

void TListView::StartMoving()
{
    FDragPhase = TDragPhase::Moving;
    if (!FCursorSet) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ForbiddenCursor));
        FCursorSet = true;
    }
    DragTo(FPointer);
}

TListView* TListView::FindDragTarget(QPoint globalPos) const
{
    for (QWidget* w = QApplication::widgetAt(globalPos); w; w = w->parentWidget()) {
        if (auto* list = qobject_cast<TListView*>(w))
            return list->isEnabled() ? list : nullptr;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void TListView::NotePointer(const QMouseEvent* event)
{
    FPointer = event->globalPosition().toPoint();
    FPointerSeen = true;
}

QPoint TListView::ClientPoint(QPoint globalPos) const
{
    return viewport()->mapFromGlobal(globalPos);
}

void TListView::DragTo(QPoint globalPos)
{
    TListView* target = FindDragTarget(globalPos);
    TDragState state = dsDragMove;
    if (target != FDragTarget) {
        if (TListView* old = FDragTarget) {
            old->SetDropTarget(nullptr);
            const QPoint p = old->ClientPoint(globalPos);
            bool ignored = false;
            old->DragOver(this, p.x(), p.y(), dsDragLeave, ignored);
            if (FDragPhase != TDragPhase::Moving)
                return;
        }
        FDragTarget = target;
        state = dsDragEnter;
    }
    bool accept = false;
    if (target) {
        const QPoint p = target->ClientPoint(globalPos);
        accept = true;
        target->DragOver(this, p.x(), p.y(), state, accept);
        if (FDragPhase != TDragPhase::Moving)
            return;
        target->SetDropTarget(accept ? target->GetItemAt(p.x(), p.y()) : nullptr);
    }
    FDragAccepted = accept;
    QGuiApplication::changeOverrideCursor(QCursor(accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor));
}

void TListView::LeaveDrag()
{
    FDragPhase = TDragPhase::None;
    if (QWidget::mouseGrabber() == viewport())
        viewport()->releaseMouse();
    if (qApp)
        qApp->removeEventFilter(this);
    if (FCursorSet && qApp) {
        QGuiApplication::restoreOverrideCursor();
        FCursorSet = false;
    }
    if (FDragTarget)
        FDragTarget->SetDropTarget(nullptr);
    FDragTarget = nullptr;
    FDragAccepted = false;
}

void TListView::FinishDrag(bool drop)
{
    const bool moved = FDragPhase == TDragPhase::Moving;
    QPointer<TListView> over = FDragTarget;
    QPointer<TListView> target = drop && moved && FDragAccepted ? FDragTarget : nullptr;
    const QPoint globalPos = FPointer;
    LeaveDrag();
    // A drag that got under way and landed on no list changes nothing, not
    // even the selection that its press made.
    if (moved && !target && FDragPress)
        RestoreSelection(FSelectedBeforePress, FCurrentBeforePress);

    if (!target && over) {
        const QPoint p = over->ClientPoint(globalPos);
        bool ignored = false;
        over->DragOver(this, p.x(), p.y(), dsDragLeave, ignored);
    }
    const QPoint p = target ? target->ClientPoint(globalPos) : ClientPoint(globalPos);
    // The drop comes first, then the end of the drag, also when the drop
    // fails: the source must always learn that its drag is over.
    try {
        if (target)
            target->DragDrop(this, p.x(), p.y());
    } catch (...) {
        DoEndDrag(target.data(), p.x(), p.y());
        throw;
    }
    DoEndDrag(target.data(), p.x(), p.y());
}
