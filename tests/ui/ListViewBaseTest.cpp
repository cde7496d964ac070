/*
 * Tests the list view and the timer through real Qt widgets and synthetic mouse and key events.
 * Plain tests build a list of their own; the fixtures show one with rows A to F and check
 * afterwards that no cursor or mouse grab is left. For drags, a recording subclass starts the drag
 * in its press handler and writes each callback into a trace string, so a test states the whole
 * expected order in one comparison. Lists must be shown before anything is pressed, because row
 * positions and global points come from the real layout.
 */
#include "ui/ListViewBase.h"
#include "ui/Timer.h"

#include "DialogTestSupport.h"
#include "ListTestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using namespace listtest;

// Table rows print as their names in test output.
template <typename TCase>
    requires requires(const TCase& c) { c.name; }
// The constraint keeps this template away from types without a name member, which gtest then
// prints in its usual way.
void PrintTo(const TCase& c, std::ostream* os)
{
    *os << c.name;
}

// ------------------------------------------------------------------ rows

TEST(ListItems, AddInsertDeleteKeepIndexesInDisplayOrder)
{
    TListView list;
    list.Columns().Add();
    // C goes in first, A before it at 0, B between the two at 1, and D after them all, so the
    // order of the calls differs from the order of the rows.
    TListItem* c = list.Items().Add();
    c->SetCaption("C");
    TListItem* a = list.Items().Insert(0);
    a->SetCaption("A");
    TListItem* b = list.Items().Insert(1);
    b->SetCaption("B");
    list.Items().Insert(99)->SetCaption("D");   // past the end: appended
    EXPECT_EQ(Captions(list), "ABCD");
    EXPECT_EQ(a->Index(), 0);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_EQ(c->Index(), 2);
    EXPECT_EQ(list.Items()[3]->ListView(), &list);
    // Four rows have the indexes 0 to 3; 4 and -1 are the nearest ones outside, and both give null
    // instead of throwing.
    EXPECT_EQ(list.Items()[4], nullptr);
    EXPECT_EQ(list.Items()[-1], nullptr);

    // A row can go through the item itself or through the list, and either way the later rows move
    // up: C goes from index 2 to 1 here, and to 0 after the next deletion.
    b->Delete();
    EXPECT_EQ(Captions(list), "ACD");
    EXPECT_EQ(c->Index(), 1);
    list.Items().Delete(0);
    EXPECT_EQ(Captions(list), "CD");
    EXPECT_EQ(c->Index(), 0);

    list.Items().Clear();
    EXPECT_EQ(list.Items().Count(), 0);
    EXPECT_EQ(list.Selected(), nullptr);
}

TEST(ListItems, TextsKeepTheirBytesAndShowAsUnicode)
{
    TListView list;
    list.Columns().Add();
    list.Columns().Add();
    list.Columns().Add();
    TListItem* row = list.Items().Add();
    // 0x5C is also the backslash, so code that looked at single bytes would find a path separator
    // inside this character.
    const AnsiString japanese = Ansi("C:\\移行元\\表.prj");   // "表" ends in 0x5C
    // The escape \x20 ends before the x because x is no hex digit, so the bytes are 0x81, a space,
    // and then the letter x.
    const AnsiString broken = "C:\\\x81\x20x.prj";          // a lead byte without its partner
    row->SetCaption(japanese);
    row->SubItems().Add(broken);
    row->SubItems().Add("third");

    EXPECT_EQ(row->Caption(), japanese);
    EXPECT_EQ(row->SubItems()[0], broken);
    EXPECT_EQ(row->text(0), QString::fromUtf8("C:\\移行元\\表.prj"));
    // The broken pair has no Unicode form, so the display shows a replacement character, while the
    // stored string still compares equal byte for byte.
    EXPECT_TRUE(row->text(1).contains(QChar(0xFFFD)));
    EXPECT_EQ(row->text(2), "third");

    // Assigning copies every string and the display follows, also when the
    // new list is shorter.
    TListItem* other = list.Items().Add();
    // This row has one string against the two of the first row, so after Assign the last column
    // has nothing to show and must not keep the old "third".
    other->SubItems().Add("x");
    row->SubItems().Assign(other->SubItems());
    ASSERT_EQ(row->SubItems().Count(), 1);
    EXPECT_EQ(row->SubItems()[0], "x");
    EXPECT_EQ(row->text(1), "x");
    EXPECT_EQ(row->text(2), "");
    other->SubItems().SetStrings(0, "y");
    EXPECT_EQ(row->SubItems()[0], "x");   // a copy, not a share

    // Column n shows string n - 1, so an insertion at 0 moves "x" from column 1 to column 2, and
    // the deletion brings it back.
    row->SubItems().Insert(0, "first");
    EXPECT_EQ(row->text(1), "first");
    EXPECT_EQ(row->text(2), "x");
    row->SubItems().Delete(0);
    EXPECT_EQ(row->text(1), "x");
    EXPECT_EQ(row->text(2), "");
    // One string is left, so 5 is out of range and throws, unlike an insertion of a row past the
    // end, which appends.
    EXPECT_THROW(row->SubItems().Insert(5, "z"), std::out_of_range);
}

