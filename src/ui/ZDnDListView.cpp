#include "ui/ZDnDListView.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "ui/QtAnsi.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>

TZDnDListView::TZDnDListView(QWidget* AOwner) : TListView(AOwner)
{
    FTimer = std::make_unique<TTimer>();
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer([this](TObject* Sender) { AutoScrollTick(Sender); });
    SetTimerInterval(150);
    FAcceptDnD = true;

    // How to reorder, for those who point and for assistive technology.
    const QString howTo = UiText(
        "行の順番を変えるには、行を選んで Alt+上矢印キーで1つ上へ、Alt+下矢印キーで1つ下へ"
        "移します。マウスでは、行を別の行の上へドラッグすると、その行の前に移ります。");
    setAccessibleName(UiText("並べ替えできる一覧"));
    setAccessibleDescription(howTo);
    setToolTip(howTo);
}

TZDnDListView::~TZDnDListView()
{
    // The timer goes first, so that no tick reaches a list being torn down.
    FTimer.reset();
}

void TZDnDListView::SetTimerInterval(int Value)
{
    FTimerInterval = Value;
    FTimer->SetInterval(Value);
}

void TZDnDListView::SetAcceptDnD(bool Value)
{
    FAcceptDnD = Value;
}

void TZDnDListView::InitDrag()
{
    FLastMouseDown = CurrentClock().TickCount();
}

void TZDnDListView::MouseDown(TMouseButton Button, TShiftState, int X, int Y)
{
    if (!FAcceptDnD)
        return;
    if (Items().Count() < 2)
        return;
    if (Button == mbLeft && GetItemAt(X, Y)) {
        const std::uint32_t elapsed = CurrentClock().TickCount() - FLastMouseDown;
        const auto doubleClickTime =
            static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        if (elapsed < doubleClickTime) {
            // The second press of a double-click carries nothing, and with
            // no drag the timer stays off: left on, it would scroll the list
            // whenever the pointer rests on the header or below the rows.
            EndDrag(false);
        } else {
            if (FDnDThreshold > 0)
                BeginDrag(false, FDnDThreshold);
            else
                BeginDrag(true, -1);
            FTimer->SetEnabled(true);
        }
    }
    FLastMouseDown = CurrentClock().TickCount();
}

void TZDnDListView::DragOver(QObject* Source, int, int, TDragState, bool& Accept)
{
    if (FAcceptDnD && dynamic_cast<TZDnDListView*>(Source)) {
        Accept = true;
        Update();
    }
}

void TZDnDListView::DragDrop(QObject* Source, int X, int Y)
{
    if (!FAcceptDnD)
        return;
    TListItem* dragged = Selected();
    if (!dragged)
        return;
    if (!dynamic_cast<TZDnDListView*>(Source))
        return;
    TListItem* target = GetItemAt(X, Y);
    if (!target)
        return;
    if (target->Index() == dragged->Index())
        return;

    bool append = false;
    if (target->Index() == Items().Count() - 1) {
        static const AnsiString text =
            Ansi("一番最後の項目です\r\nこの項目の後ろに追加しますか(一番最後にしますか)？");
        static const AnsiString caption = Ansi("追加場所");
        const int answer = Dialogs().MessageBox(static_cast<HWND>(static_cast<QWidget*>(this)), text,
                                                caption, MB_YESNO | MB_ICONQUESTION);
        append = answer != IDNO;
    }
    // The target's place is read after the question: the list may have
    // scrolled meanwhile, but the row dropped on is still the same row.
    TListItem* moved = MoveRow(dragged, append, append ? 0 : target->Index());
    SetSelected(moved);
    SetItemFocused(Selected());
    if (FOnDnDSuccess)
        FOnDnDSuccess(this);
}

TListView::TDropMark TZDnDListView::DropMarkFor(const TListItem* Target) const
{
    const TListItem* dragged = Selected();
    if (!FAcceptDnD || !Target || !dragged || Target == dragged)
        return TDropMark::None;
    // The last row asks before or after; after is the answer that a plain
    // Enter gives.
    return Target->Index() == Items().Count() - 1 ? TDropMark::Below : TDropMark::Above;
}

TListItem* TZDnDListView::MoveRow(TListItem* Row, bool Append, int Before)
{
    // A new row takes the place, with the texts, the image and (when check
    // boxes show) the check mark; the old row goes.
    TListItem* copy = Append ? Items().Add() : Items().Insert(Before);
    copy->SetCaption(Row->Caption());
    copy->SubItems().Assign(Row->SubItems());
    copy->SetImageIndex(Row->ImageIndex());
    if (Checkboxes())
        copy->SetChecked(Row->Checked());
    Row->Delete();
    return copy;
}

void TZDnDListView::DoEndDrag(QObject*, int, int)
{
    FTimer->SetEnabled(false);
}

void TZDnDListView::AutoScrollTick(TObject*)
{
    TLVHitTestInfo info;
    info.pt = viewport()->mapFromGlobal(QCursor::pos());
    HitTest(info);
    if (info.flags == LVHT_ABOVE)
        VScroll(SB_LINEUP);
    else if (info.flags == LVHT_BELOW)
        VScroll(SB_LINEDOWN);
}

void TZDnDListView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool up = event->key() == Qt::Key_Up;
    const bool down = event->key() == Qt::Key_Down;
    if (!FAcceptDnD || mods != Qt::AltModifier || !(up || down)) {
        TListView::keyPressEvent(event);
        return;
    }
    // Alt+Up and Alt+Down move the selected row one place, as a drag of it
    // would: the same new row, selected and focused, and the same event.
    event->accept();
    TListItem* row = Selected();
    if (!row)
        return;
    const int index = row->Index();
    const int count = Items().Count();
    TListItem* moved = nullptr;
    if (up && index > 0)
        moved = MoveRow(row, false, index - 1);
    else if (down && index < count - 1)
        moved = index + 2 < count ? MoveRow(row, false, index + 2) : MoveRow(row, true, 0);
    if (!moved)
        return;
    SetSelected(moved);
    SetItemFocused(Selected());
    // Unlike a drop, which happens where the user looks, a key can carry the
    // row out of sight; keep it in view.
    scrollToItem(moved);
    if (FOnDnDSuccess)
        FOnDnDSuccess(this);
}
