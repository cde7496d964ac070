/*
 * Exercises a list whose rows the user reorders by dragging or with Alt+arrow keys. The fixture
 * fills the list with lettered rows, and the tests send it mouse and key events or call its drag
 * methods directly, then read back the row order, the selection, the auto-scroll timer, the
 * questions asked and the success notifications. Time is a manual clock that the tests move on
 * themselves, because the list begins no drag on a press that follows another too soon; gestures
 * are therefore set apart with Later(). Questions are answered from a script.
 */
#include "ui/ZDnDListView.h"

#include "ListTestSupport.h"
#include "support/ManualClock.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace listtest;

// Table rows print as their names in test output.
template <typename TCase>
    requires requires(const TCase& c) { c.name; }
void PrintTo(const TCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture sets this in Qt's style hints, and the tick tables below are built on it: a press
// 399 ms after the last one is too soon, one at 400 counts as new.
constexpr int kDoubleClickTime = 400;

// Scripted answers, with a chance to act while the question is open.
class TAskingDialogs : public TScriptedDialogs {
public:
    std::function<void()> whileAsking;
    // Runs the hook, if one is set, before the base class gives its scripted answer. For the list
    // the question is therefore still open while the hook acts.
    int MessageBox(HWND owner, const AnsiString& text, const AnsiString& caption,
                   unsigned style) override
    {
        if (whileAsking)
            whileAsking();
        return TScriptedDialogs::MessageBox(owner, text, caption, style);
    }
};

class ZDnDListView : public testing::Test {
protected:
    ZDnDListView()
    {
        // A start far from zero. A list that has seen no press behaves as if the last one had come
        // at tick 0, so with a clock near 0 the first press would look like the second of a
        // double-click.
        clock.ticks = 1'000'000;
        savedDoubleClickTime = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(kDoubleClickTime);
    }
    // The interval belongs to the whole application, so the old value goes back for the tests that
    // run after this one.
    ~ZDnDListView() override
    {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedDoubleClickTime);
    }

    void SetUp() override
    {
        // As the wizard sets up its list.
        TListColumn* origin = list.Columns().Add();
        origin->SetCaption(Ansi("移行元プロジェクトファイル"));
        origin->SetAutoSize(true);
        TListColumn* target = list.Columns().Add();
        target->SetCaption(Ansi("移行先プロジェクトファイル"));
        target->SetAutoSize(true);
        Fill("ABCD");
        list.SetOnDnDSuccess([this](TObject* sender) { successes.push_back(sender); });
        // At this size the four rows leave empty space under the last one, which BelowLastRow aims
        // at, while 26 rows do not fit, which the scrolling tests need.
        ShowAt(list, QRect(100, 100, 465, 181));
    }
    // Runs even after a failed ASSERT in the test, so a test stopped in mid-drag does not leave a
    // button held for the next one. No override cursor or mouse grab may be left behind either,
    // since both act on the whole application.
    void TearDown() override
    {
        ReleaseAllButtons(list);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }

    // Rows "A", "B", ... with the second column "a", "b", ... and each row's
    // own data, so that a pair split or data carried over shows.
    void Fill(const std::string& letters)
    {
        list.Items().Clear();
        for (char c : letters) {
            TListItem* row = list.Items().Add();
            row->SetCaption(std::string(1, c));
            row->SubItems().Add(std::string(1, static_cast<char>(std::tolower(c))));
            row->SetData(Tag(c));
        }
    }
    // A distinct address for each capital letter, 'A' giving tags[0] and 'Z' tags[25]; other
    // characters have no place in the array. The pointers are compared, not read through.
    void* Tag(char c) { return &tags[c - 'A']; }

    // The captions in order, after checking that every pair stayed together.
    std::string Order()
    {
        // Each row must still have its own lower-case partner: when the captions read BACD, the
        // second column must read bacd.
        for (int i = 0; i < list.Items().Count(); ++i) {
            TListItem* row = list.Items()[i];
            EXPECT_EQ(row->SubItems().Count(), 1);
            EXPECT_EQ(row->SubItems()[0],
                      std::string(1, static_cast<char>(std::tolower(row->Caption()[0]))));
        }
        return Captions(list);
    }

    void Later(std::uint32_t ms) { clock.ticks += ms; }
    // Enabled is not the same as running: with an interval of 0 the timer is enabled during a drag
    // but does not tick.
    bool TimerOn() const { return list.AutoScrollTimer().Enabled(); }
    // A point on the screen outside the list, which is shown at (100, 100); in viewport
    // coordinates both its parts are negative.
    QPoint Nowhere() const { return list.viewport()->mapFromGlobal(QPoint(20, 20)); }

    // The ten seconds put the press clear of earlier ones, so the double-click guard lets the drag
    // begin.
    void DragRow(int from, QPoint to)
    {
        Later(10'000);
        Press(list, RowPoint(list, from));
        Move(list, to);
        Release(list, to);
    }

    int tags[26] = {};
    // The order of these members matters: scopedClock is built on clock, and both are in place
    // before list is constructed and outlive it.
    TManualClock clock;
    TScopedClock scopedClock {clock};
    int savedDoubleClickTime = 0;
    TAskingDialogs dialogs;
    TZDnDListView list;
    std::vector<TObject*> successes;
};

TEST_F(ZDnDListView, StartsAsTheWizardExpects)
{
    // A second list, since the fixture's own has already been given columns, rows and a handler.
    TZDnDListView fresh;
    EXPECT_EQ(fresh.TimerInterval(), 150);
    EXPECT_EQ(fresh.AutoScrollTimer().Interval(), 150);
    EXPECT_FALSE(fresh.AutoScrollTimer().Enabled());
    EXPECT_TRUE(fresh.AcceptDnD());
    EXPECT_EQ(fresh.DnDThreshold(), 0);
    EXPECT_FALSE(fresh.OnDnDSuccess());
    EXPECT_FALSE(fresh.Dragging());
    // The keyboard way is told to assistive technology.
    EXPECT_FALSE(fresh.accessibleName().isEmpty());
    EXPECT_TRUE(fresh.accessibleDescription().contains(QString::fromUtf8("Alt+上矢印キー")));
    EXPECT_TRUE(fresh.accessibleDescription().contains(QString::fromUtf8("Alt+下矢印キー")));
}

// The keyboard way shows in the tip wherever the pointer rests on the list:
// on a row below the row's full text, elsewhere alone.
TEST_F(ZDnDListView, ItsTipTellsHowToReorder)
{
    const QString howTo = list.toolTip();
    EXPECT_TRUE(howTo.contains(QString::fromUtf8("Alt+上矢印キー")));
    EXPECT_TRUE(howTo.contains(QString::fromUtf8("Alt+下矢印キー")));
    const auto tipAt = [&](QPoint at) {
        // Asks for the tip as Qt does, by a help event to the viewport, without waiting for the
        // pointer to rest. Over row B the text is B, an empty line and the hint; over empty space
        // the hint stands alone.
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(tipAt(RowPoint(list, 1)), QStringLiteral("B\n\n") + howTo);
    EXPECT_EQ(tipAt(BelowLastRow(list)), howTo);
    QToolTip::hideText();
}

// ------------------------------------------------------------------ moves by mouse

struct TMoveCase {
    const char* name;
    int from;
    int onto;   // -1: below the last row
    std::vector<int> answers;
    const char* order;
    bool asked;
    bool moved;
    int selectedAfter;   // when moved
};

class MouseMove : public ZDnDListView, public testing::WithParamInterface<TMoveCase> {};

// The dragged row goes in before the row it is dropped on. When another row is dropped on the last
// one, the list asks first, and Yes puts the row behind it. Dropped on itself or on empty space,
// the row stays where it is and the handler is not called.
TEST_P(MouseMove, PutsTheRowBeforeTheRowDroppedOn)
{
    const TMoveCase& c = GetParam();
    dialogs.messageAnswers.assign(c.answers.begin(), c.answers.end());
    const char movedLetter = static_cast<char>('A' + c.from);

    DragRow(c.from, c.onto < 0 ? BelowLastRow(list) : RowPoint(list, c.onto));

    EXPECT_EQ(Order(), c.order);
    ASSERT_EQ(dialogs.messages.size(), c.asked ? 1u : 0u);
    if (c.asked) {
        const TScriptedDialogs::TMessage& m = dialogs.messages[0];
        EXPECT_EQ(m.text, Ansi("一番最後の項目です\r\nこの項目の後ろに追加しますか(一番最後にしますか)？"));
        EXPECT_EQ(m.caption, Ansi("追加場所"));
        // 0x24 is MB_YESNO (0x04) together with MB_ICONQUESTION (0x20).
        EXPECT_EQ(m.style, 0x24u);
        EXPECT_EQ(m.owner, static_cast<HWND>(static_cast<QWidget*>(&list)));
    }
    if (c.moved) {
        EXPECT_EQ(successes, std::vector<TObject*> {&list});
        ASSERT_NE(list.Selected(), nullptr);
        EXPECT_EQ(list.Selected()->Index(), c.selectedAfter);
        EXPECT_EQ(list.Selected()->Caption(), std::string(1, movedLetter));
        EXPECT_EQ(list.ItemFocused(), list.Selected());
        EXPECT_EQ(list.selectedItems().size(), 1);
    } else {
        EXPECT_TRUE(successes.empty());
    }
    // The moved row is a new row: its data stays behind. The others keep theirs.
    for (int i = 0; i < list.Items().Count(); ++i) {
        TListItem* row = list.Items()[i];
        const char letter = row->Caption()[0];
        EXPECT_EQ(row->Data(), c.moved && letter == movedLetter ? nullptr : Tag(letter)) << letter;
    }
    EXPECT_FALSE(TimerOn());
}

// B onto D lands behind D when answered Yes, ACDB, index 3, and before D when answered No, ACBD,
// index 2. C onto D answered No leaves the order ABCD, yet counts as a move: the row is made anew,
// loses its data, and the handler is called. That is why moved is a column of its own and is not
// derived from order.
INSTANTIATE_TEST_SUITE_P(
    Drops, MouseMove,
    testing::Values(TMoveCase {"AOntoC", 0, 2, {}, "BACD", false, true, 1},
                    TMoveCase {"DOntoB", 3, 1, {}, "ADBC", false, true, 1},
                    TMoveCase {"BOntoDAnsweredYes", 1, 3, {IDYES}, "ACDB", true, true, 3},
                    TMoveCase {"BOntoDAnsweredNo", 1, 3, {IDNO}, "ACBD", true, true, 2},
                    TMoveCase {"COntoDAnsweredNo", 2, 3, {IDNO}, "ABCD", true, true, 2},
                    TMoveCase {"COntoDAnsweredYes", 2, 3, {IDYES}, "ABDC", true, true, 3},
                    TMoveCase {"DOntoItself", 3, 3, {}, "ABCD", false, false, 0},
                    TMoveCase {"ABelowTheLastRow", 0, -1, {}, "ABCD", false, false, 0}),
    [](const auto& named) { return std::string(named.param.name); });

// The handler is optional: with none set, the move must go through all the same.
TEST_F(ZDnDListView, MovesAlsoWithoutAHandler)
{
    list.SetOnDnDSuccess(nullptr);
    DragRow(0, RowPoint(list, 2));
    EXPECT_EQ(Order(), "BACD");
}

struct TCheckCase {
    const char* name;
    bool checkboxes;
    bool checked;
    bool carried;
};

class CarriedState : public ZDnDListView, public testing::WithParamInterface<TCheckCase> {};

// The move makes a new row, so image and check mark have to be carried over to it. The image comes
// along in all three cases; the check mark does so only while checkboxes are shown, so a mark set
// on a list without them is lost.
TEST_P(CarriedState, TheMoveKeepsImageAndCheckMarkWhenShown)
{
    const TCheckCase& c = GetParam();
    list.SetCheckboxes(c.checkboxes);
    list.Items()[0]->SetChecked(c.checked);
    list.Items()[0]->SetImageIndex(7);

    DragRow(0, RowPoint(list, 2));

    ASSERT_EQ(Order(), "BACD");
    TListItem* moved = list.Items()[1];
    EXPECT_EQ(moved->Checked(), c.carried);
    if (c.checkboxes) {
        EXPECT_EQ(moved->checkState(0), c.carried ? Qt::Checked : Qt::Unchecked);
    }
    EXPECT_EQ(moved->ImageIndex(), 7);
    EXPECT_EQ(moved->Data(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    CheckMarks, CarriedState,
    testing::Values(TCheckCase {"CheckedWithCheckboxes", true, true, true},
                    TCheckCase {"UncheckedWithCheckboxes", true, false, false},
                    TCheckCase {"CheckedWithoutCheckboxes", false, true, false}),
    [](const auto& named) { return std::string(named.param.name); });

// ------------------------------------------------------------------ the selection a drag leaves

enum class TDragEnd { OnRow, BelowTheList, Escape };

struct TSelectionCase {
    const char* name;
    const char* rows;
    int clicked;   // the row a plain click selected before the drag
    // Differs from clicked where the drag starts on a row that was not selected. If such a drag is
    // cancelled, the clicked row must be the selected one again.
    int from;
    TDragEnd end;
    int onto;      // the row the drag ends on, or is on when Esc cancels it
    std::vector<int> answers;
    const char* order;
    char selected;   // selected and focused afterwards
};

class SelectionAfterADrag : public ZDnDListView, public testing::WithParamInterface<TSelectionCase> {};

// After a drop the moved row is the selected one; after a cancelled drag the
// selection is what it was before the press. The row the pointer was let go
// on, or a hidden row below the list, never ends up selected, so the
// keyboard goes on with the row the user moved.
TEST_P(SelectionAfterADrag, IsTheMovedRowOrWhatItWasBeforeThePress)
{
    const TSelectionCase& c = GetParam();
    Fill(c.rows);
    dialogs.messageAnswers.assign(c.answers.begin(), c.answers.end());
    list.setFocus();
    Later(10'000);
    Press(list, RowPoint(list, c.clicked));
    Release(list, RowPoint(list, c.clicked));
    ASSERT_EQ(list.Selected(), list.Items()[c.clicked]);

    // Keeps the click above and this press from counting as a double-click.
    Later(10'000);
    Press(list, RowPoint(list, c.from));
    // Thirty pixels under the list's outer edge, turned into viewport coordinates. With 26 rows,
    // hidden ones continue below that edge, so looking up a row by position could find one there.
    const QPoint below = list.viewport()->mapFromGlobal(list.mapToGlobal(QPoint(list.width() / 2, list.height() + 30)));
    switch (c.end) {
    case TDragEnd::OnRow:
        Move(list, RowPoint(list, c.onto));
        Release(list, RowPoint(list, c.onto));
        break;
    case TDragEnd::BelowTheList:
        Move(list, below);
        Release(list, below);
        break;
    case TDragEnd::Escape:
        Move(list, RowPoint(list, c.onto));
        QTest::keyClick(&list, Qt::Key_Escape);
        // Still held, the button sweeps over other rows before it is let go.
        Move(list, RowPoint(list, 0));
        Release(list, RowPoint(list, 0));
        break;
    }

    EXPECT_EQ(Order(), c.order);
    ASSERT_NE(list.Selected(), nullptr);
    const std::string letter(1, c.selected);
    EXPECT_EQ(list.Selected()->Caption(), letter);
    EXPECT_EQ(list.ItemFocused(), list.Selected());
    EXPECT_EQ(list.selectedItems().size(), 1);

    // A last check through the keyboard: Alt+Down, or Alt+Up from the last row, must carry the
    // same letter one place on. It fails if the row shown as selected and the row the keys act on
    // have come apart.
    const int at = list.Selected()->Index();
    const bool down = at + 1 < list.Items().Count();
    QTest::keyClick(&list, down ? Qt::Key_Down : Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(list.Items()[down ? at + 1 : at - 1]->Caption(), letter) << "Alt+arrow moves the same row";
}

// In OtherRowCancelledByEsc the click selects B and the press then lands on C; after Esc, B must
// be selected again. The two BelowTheList cases use the whole alphabet so that rows lie hidden
// under the lower edge; onto is not read for them.
INSTANTIATE_TEST_SUITE_P(
    Drags, SelectionAfterADrag,
    testing::Values(
        TSelectionCase {"SelectedRowOntoAnother", "ABCD", 0, 0, TDragEnd::OnRow, 2, {}, "BACD", 'A'},
        TSelectionCase {"SelectedRowUpOntoAnother", "ABCD", 3, 3, TDragEnd::OnRow, 1, {}, "ADBC", 'D'},
        TSelectionCase {"SelectedRowOntoTheLastAnsweredNo", "ABCD", 1, 1, TDragEnd::OnRow, 3, {IDNO}, "ACBD", 'B'},
        TSelectionCase {"SelectedRowOntoItself", "ABCD", 1, 1, TDragEnd::OnRow, 1, {}, "ABCD", 'B'},
        TSelectionCase {"UnselectedRowOntoAnother", "ABCD", 3, 0, TDragEnd::OnRow, 2, {}, "BACD", 'A'},
        TSelectionCase {"SelectedRowCancelledBelowTheList", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2, 2,
                        TDragEnd::BelowTheList, 0, {}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 'C'},
        TSelectionCase {"OtherRowCancelledBelowTheList", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2, 4,
                        TDragEnd::BelowTheList, 0, {}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 'C'},
        TSelectionCase {"SelectedRowCancelledByEsc", "ABCD", 1, 1, TDragEnd::Escape, 3, {}, "ABCD", 'B'},
        TSelectionCase {"OtherRowCancelledByEsc", "ABCD", 1, 2, TDragEnd::Escape, 3, {}, "ABCD", 'B'}),
    [](const auto& named) { return std::string(named.param.name); });

// ------------------------------------------------------------------ drops and drags that change nothing

enum class TSource { Self, OtherReorderable, PlainList, None };

struct TDropCase {
    const char* name;
    TSource source;
    bool acceptDnD;
    bool selection;
};

class WithSources : public ZDnDListView {
protected:
    QObject* SourceOf(TSource s)
    {
        switch (s) {
        case TSource::Self:
            return &list;
        case TSource::OtherReorderable:
            return &otherReorderable;
        case TSource::PlainList:
            return &plainList;
        case TSource::None:
            break;
        }
        return nullptr;
    }
    TZDnDListView otherReorderable;
    TListView plainList;
};

class IgnoredDrop : public WithSources, public testing::WithParamInterface<TDropCase> {};

// Each case breaks one condition of a drop that would otherwise count: a reorderable source,
// reordering switched on, a selected row. DragDrop is called directly, so no press and no clock
// are involved.
TEST_P(IgnoredDrop, ChangesNothingAndAsksNothing)
{
    const TDropCase& c = GetParam();
    list.SetAcceptDnD(c.acceptDnD);
    list.SetSelected(c.selection ? list.Items()[0] : nullptr);
    // Onto the last row, where a qualifying drop would ask.
    const QPoint last = RowPoint(list, 3);
    list.DragDrop(SourceOf(c.source), last.x(), last.y());
    EXPECT_EQ(Order(), "ABCD");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(successes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Drops, IgnoredDrop,
    testing::Values(TDropCase {"FromAPlainList", TSource::PlainList, true, true},
                    TDropCase {"WithoutASource", TSource::None, true, true},
                    TDropCase {"ReorderingOff", TSource::Self, false, true},
                    TDropCase {"NothingSelected", TSource::Self, true, false}),
    [](const auto& named) { return std::string(named.param.name); });

struct TOverCase {
    const char* name;
    TSource source;
    bool acceptDnD;
    bool acceptIn;
    bool acceptOut;
};

class DragOverSource : public WithSources, public testing::WithParamInterface<TOverCase> {};

// accept is passed by reference. For a drag from a reorderable list, this one or another, it
// becomes true; for other sources, and with reordering off, it keeps the value it came with. That
// is why the plain list and the switched-off list are tried with both true and false.
TEST_P(DragOverSource, AcceptsItsOwnKindAndNeverRefuses)
{
    const TOverCase& c = GetParam();
    list.SetAcceptDnD(c.acceptDnD);
    bool accept = c.acceptIn;
    list.DragOver(SourceOf(c.source), 5, 5, dsDragMove, accept);
    EXPECT_EQ(accept, c.acceptOut);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DragOverSource,
    testing::Values(TOverCase {"OwnDrag", TSource::Self, true, false, true},
                    TOverCase {"AnotherReorderableList", TSource::OtherReorderable, true, false, true},
                    TOverCase {"PlainListKeepsTrue", TSource::PlainList, true, true, true},
                    TOverCase {"PlainListKeepsFalse", TSource::PlainList, true, false, false},
                    TOverCase {"NoSource", TSource::None, true, false, false},
                    TOverCase {"ReorderingOffKeepsTrue", TSource::Self, false, true, true},
                    TOverCase {"ReorderingOffKeepsFalse", TSource::Self, false, false, false}),
    [](const auto& named) { return std::string(named.param.name); });

// ------------------------------------------------------------------ presses

struct TIgnoredPressCase {
    const char* name;
    const char* rows;
    bool acceptDnD;
};

class IgnoredPress : public ZDnDListView, public testing::WithParamInterface<TIgnoredPressCase> {};

// With fewer than two rows, or with reordering off, no drag may begin. Such a press must leave no
// trace either: one tick later, a press on a list that can be reordered begins a drag at once.
TEST_P(IgnoredPress, BeginsNothingAndIsNotRemembered)
{
    const TIgnoredPressCase& c = GetParam();
    Fill(c.rows);
    list.SetAcceptDnD(c.acceptDnD);
    Later(10'000);
    // RowPoint needs a row to aim at, so an empty list gets a fixed point instead.
    const QPoint at = list.Items().Count() > 0 ? RowPoint(list, 0) : QPoint(20, 5);
    Press(list, at);
    EXPECT_FALSE(list.Dragging());
    EXPECT_FALSE(TimerOn());
    Release(list, at);

    // Had the press counted, this one would be the second of a double-click.
    Fill("ABCD");
    list.SetAcceptDnD(true);
    Later(1);
    Press(list, RowPoint(list, 1));
    EXPECT_TRUE(list.Dragging());
    Release(list, RowPoint(list, 1));
    EXPECT_EQ(Order(), "ABCD");
}

INSTANTIATE_TEST_SUITE_P(Presses, IgnoredPress,
                         testing::Values(TIgnoredPressCase {"NoRows", "", true},
                                         TIgnoredPressCase {"OneRow", "A", true},
                                         TIgnoredPressCase {"ReorderingOff", "ABCD", false}),
                         [](const auto& named) { return std::string(named.param.name); });

struct TLastPressCase {
    const char* name;
    Qt::MouseButton button;
    bool onRow;
    std::uint32_t later;   // until the left press on a row
    bool begins;
};

class LastPress : public ZDnDListView, public testing::WithParamInterface<TLastPressCase> {};

// A press with another button, or on empty space, begins no drag but still starts the time anew. A
// left press 399 ms after a right one therefore begins nothing, while one at 400 ms begins a drag.
TEST_P(LastPress, EveryCountedPressStartsTheDoubleClickTime)
{
    const TLastPressCase& c = GetParam();
    Later(10'000);
    const QPoint at = c.onRow ? RowPoint(list, 1) : BelowLastRow(list);
    Press(list, at, c.button);
    EXPECT_FALSE(list.Dragging());
    EXPECT_FALSE(TimerOn());
    Release(list, at, c.button);

    Later(c.later);
    Press(list, RowPoint(list, 2));
    EXPECT_EQ(list.Dragging(), c.begins);
    EXPECT_EQ(TimerOn(), c.begins);
    Release(list, RowPoint(list, 2));
    EXPECT_EQ(Order(), "ABCD");
}

INSTANTIATE_TEST_SUITE_P(
    Presses, LastPress,
    testing::Values(
        TLastPressCase {"RightThenLeftSoon", Qt::RightButton, true, kDoubleClickTime - 1, false},
        TLastPressCase {"RightThenLeftLater", Qt::RightButton, true, kDoubleClickTime, true},
        TLastPressCase {"MiddleThenLeftSoon", Qt::MiddleButton, true, kDoubleClickTime - 1, false},
        TLastPressCase {"LeftOnEmptySpaceThenLeftSoon", Qt::LeftButton, false, 10, false},
        TLastPressCase {"LeftOnEmptySpaceThenLeftLater", Qt::LeftButton, false, kDoubleClickTime,
                        true}),
    [](const auto& named) { return std::string(named.param.name); });

struct TGuardCase {
    const char* name;
    // When false, firstTick is not used and the list has seen no press before the one under test.
    bool firstPress;
    std::uint32_t firstTick;
    std::uint32_t secondTick;
    bool viaDoubleClickEvent;
    bool begins;
};

class DoubleClickGuard : public ZDnDListView, public testing::WithParamInterface<TGuardCase> {};

TEST_P(DoubleClickGuard, ASecondPressSoonAfterBeginsNoDrag)
{
    const TGuardCase& c = GetParam();
    if (c.firstPress) {
        clock.ticks = c.firstTick;
        Press(list, RowPoint(list, 0));
        EXPECT_TRUE(list.Dragging());
        Release(list, RowPoint(list, 0));   // a plain click: nothing moves
        EXPECT_FALSE(TimerOn());
    }
    clock.ticks = c.secondTick;
    // Qt reports the second press of a double-click as an event of its own kind, so that path is
    // tried as well as a plain second press.
    if (c.viaDoubleClickEvent)
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, RowPoint(list, 1));
    else
        Press(list, RowPoint(list, 1));
    EXPECT_EQ(list.Dragging(), c.begins);
    EXPECT_EQ(TimerOn(), c.begins) << "the timer runs while a drag does, and only then";
    Release(list, RowPoint(list, 1));
    EXPECT_FALSE(TimerOn());
    EXPECT_EQ(Order(), "ABCD");
    EXPECT_TRUE(successes.empty());
}

// Elapsed time must come out right across the wrap of the 32-bit tick count. From 0xFFFFFF00 to
// 0x10 is 0x110, 272 ms, still within the 400; to 0x200 it is 0x300, 768 ms, so a drag begins.
// Comparing the two ticks by size would take the later one for the earlier.
INSTANTIATE_TEST_SUITE_P(
    Ticks, DoubleClickGuard,
    testing::Values(
        TGuardCase {"FirstPressJustAfterSystemStart", false, 0, 100, false, false},
        TGuardCase {"FirstPressAfterConstruction", false, 0, 1'000'000, false, true},
        TGuardCase {"SecondPressWithinTheTime", true, 1'000'000, 1'000'399, false, false},
        TGuardCase {"SecondPressWhenTheTimeIsUp", true, 1'000'000, 1'000'400, false, true},
        TGuardCase {"DoubleClickEvent", true, 1'000'000, 1'000'200, true, false},
        TGuardCase {"AcrossTheTickWrap", true, 0xFFFF'FF00u, 0x10, false, false},
        TGuardCase {"LongAfterTheTickWrap", true, 0xFFFF'FF00u, 0x200, false, true}),
    [](const auto& named) { return std::string(named.param.name); });

// The threshold keeps the first drag waiting, with Dragging() already true. The second press comes
// 50 ms later while the button is still down, so it is given to MouseDown directly. It must call
// the drag off and stop the timer, and the release that follows must move nothing.
TEST_F(ZDnDListView, ASecondPressCancelsTheDragInProgress)
{
    list.SetDnDThreshold(5);
    Later(10'000);
    Press(list, RowPoint(list, 0));
    ASSERT_TRUE(list.Dragging());   // waiting for the pointer to move
    Later(50);
    const QPoint second = RowPoint(list, 1);
    list.MouseDown(mbLeft, ssLeft, second.x(), second.y());
    EXPECT_FALSE(list.Dragging());
    EXPECT_FALSE(TimerOn());
    Release(list, RowPoint(list, 0));
    EXPECT_FALSE(TimerOn());
    EXPECT_EQ(Order(), "ABCD");
}

// InitDrag notes the time as a press does: a press 399 ms later is still taken for the second of a
// double-click.
TEST_F(ZDnDListView, InitDragCountsAsAPress)
{
    Later(10'000);
    list.InitDrag();
    Later(kDoubleClickTime - 1);
    Press(list, RowPoint(list, 0));
    EXPECT_FALSE(list.Dragging());
    Release(list, RowPoint(list, 0));
}

struct TThresholdCase {
    const char* name;
    int threshold;
    QPoint moved;
    bool begun;
};

class Threshold : public ZDnDListView, public testing::WithParamInterface<TThresholdCase> {};

// The distance is judged on each axis alone. With a threshold of 5, a move by (4, -4) is not
// enough, though it is more than 5 in a straight line; (5, 0) and (0, -5) are. Zero or less begins
// the drag at the press. Dragging() is true from the press in all cases, so DropTarget() is what
// tells whether the drag is under way.
TEST_P(Threshold, DecidesWhenTheDragBegins)
{
    const TThresholdCase& c = GetParam();
    list.SetDnDThreshold(c.threshold);
    Later(10'000);
    const QPoint at = RowPoint(list, 1);
    Press(list, at);
    EXPECT_TRUE(list.Dragging());
    EXPECT_TRUE(TimerOn());
    Move(list, at + c.moved);
    // A drag under way highlights the row under the pointer.
    EXPECT_EQ(list.DropTarget(), c.begun ? list.Items()[1] : nullptr);
    Release(list, at + c.moved);
    EXPECT_EQ(Order(), "ABCD");
    EXPECT_FALSE(TimerOn());
}

INSTANTIATE_TEST_SUITE_P(Distances, Threshold,
                         testing::Values(TThresholdCase {"ZeroAtThePress", 0, {0, 0}, true},
                                         TThresholdCase {"NegativeAtThePress", -3, {0, 0}, true},
                                         TThresholdCase {"FiveNotReached", 5, {4, -4}, false},
                                         TThresholdCase {"FiveAcross", 5, {5, 0}, true},
                                         TThresholdCase {"FiveUp", 5, {0, -5}, true}),
                         [](const auto& named) { return std::string(named.param.name); });

// During a drag a line shows where the row will land: along the top edge
// of the row under the pointer, or the bottom edge of the last row; on the
// dragged row itself nothing. The row under the pointer is not painted as
// if it were selected.
struct TMarkCase {
    const char* name;
    int onto;
    int lineAt;   // the row whose edge carries the line, or -1
    bool below;
};

class InsertionLine : public ZDnDListView, public testing::WithParamInterface<TMarkCase> {};

TEST_P(InsertionLine, ShowsWhereTheRowWillLand)
{
    const TMarkCase& c = GetParam();
    Later(10'000);
    Press(list, RowPoint(list, 0));
    Move(list, RowPoint(list, c.onto));
    ASSERT_TRUE(list.Dragging());
    // The picture is taken while the drag is on. The drag is then ended outside the list before
    // the pixels are checked, so the order stays as it was and the row rectangles read below still
    // fit the picture.
    const QImage shown = list.viewport()->grab().toImage();
    Release(list, Nowhere());
    list.EndDrag(false);

    const QColor highlight = list.palette().color(QPalette::Highlight);
    const auto isHighlight = [&](int x, int y) { return shown.pixelColor(x, y) == highlight; };
    const int middle = list.viewport()->width() / 2;
    // Starts at 1 because row 0 is the dragged row, which the press selected; its highlight would
    // be no mistake.
    for (int row = 1; row < list.Items().Count(); ++row) {
        SCOPED_TRACE(row);
        const QRect r = list.visualItemRect(list.Items()[row]);
        // Right of the texts, in the row's own background.
        EXPECT_FALSE(isHighlight(r.right() - 8, r.center().y())) << "no row looks selected";
        // The line lies on the edge, a pixel to each side of it.
        const bool above = c.lineAt >= 0 && !c.below;
        EXPECT_EQ(isHighlight(middle, r.top()), above && row == c.lineAt);
        // Neighbouring rows share an edge, so a line above row 2 colours the top pixel of row 2
        // and the bottom pixel of row 1. A line below the last row shows at that row's bottom
        // alone.
        EXPECT_EQ(isHighlight(middle, r.bottom()), (above && row == c.lineAt - 1) || (c.below && row == c.lineAt));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, InsertionLine,
                         testing::Values(TMarkCase {.name = "AnotherRow", .onto = 2, .lineAt = 2, .below = false},
                                         TMarkCase {.name = "TheLastRow", .onto = 3, .lineAt = 3, .below = true},
                                         TMarkCase {.name = "ItsOwnRow", .onto = 0, .lineAt = -1, .below = false}),
                         [](const auto& named) { return std::string(named.param.name); });

// ------------------------------------------------------------------ the auto-scroll timer

enum class TEnding { DropOnRow, PlainClick, Escape, DropOutside };

struct TEndingCase {
    const char* name;
    TEnding ending;
    const char* order;
};

class TimerDuringDrag : public ZDnDListView, public testing::WithParamInterface<TEndingCase> {};

// The timer must be on from the press, stay on when the pointer leaves the list, and be off once
// the gesture is over. Esc stops it at once, before the button is let go, and the later release
// must not turn the cancelled drag into a drop.
TEST_P(TimerDuringDrag, RunsFromThePressToTheEndOfTheDrag)
{
    const TEndingCase& c = GetParam();
    EXPECT_FALSE(TimerOn());
    Later(10'000);
    Press(list, RowPoint(list, 0));
    EXPECT_TRUE(TimerOn());
    EXPECT_TRUE(list.AutoScrollTimer().Running());
    switch (c.ending) {
    case TEnding::DropOnRow:
        Move(list, RowPoint(list, 2));
        EXPECT_TRUE(TimerOn());
        Release(list, RowPoint(list, 2));
        break;
    case TEnding::PlainClick:
        Release(list, RowPoint(list, 0));
        break;
    case TEnding::Escape:
        Move(list, RowPoint(list, 2));
        QTest::keyClick(&list, Qt::Key_Escape);
        EXPECT_FALSE(TimerOn());
        Release(list, RowPoint(list, 2));
        break;
    case TEnding::DropOutside:
        Move(list, Nowhere());
        EXPECT_TRUE(TimerOn());
        Release(list, Nowhere());
        break;
    }
    EXPECT_FALSE(TimerOn());
    EXPECT_EQ(Order(), c.order);
    // In this table an unchanged order means that no move took place, so the expected count of
    // notifications follows from it.
    EXPECT_EQ(successes.size(), std::string(c.order) == "ABCD" ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Endings, TimerDuringDrag,
                         testing::Values(TEndingCase {"DropOnARow", TEnding::DropOnRow, "BACD"},
                                         TEndingCase {"PlainClick", TEnding::PlainClick, "ABCD"},
                                         TEndingCase {"Escape", TEnding::Escape, "ABCD"},
                                         TEndingCase {"DropOutsideTheList", TEnding::DropOutside,
                                                      "ABCD"}),
                         [](const auto& named) { return std::string(named.param.name); });

// An interval of 0 lets the timer be enabled without ticking. Setting 200 in mid-drag must then
// start the ticks without a new press.
TEST_F(ZDnDListView, TimerIntervalZeroNeverScrollsAndANewIntervalApplies)
{
    list.SetTimerInterval(0);
    EXPECT_EQ(list.AutoScrollTimer().Interval(), 0);
    Later(10'000);
    Press(list, RowPoint(list, 0));
    EXPECT_TRUE(TimerOn());
    EXPECT_FALSE(list.AutoScrollTimer().Running());

    list.SetTimerInterval(200);
    EXPECT_EQ(list.TimerInterval(), 200);
    EXPECT_TRUE(list.AutoScrollTimer().Running());
    // Turning reordering off does not stop a running timer.
    list.SetAcceptDnD(false);
    EXPECT_TRUE(list.AutoScrollTimer().Running());
    Release(list, RowPoint(list, 0));
    EXPECT_FALSE(TimerOn());
}

struct TScrollCase {
    const char* name;
    // A function and not a fixed point, because the size of the row area is known only once the
    // list is on screen. The lambdas in the table have no captures, so they convert to this
    // pointer type.
    QPoint (*where)(const QRect& rows);   // client point, given the row area
    int lines;
};

class AutoScroll : public ZDnDListView, public testing::WithParamInterface<TScrollCase> {};

TEST_P(AutoScroll, ScrollsOneLineOnlyDirectlyAboveOrBelow)
{
    Fill("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    list.scrollToItem(list.Items()[10], QAbstractItemView::PositionAtTop);
    ASSERT_EQ(list.GetItemAt(2, 2)->Index(), 10);
    const QRect rows = list.viewport()->rect();
    // The tick goes by the real pointer position, so the cursor itself is moved and no mouse event
    // is sent. Calling the tick by hand needs neither a drag nor a wait, and the row found at (2,
    // 2) is the top one before and after.
    QCursor::setPos(list.viewport()->mapToGlobal(GetParam().where(rows)));
    list.AutoScrollTick(nullptr);
    EXPECT_EQ(list.GetItemAt(2, 2)->Index(), 10 + GetParam().lines);
}

// The pointer has to be straight above or below the rows, near or far; past a corner, outside on
// both axes, nothing scrolls. QRect's bottom() is the last pixel inside, so bottom() + 1 in
// JustBelow is the first one outside.
INSTANTIATE_TEST_SUITE_P(
    Pointer, AutoScroll,
    testing::Values(
        TScrollCase {"OnTheHeader", [](const QRect& r) { return QPoint(r.center().x(), -3); }, -1},
        TScrollCase {"AboveTheList", [](const QRect& r) { return QPoint(r.left(), -60); }, -1},
        TScrollCase {"JustBelow", [](const QRect& r) { return QPoint(r.right(), r.bottom() + 1); },
                     1},
        TScrollCase {"FarBelow", [](const QRect& r) { return QPoint(r.center().x(), r.bottom() + 80); },
                     1},
        TScrollCase {"Inside", [](const QRect& r) { return r.center(); }, 0},
        TScrollCase {"Left", [](const QRect& r) { return QPoint(-2, r.center().y()); }, 0},
        TScrollCase {"Right", [](const QRect& r) { return QPoint(r.right() + 2, r.center().y()); }, 0},
        TScrollCase {"AboveLeft", [](const QRect&) { return QPoint(-2, -2); }, 0},
        TScrollCase {"BelowRight", [](const QRect& r) { return r.bottomRight() + QPoint(2, 2); }, 0}),
    [](const auto& named) { return std::string(named.param.name); });

// After a double-click no drag is under way, so resting the pointer on the
// header or below the list scrolls nothing; during a drag it does.
TEST_F(ZDnDListView, ScrollsByItselfOnlyDuringADrag)
{
    Fill("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // A short interval, so that the 80 ms waits below would see several ticks if the timer were
    // running by mistake.
    list.SetTimerInterval(10);
    list.scrollToItem(list.Items()[10], QAbstractItemView::PositionAtTop);
    const auto top = [&] { return list.GetItemAt(2, 2)->Index(); };
    const QRect rows = list.viewport()->rect();
    const QPoint onHeader(rows.center().x(), -3);
    const QPoint below(rows.center().x(), rows.bottom() + 20);

    Later(10'000);
    Press(list, RowPoint(list, 12));
    Release(list, RowPoint(list, 12));
    // Well inside the double-click time of 400 ms, so the double-click that follows begins no
    // drag.
    Later(100);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, RowPoint(list, 12));
    EXPECT_FALSE(list.Dragging());
    for (const QPoint& rest : {onHeader, below}) {
        QCursor::setPos(list.viewport()->mapToGlobal(rest));
        QTest::qWait(80);
        EXPECT_EQ(top(), 10);
    }

    Later(10'000);
    Press(list, RowPoint(list, 12));
    Move(list, below);
    // Move has told the list of the new position by an event; the cursor is placed as well because
    // scrolling goes by where it really is.
    QCursor::setPos(list.viewport()->mapToGlobal(below));
    EXPECT_TRUE(QTest::qWaitFor([&] { return top() > 10; }, 2000));
    Move(list, onHeader);
    QCursor::setPos(list.viewport()->mapToGlobal(onHeader));
    EXPECT_TRUE(QTest::qWaitFor([&] { return top() < 10; }, 2000));
    Release(list, onHeader);
    EXPECT_FALSE(TimerOn());
}

// The target row is settled at the drop. W is dropped on Z, index 25; while the question is open,
// two ticks scroll the list up by two rows, so the same point now lies on X, index 23. The answer
// No must still put W before Z, so the order ends in XYWZ.
TEST_F(ZDnDListView, KeepsScrollingWhileTheQuestionIsOpenAndDropsOnTheSameRow)
{
    Fill("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    list.scrollToBottom();
    const int topBefore = list.GetItemAt(2, 2)->Index();
    dialogs.messageAnswers = {IDNO};
    dialogs.whileAsking = [&] {
        EXPECT_TRUE(TimerOn());
        EXPECT_TRUE(list.AutoScrollTimer().Running());
        QCursor::setPos(list.viewport()->mapToGlobal(QPoint(30, -4)));
        list.AutoScrollTick(nullptr);
        list.AutoScrollTick(nullptr);
        EXPECT_EQ(list.GetItemAt(2, 2)->Index(), topBefore - 2);
    };

    DragRow(22, RowPoint(list, 25));   // W onto Z, the last row

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(Order(), "ABCDEFGHIJKLMNOPQRSTUVXYWZ");
    EXPECT_EQ(list.Selected()->Caption(), "W");
    EXPECT_FALSE(TimerOn());
}

// ------------------------------------------------------------------ moves by keyboard

struct TKeyCase {
    const char* name;
    int selected;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool acceptDnD;
    const char* order;
    int selectedAfter;   // -1: not looked at
};

class KeyboardMove : public ZDnDListView, public testing::WithParamInterface<TKeyCase> {};

// Alt+arrow moves the row one place and asks nothing, even where it becomes the last: C goes from
// index 2 to 3, giving ABDC. At either end the key changes nothing, and the handler is called only
// when the order has changed.
TEST_P(KeyboardMove, AltArrowsMoveTheSelectedRowOnePlace)
{
    const TKeyCase& c = GetParam();
    list.SetAcceptDnD(c.acceptDnD);
    list.setFocus();
    list.SetSelected(list.Items()[c.selected]);
    // Focus is set along with the selection, because a plain arrow key steps from the focused row;
    // PlainArrowMovesOnlyTheSelection depends on that.
    list.SetItemFocused(list.Items()[c.selected]);
    const std::string letter(1, static_cast<char>('A' + c.selected));

    QTest::keyClick(&list, c.key, c.modifiers);

    EXPECT_EQ(Order(), c.order);
    const bool moved = std::string(c.order) != "ABCD";
    EXPECT_EQ(successes.size(), moved ? 1u : 0u);
    EXPECT_TRUE(dialogs.messages.empty());
    if (c.selectedAfter >= 0) {
        ASSERT_NE(list.Selected(), nullptr);
        EXPECT_EQ(list.Selected()->Index(), c.selectedAfter);
        EXPECT_EQ(list.ItemFocused(), list.Selected());
    }
    if (moved) {
        EXPECT_EQ(list.Selected()->Caption(), letter);
        EXPECT_EQ(list.Selected()->Data(), nullptr);   // moved as a drop moves it
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardMove,
    testing::Values(
        TKeyCase {"AltUp", 1, Qt::Key_Up, Qt::AltModifier, true, "BACD", 0},
        TKeyCase {"AltDown", 1, Qt::Key_Down, Qt::AltModifier, true, "ACBD", 2},
        TKeyCase {"AltDownToTheEnd", 2, Qt::Key_Down, Qt::AltModifier, true, "ABDC", 3},
        TKeyCase {"FirstRowDoesNotGoUp", 0, Qt::Key_Up, Qt::AltModifier, true, "ABCD", 0},
        TKeyCase {"LastRowDoesNotGoDown", 3, Qt::Key_Down, Qt::AltModifier, true, "ABCD", 3},
        TKeyCase {"ReorderingOff", 1, Qt::Key_Up, Qt::AltModifier, false, "ABCD", -1},
        TKeyCase {"PlainArrowMovesOnlyTheSelection", 1, Qt::Key_Up, Qt::NoModifier, true, "ABCD",
                  0}),
    [](const auto& named) { return std::string(named.param.name); });

TEST_F(ZDnDListView, KeyboardMovesKeepTheRowInSight)
{
    Fill("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    list.setFocus();
    // The row at the lower edge of the view, so three steps down would carry it out of sight
    // unless the list scrolls along.
    TListItem* lastSeen = list.GetItemAt(2, list.viewport()->height() - 2);
    const std::string caption = lastSeen->Caption();
    const int start = lastSeen->Index();
    list.SetSelected(lastSeen);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
    // Looked up again by index, because a move makes a new row in place of the old one; lastSeen
    // must not be used after the first key press.
    TListItem* row = list.Items()[start + 3];
    ASSERT_EQ(row->Caption(), caption);
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualItemRect(row)));
}

} // namespace