TEST(ListItems, CheckMarksShowOnlyWithCheckboxesAndFollowClicks)
{
    TListView list;
    list.Columns().Add();
    TListItem* row = list.Items().Add();
    row->SetChecked(true);
    // The mark is remembered while the list has no boxes, but the item must report no check state
    // at all, since a valid one would make the view draw a box.
    EXPECT_FALSE(row->data(0, Qt::CheckStateRole).isValid());

    list.SetCheckboxes(true);
    EXPECT_EQ(row->checkState(0), Qt::Checked);
    TListItem* added = list.Items().Add();
    // A row added while boxes are on needs a valid unchecked state from the start, or it would
    // have no box to click.
    EXPECT_EQ(added->checkState(0), Qt::Unchecked);

    // The view changes the check state when the user clicks the box.
    added->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(added->Checked());

    // Switching the boxes off takes away only what is displayed; both marks stay with their rows.
    list.SetCheckboxes(false);
    EXPECT_FALSE(row->data(0, Qt::CheckStateRole).isValid());
    EXPECT_TRUE(row->Checked());
    EXPECT_TRUE(added->Checked());
}

TEST(ListView, IsAFlatReportWithSharedColumnWidths)
{
    TListView list;
    TListColumn* first = list.Columns().Add();
    first->SetCaption(Ansi("移行元プロジェクトファイル"));
    first->SetAutoSize(true);
    TListColumn* second = list.Columns().Add();
    second->SetAutoSize(true);
    ShowAt(list, QRect(100, 100, 465, 181));

    EXPECT_EQ(list.headerItem()->text(0), QString::fromUtf8("移行元プロジェクトファイル"));
    EXPECT_FALSE(list.header()->sectionsClickable());
    EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(list.rootIsDecorated());
    const int width = list.viewport()->width();
    // Half of an odd width is not a whole pixel, so each column may be one off, but the sum in the
    // next check has to be exact.
    EXPECT_NEAR(first->Width(), width / 2, 1);
    EXPECT_EQ(first->Width() + second->Width(), width);
}

