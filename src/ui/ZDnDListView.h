#pragma once
// TZDnDListView: a report list whose rows the user puts in order by dragging
// a row onto another row (it lands just before that row; on the last row the
// user chooses before or after), or from the keyboard with Alt+Up and
// Alt+Down. While a drag is under way (from the press that begins it to its
// end, the last-row question included) a timer scrolls the list a line at a
// time when the pointer is directly above or below it. OnDnDSuccess follows
// every completed move.
//
// Filling and reading the rows:
//     TListItem* row = list->Items().Add();
//     row->SetCaption(origin);
//     row->SubItems().Add(target);
//     ...
//     for (int i = 0; i < list->Items().Count(); ++i)
//         use(list->Items()[i]->Caption(), list->Items()[i]->SubItems()[0]);

#include "ui/ListViewBase.h"
#include "ui/Timer.h"

#include <cstdint>
#include <memory>

class TZDnDListView : public TListView {
    Q_OBJECT
public:
    explicit TZDnDListView(QWidget* AOwner = nullptr);
    ~TZDnDListView() override;

    // Auto-scroll period in milliseconds; 0 means the list never scrolls by itself.
    int TimerInterval() const { return FTimerInterval; }
    void SetTimerInterval(int Value);

    // False turns reordering off: presses begin no drag, drops change nothing.
    bool AcceptDnD() const { return FAcceptDnD; }
    void SetAcceptDnD(bool Value);

    // Raised with the list as Sender after every completed move.
    const TNotifyEvent& OnDnDSuccess() const { return FOnDnDSuccess; }
    void SetOnDnDSuccess(TNotifyEvent Value) { FOnDnDSuccess = std::move(Value); }

    // Pixels the pointer must move with the button held before a drag
    // begins; 0 or less begins it at the press.
    int DnDThreshold() const { return FDnDThreshold; }
    void SetDnDThreshold(int Value) { FDnDThreshold = Value; }

    // Counts from now as the last press, for the double-click guard.
    void InitDrag();

    void DragDrop(QObject* Source, int X, int Y) override;
    void DragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    // One auto-scroll step: a line up while the pointer is directly above
    // the rows, a line down while it is directly below them.
    void AutoScrollTick(TObject* Sender);

    // A dragged row lands just before the row under the pointer, or after
    // the last row; on itself it stays where it is.
    TDropMark DropMarkFor(const TListItem* Target) const override;

    // The auto-scroll timer, to look at.
    const TTimer& AutoScrollTimer() const { return *FTimer; }

protected:
    void DoEndDrag(QObject* Target, int X, int Y) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TListItem* MoveRow(TListItem* Row, bool Append, int Before);

    std::unique_ptr<TTimer> FTimer;
    std::uint32_t FLastMouseDown = 0;   // tick count of the last press that counted
    std::int32_t FTimerInterval = 150;
    std::int32_t FDnDThreshold = 0;
    bool FAcceptDnD = true;
    TNotifyEvent FOnDnDSuccess;
};
