// The list view's item model and display: rows, their texts and check
// marks, columns, selection, hit tests and scrolling. Its mouse handling and
// drag are in ListViewDrag.cpp.

#include "ui/ListViewBase.h"

#include "ui/QtAnsi.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <stdexcept>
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