// The edge between two headers can be dragged: the first column takes the
// width, the last gives it, and together they still fill the row area.
// Made wider, the list keeps each column's part of its width.
TEST(ListView, ColumnsAreResizedByDraggingTheirHeadersEdge)
{
    TListView list;
    for (int i = 0; i < 2; ++i)
        list.Columns().Add()->SetAutoSize(true);
    list.Items().Add()->SetCaption("A");
    ShowAt(list, QRect(100, 100, 465, 181));
    QHeaderView* header = list.header();
    const int before = header->sectionSize(0);
    // This is the last pixel of the first header section, close enough to the border for a press
    // to grab it.
    const int edge = header->sectionViewportPosition(1) - 1;
    const int middle = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, middle));
    // The width follows the pointer's distance from the press, so the stop at 20 adds nothing of
    // its own: the end at 60 makes the column exactly 60 wider.
    QTest::mouseMove(header->viewport(), QPoint(edge + 20, middle));
    QTest::mouseMove(header->viewport(), QPoint(edge + 60, middle));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, middle));
    EXPECT_EQ(header->sectionSize(0), before + 60);
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), list.viewport()->width());

    const double part = double(header->sectionSize(0)) / list.viewport()->width();
    list.resize(765, 181);
    // The row area gets its new width with a resize event, so the test waits for it; 700 lies
    // between the old list width of 465 and the new one of 765, with room left for the frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.viewport()->width() > 700; }));
    // Column widths are whole pixels, so the share can shift slightly and is compared with a
    // tolerance.
    EXPECT_NEAR(double(header->sectionSize(0)) / list.viewport()->width(), part, 0.01);
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), list.viewport()->width());
}

// ------------------------------------------------------------------ selection and hit-testing

