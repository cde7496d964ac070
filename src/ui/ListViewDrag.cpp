// The list view's mouse handling and its drag of its own: the
// notifications, the press that may begin a drag, the grab while a row is
// carried, the drop and the cancel.

#include "ui/ListViewBase.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cstdlib>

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

// A list that goes while it carries a row lets go of the mouse and the
// drop target first.
TListView::~TListView()
{
    if (Dragging())
        LeaveDrag();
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