// A list of the rows A to F, shown, that must leave no button pressed, no
// cursor set and no mouse grab behind.
template <typename TList>
class ShownListOf : public testing::Test {
protected:
    // Six rows leave empty space under the last one at this size, which the tests that press or
    // point below the rows depend on.
    void SetUp() override
    {
        list.Columns().Add()->SetAutoSize(true);
        for (char c : std::string("ABCDEF"))
            list.Items().Add()->SetCaption(std::string(1, c));
        ShowAt(list, QRect(100, 100, 300, 200));
    }
    // The buttons are released first because a release ends a drag that a failed test left
    // running; a cursor or grab that is still there afterwards is a real leftover.
    void TearDown() override
    {
        ReleaseAllButtons(list);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
    TList list;
};

using ShownList = ShownListOf<TListView>;

TEST_F(ShownList, SelectedIsTheFirstInIndexOrderAndFocusIsSeparate)
{
    // Row 4 is selected before row 2, which needs a mode with several selected rows, so the answer
    // 2 can come only from index order and not from the order of selecting.
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.Items()[4]->setSelected(true);
    list.Items()[2]->setSelected(true);
    EXPECT_EQ(list.Selected(), list.Items()[2]);

    // Two rows are selected at this point, and the call must replace them both instead of adding a
    // third.
    list.SetSelected(list.Items()[3]);
    EXPECT_EQ(list.Selected(), list.Items()[3]);
    EXPECT_EQ(list.selectedItems().size(), 1);

    // Moving the focus to row 5 must leave row 3 selected.
    list.SetItemFocused(list.Items()[5]);
    EXPECT_EQ(list.ItemFocused(), list.Items()[5]);
    EXPECT_EQ(list.Selected(), list.Items()[3]);

    list.SetSelected(nullptr);
    EXPECT_EQ(list.Selected(), nullptr);
}

TEST_F(ShownList, GetItemAtFindsRowsOnlyInsideTheRowArea)
{
    for (int i = 0; i < 6; ++i) {
        const QPoint p = RowPoint(list, i);
        EXPECT_EQ(list.GetItemAt(p.x(), p.y()), list.Items()[i]);
        // One pixel from the left edge still belongs to the row, so a hit does not depend on the
        // caption's text being under the point.
        EXPECT_EQ(list.GetItemAt(1, p.y()), list.Items()[i]);
    }
    const QPoint below = BelowLastRow(list);
    EXPECT_EQ(list.GetItemAt(below.x(), below.y()), nullptr);
    // Points are relative to the row area, so the header above it has negative y values.
    EXPECT_EQ(list.GetItemAt(10, -3), nullptr);   // on the header
    EXPECT_EQ(list.GetItemAt(-3, RowPoint(list, 0).y()), nullptr);
}

struct THitCase {
    const char* name;
    // A function instead of a fixed point, because row positions and the size of the row area are
    // known only once the list is shown. The lambdas in the table must capture nothing to convert
    // to this pointer.
    QPoint (*point)(TListView&);
    unsigned flags;
    int item;
};

// ShownList already brings testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class HitTest : public ShownList, public testing::WithParamInterface<THitCase> {};

TEST_P(HitTest, FlagsSayWhereThePointLies)
{
    TLVHitTestInfo info;
    info.pt = GetParam().point(list);
    list.HitTest(info);
    EXPECT_EQ(info.flags, GetParam().flags);
    EXPECT_EQ(info.iItem, GetParam().item);
}

// Gives the outside points one coordinate that is well inside, so that a point off one edge earns
// that edge's flag alone.
QPoint Mid(TListView& l)
{
    return l.viewport()->rect().center();
}

// The row area covers 0 to width - 1 and 0 to height - 1, so -1, width() and height() are the
// nearest coordinates outside it. A point off two edges carries both flags, and a point on no row
// reports item -1.
INSTANTIATE_TEST_SUITE_P(
    Points, HitTest,
    testing::Values(
        THitCase {"OnRow", [](TListView& l) { return RowPoint(l, 1); }, LVHT_ONITEM, 1},
        THitCase {"BelowRows", [](TListView& l) { return BelowLastRow(l); }, LVHT_NOWHERE, -1},
        THitCase {"Above", [](TListView& l) { return QPoint(Mid(l).x(), -1); }, LVHT_ABOVE, -1},
        THitCase {"AboveTheWholeList", [](TListView& l) { return QPoint(Mid(l).x(), -60); },
                  LVHT_ABOVE, -1},
        THitCase {"Below",
                  [](TListView& l) { return QPoint(Mid(l).x(), l.viewport()->height()); },
                  LVHT_BELOW, -1},
        THitCase {"Left", [](TListView& l) { return QPoint(-1, Mid(l).y()); }, LVHT_TOLEFT, -1},
        THitCase {"Right",
                  [](TListView& l) { return QPoint(l.viewport()->width(), Mid(l).y()); },
                  LVHT_TORIGHT, -1},
        THitCase {"AboveLeft", [](TListView&) { return QPoint(-1, -1); },
                  LVHT_ABOVE | LVHT_TOLEFT, -1},
        THitCase {"BelowRight",
                  [](TListView& l) {
                      return QPoint(l.viewport()->width() + 5, l.viewport()->height() + 5);
                  },
                  LVHT_BELOW | LVHT_TORIGHT, -1}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(ListView, VScrollMovesOneRow)
{
    TListView list;
    list.Columns().Add();
    // Sixty rows are far more than fit into the list, so there is room to scroll both ways from
    // row 10.
    for (int i = 0; i < 60; ++i)
        list.Items().Add()->SetCaption(std::to_string(i));
    ShowAt(list, QRect(100, 100, 300, 200));
    // Reads the top row from the screen position instead of the scroll bar, so the test sees what
    // the user would see.
    auto top = [&] { return list.GetItemAt(2, 2)->Index(); };
    // The scroll bar counts in rows: 10 puts row 10 on top, one line down gives 11, and two lines
    // up give 9.
    list.verticalScrollBar()->setValue(10);
    EXPECT_EQ(top(), 10);
    list.VScroll(SB_LINEDOWN);
    EXPECT_EQ(top(), 11);
    list.VScroll(SB_LINEUP);
    list.VScroll(SB_LINEUP);
    EXPECT_EQ(top(), 9);
}

// ------------------------------------------------------------------ the drag

// A list that begins a drag on a left press and writes down what it is told.
class TRecordingList : public TListView {
public:
    using TListView::TListView;

    // This and the next two fields are settings that a test changes before its press; the fields
    // after them are what the handlers record.
    bool immediate = true;
    int threshold = -1;
    bool accept = true;   // the answer DragOver gives

    std::string trace;
    // Stays true only if Accept comes in as true on each enter and over call; one false is kept to
    // the end.
    bool acceptCameInTrue = true;
    TListItem* selectedAtPress = nullptr;
    QObject* dropSource = nullptr;
    QPoint dropAt;
    // Null before a drag ends and also after a cancelled one, so tests check the trace for "end"
    // as well.
    QObject* endTarget = nullptr;

    using TListView::BeginDrag;
    using TListView::EndDrag;

    // Where the view draws a row's check box.
    QPoint CheckBoxPoint(int row)
    {
        // Puts the question to the style as the view does when it paints. Without the check
        // indicator feature the style would reserve no place for a box, and the rectangle would
        // not be the one on screen.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(indexFromItem(Items()[row], 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this).center();
    }

protected:
    // Notes the selection before it begins the drag, which shows whether the row under the pointer
    // was already selected when the handler ran.
    void MouseDown(TMouseButton Button, TShiftState, int, int) override
    {
        Note("down");
        selectedAtPress = Selected();
        if (Button == mbLeft)
            BeginDrag(immediate, threshold);
    }
    void DragOver(QObject*, int, int, TDragState Where, bool& Accept) override
    {
        Note(Where == dsDragEnter ? "enter" : Where == dsDragLeave ? "leave" : "over");
        // A leave call asks for no decision, so Accept is neither recorded nor answered then.
        if (Where != dsDragLeave) {
            acceptCameInTrue = acceptCameInTrue && Accept;
            Accept = accept;
        }
    }
    void DragDrop(QObject* Source, int X, int Y) override
    {
        Note("drop");
        dropSource = Source;
        dropAt = QPoint(X, Y);
    }
    void DoEndDrag(QObject* Target, int, int) override
    {
        Note("end");
        endTarget = Target;
    }

private:
    // Adds one word to the trace, with a space before it unless it is the first: down, enter,
    // over, over, drop becomes "down enter over drop". The length test keeps size() - 4 from
    // wrapping round on a short trace.
    void Note(const char* what)
    {
        // Runs of "over" are one entry: how many moves the platform
        // reports is not the point.
        if (std::string(what) == "over" && trace.size() >= 4 &&
            trace.compare(trace.size() - 4, 4, "over") == 0)
            return;
        trace += trace.empty() ? what : std::string(" ") + what;
    }
};

class Drag : public ShownListOf<TRecordingList> {
protected:
    // Without an override cursor this gives BitmapCursor, a shape that no test expects, so a
    // missing cursor fails the comparison instead of dereferencing null.
    Qt::CursorShape Cursor() const
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor ? cursor->shape() : Qt::BitmapCursor;
    }
    // A client point of this list that lies on no window at all.
    QPoint Nowhere() const { return list.viewport()->mapFromGlobal(QPoint(20, 20)); }
};

TEST_F(Drag, DropReachesTheTargetBeforeTheSourceHearsTheEnd)
{
    Press(list, RowPoint(list, 0));
    EXPECT_EQ(list.selectedAtPress, list.Items()[0]);   // the press selected first
    // With immediate set, the press alone starts the drag: the grab, the cursor and the drop
    // target are there before the pointer has moved.
    EXPECT_TRUE(list.Dragging());
    EXPECT_EQ(QWidget::mouseGrabber(), list.viewport());
    EXPECT_EQ(Cursor(), Qt::DragMoveCursor);
    EXPECT_EQ(list.DropTarget(), list.Items()[0]);

    // Two moves over the same row, one pixel apart, which the trace still shows as a single
    // "over".
    Move(list, RowPoint(list, 2) + QPoint(0, 1));
    Move(list, RowPoint(list, 2));
    EXPECT_EQ(list.DropTarget(), list.Items()[2]);

    Release(list, RowPoint(list, 2));
    // The drop comes before the end, so a source that tidies up in its end handler does so after
    // the target has taken the data.
    EXPECT_EQ(list.trace, "down enter over drop end");
    EXPECT_TRUE(list.acceptCameInTrue);
    EXPECT_EQ(list.dropSource, &list);
    EXPECT_EQ(list.dropAt, RowPoint(list, 2));
    EXPECT_EQ(list.endTarget, &list);
    EXPECT_FALSE(list.Dragging());
    EXPECT_EQ(list.DropTarget(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Drag, EscapeCancelsWithoutADrop)
{
    Press(list, RowPoint(list, 0));
    Move(list, RowPoint(list, 3));
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_FALSE(list.Dragging());
    EXPECT_EQ(list.DropTarget(), nullptr);
    // The button is still held after Esc; its release must add neither a drop nor a second end to
    // the trace.
    Release(list, RowPoint(list, 3));
    EXPECT_EQ(list.trace, "down enter over leave end");
    EXPECT_EQ(list.endTarget, nullptr);
}

TEST_F(Drag, ADropOutsideTheListOnlyEndsTheDrag)
{
    Press(list, RowPoint(list, 0));
    Move(list, Nowhere());
    // The drag goes on outside the list, with the cursor as the only sign that a release here
    // would drop nothing.
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);
    EXPECT_EQ(list.DropTarget(), nullptr);
    Release(list, Nowhere());
    EXPECT_EQ(list.trace, "down enter leave end");
    EXPECT_EQ(list.endTarget, nullptr);
}

// A modal box that comes up during a drag (a shortcut's question, the close
// question of Alt+F4), or another window taking the keyboard, ends the drag
// as Esc does; the box then takes keys and clicks.
TEST_F(Drag, AModalBoxOrAnotherWindowEndsTheDragAsEscDoes)
{
    struct TCase {
        const char* name;
        std::function<void(TRecordingList&)> interrupt;
    };
    const TCase cases[] = {
        {"modal box",
         [](TRecordingList& l) {
             TModalAnswerer answerer;
             // Starts as true so that the check after exec() also fails if the answering code
             // never ran.
             bool grabbed = true;
             // The look is posted before exec() and runs inside its event loop, so the captured
             // references are still alive when it fires.
             answerer.Next<QMessageBox>([&](QMessageBox* box) {
                 EXPECT_FALSE(l.Dragging());
                 grabbed = QWidget::mouseGrabber() != nullptr || QGuiApplication::overrideCursor() != nullptr;
                 QTest::keyClick(box, Qt::Key_Return);
                 // If Return did not close the box, exec() would wait for ever; the failure is
                 // reported and the box closed by hand, with a result that the check on exec()
                 // rejects too.
                 if (box->isVisible()) {
                     ADD_FAILURE() << "the box took no key";
                     box->done(QMessageBox::Cancel);
                 }
             });
             QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok, &l);
             EXPECT_EQ(box.exec(), QMessageBox::Ok);
             EXPECT_FALSE(grabbed) << "the mouse would not reach the box";
         }},
        {"another window",
         [](TRecordingList&) {
             QWidget other;
             other.setGeometry(500, 400, 100, 100);
             other.show();
             QApplication::setActiveWindow(&other);
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same list, so the trace of the one before must go, and the list has
        // to be the active window again before the press, since losing that is what ends a drag
        // here.
        list.trace.clear();
        list.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        Press(list, RowPoint(list, 0));
        Move(list, RowPoint(list, 3));
        ASSERT_TRUE(list.Dragging());
        c.interrupt(list);
        EXPECT_FALSE(list.Dragging());
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(list.DropTarget(), nullptr);
        // The drag is over by now, so this release only frees the button and must not reach the
        // trace.
        Release(list, RowPoint(list, 3));
        EXPECT_EQ(list.trace, "down enter over leave end");
        EXPECT_EQ(list.endTarget, nullptr);
    }
}

TEST_F(Drag, ARefusedDragShowsNoTargetAndDropsNothing)
{
    // A refusal does not stop the calls: the list still hears enter and over, but the release
    // brings a leave where an accepted drag has its drop.
    list.accept = false;
    Press(list, RowPoint(list, 0));
    Move(list, RowPoint(list, 2));
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);
    EXPECT_EQ(list.DropTarget(), nullptr);
    Release(list, RowPoint(list, 2));
    EXPECT_EQ(list.trace, "down enter over leave end");
    EXPECT_EQ(list.endTarget, nullptr);
}

TEST_F(Drag, OtherButtonsDuringADragDoNothing)
{
    Press(list, RowPoint(list, 0));
    // The right button's press must not reach the press handler, so the expected trace has a
    // single "down"; its release must not be taken for the drop.
    Press(list, RowPoint(list, 1), Qt::RightButton);
    Release(list, RowPoint(list, 1), Qt::RightButton);
    EXPECT_TRUE(list.Dragging());
    Release(list, RowPoint(list, 2));
    EXPECT_EQ(list.trace, "down enter over drop end");
}

TEST_F(Drag, HidingTheListCancelsItsDrag)
{
    Press(list, RowPoint(list, 0));
    // No release comes before the checks, so hiding the list has to give up the mouse grab and
    // report the end by itself.
    list.hide();
    EXPECT_FALSE(list.Dragging());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(list.trace, "down enter leave end");
}

// The press starts a drag and yet has to count as the first half of a click on the box, so the
// view must still see both the press and the release.
TEST_F(Drag, ACheckBoxClickStillTicksWhenThePressBeganADrag)
{
    list.SetCheckboxes(true);
    const QPoint box = list.CheckBoxPoint(1);
    Press(list, box);
    Release(list, box);
    // The test sends no move, and the expected trace still has an "over" between enter and drop.
    EXPECT_EQ(list.trace, "down enter over drop end");
    EXPECT_TRUE(list.Items()[1]->Checked());
}

TEST(DragEnd, ADestroyedListLeavesNoDragBehind)
{
    // On the heap, so that the list can be destroyed in the middle of its own drag.
    auto* list = new TRecordingList;
    list->Columns().Add();
    list->Items().Add()->SetCaption("A");
    ShowAt(*list, QRect(100, 100, 300, 200));
    Press(*list, RowPoint(*list, 0));
    ASSERT_TRUE(list->Dragging());
    delete list;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QWidget other;
    // The list that got the press is gone, so another widget takes the release and the next test
    // does not start with a held button.
    QTest::mouseRelease(&other, Qt::LeftButton);
}

TEST_F(Drag, EndDragWithoutADragDoesNothing)
{
    // Neither a cancel nor a drop may call a handler here, not even the one for the end.
    list.EndDrag(false);
    list.EndDrag(true);
    EXPECT_EQ(list.trace, "");
}

struct TThresholdCase {
    const char* name;
    int threshold;   // -1: the desktop's start distance, set to 8 here
    QPoint moved;
    bool begins;
};

// Fixes the desktop's start distance at 8 so that the rows with -1 do not depend on the machine.
// The setting belongs to the whole application, so the old value is saved and put back for the
// other tests.
class DragThreshold : public Drag, public testing::WithParamInterface<TThresholdCase> {
protected:
    void SetUp() override
    {
        Drag::SetUp();
        savedDistance = QApplication::startDragDistance();
        QApplication::setStartDragDistance(8);
    }
    void TearDown() override
    {
        QApplication::setStartDragDistance(savedDistance);
        Drag::TearDown();
    }
    int savedDistance = 0;
};

TEST_P(DragThreshold, TheDragWaitsForThePointerToMoveFarEnough)
{
    const TThresholdCase& c = GetParam();
    list.immediate = false;
    list.threshold = c.threshold;
    // Start in the wide empty space below the rows, so that any move stays
    // over the list. A press there finds no row but still begins the drag.
    const QPoint start = BelowLastRow(list) + QPoint(0, 40);
    Press(list, start);
    // Dragging is true as soon as BeginDrag was called, even while the drag still waits for the
    // distance; only the missing "enter" shows that it has not begun.
    EXPECT_TRUE(list.Dragging());
    EXPECT_EQ(list.trace, "down");
    Move(list, start + c.moved);
    EXPECT_EQ(list.trace, c.begins ? "down enter" : "down");
    Release(list, start + c.moved);
    // A drag that never got far enough still reports its end, but with no enter, no drop and a
    // null target.
    EXPECT_EQ(list.trace, c.begins ? "down enter over drop end" : "down end");
    EXPECT_EQ(list.endTarget, c.begins ? &list : nullptr);
}

// Each axis is measured by itself and reaching the threshold is enough: (5, 0) begins at 5, while
// (4, -4) does not although the two add up to 8. In the same way (7, 7) stays below 8, though the
// straight distance is nearly 10.
INSTANTIATE_TEST_SUITE_P(
    Distances, DragThreshold,
    testing::Values(TThresholdCase {"FourOfFive", 5, {4, -4}, false},
                    TThresholdCase {"FiveAcross", 5, {5, 0}, true},
                    TThresholdCase {"FiveUp", 5, {0, -5}, true},
                    TThresholdCase {"FiveLeft", 5, {-5, 2}, true},
                    TThresholdCase {"DesktopDistanceNotReached", -1, {7, 7}, false},
                    TThresholdCase {"DesktopDistanceReached", -1, {0, 8}, true}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(DragBetweenLists, TheTargetGetsTheDropAndTheSourceTheEnd)
{
    TRecordingList source;
    TRecordingList target;
    for (TRecordingList* l : {&source, &target}) {
        l->Columns().Add()->SetAutoSize(true);
        for (char c : std::string("ABC"))
            l->Items().Add()->SetCaption(std::string(1, c));
    }
    // The first list ends at x = 400 and the second begins at 450, so a global point falls on one
    // of them at most.
    ShowAt(source, QRect(100, 100, 300, 200));
    ShowAt(target, QRect(450, 100, 300, 200));
    // The source holds the mouse grab, so the moves are sent to it; a row of the target is
    // therefore expressed in the source's coordinates by way of the screen.
    auto overTarget = [&](int row) {
        return source.viewport()->mapFromGlobal(
            target.viewport()->mapToGlobal(RowPoint(target, row)));
    };

    Press(source, RowPoint(source, 0));
    Move(source, overTarget(1));
    EXPECT_EQ(target.DropTarget(), target.Items()[1]);
    EXPECT_EQ(source.DropTarget(), nullptr);
    Release(source, overTarget(1));

    // The press and the end belong to the source, the drop to the target. The source's end names
    // the target list, which tells it that the drop was taken elsewhere.
    EXPECT_EQ(source.trace, "down enter leave end");
    EXPECT_EQ(source.endTarget, &target);
    EXPECT_EQ(target.trace, "enter over drop");
    EXPECT_EQ(target.dropSource, &source);
    EXPECT_EQ(target.dropAt, RowPoint(target, 1));
    EXPECT_EQ(target.DropTarget(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ------------------------------------------------------------------ the timer

TEST(Timer, RunsOnlyWhileEnabledWithAPositiveInterval)
{
    // Enabled is the setting and Running the effect; a new timer has both, with an interval of
    // 1000.
    TTimer timer;
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000);
    EXPECT_TRUE(timer.Running());

    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    timer.SetInterval(0);
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.Running());   // 0 never fires
    timer.SetInterval(-20);
    EXPECT_FALSE(timer.Running());
    // The timer was left enabled through the intervals 0 and -20, so a positive interval starts it
    // without another SetEnabled.
    timer.SetInterval(150);
    EXPECT_TRUE(timer.Running());
    EXPECT_EQ(timer.Interval(), 150);
}

TEST(Timer, CallsOnTimerWithItselfAsSender)
{
    TTimer timer;
    TObject* sender = nullptr;
    int ticks = 0;
    timer.SetOnTimer([&](TObject* s) {
        sender = s;
        ++ticks;
    });
    timer.SetInterval(1);
    // Ticks arrive through the event loop, which qWaitFor keeps running. It returns at the first
    // tick, so the long limit costs time only on failure.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 10000));
    EXPECT_EQ(sender, &timer);
}

} // namespace
