// Reordering in a list of 10,000 rows: a drop and a keyboard move.

#include "support/ManualClock.h"
#include "ui/ZDnDListView.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kRows = 10'000;

// Two auto-sized columns and kRows rows of origin and target paths.
void FillRows(TZDnDListView& list)
{
        list.Columns().Add()->SetAutoSize(true);
        list.Columns().Add()->SetAutoSize(true);
        for (int i = 0; i < kRows; ++i) {
            TListItem* row = list.Items().Add();
            row->SetCaption("C:\\Program Files\\Pelmor\\project" + std::to_string(i) + ".prj");
            row->SubItems().Add("C:\\users\\me\\AppData\\Roaming\\Pelmor\\project" +
                                std::to_string(i) + ".prj");
        }
}

struct TShownList {
    TShownList()
    {
        FillRows(list);
        list.setGeometry(100, 100, 465, 181);
        list.show();
        (void)QTest::qWaitForWindowExposed(&list);
        list.scrollToItem(list.Items()[kRows / 2], QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
    }
    QPoint RowPoint(int row) { return list.visualItemRect(list.Items()[row]).center(); }
    TZDnDListView list;
};

void BM_Fill(benchmark::State& state)
{
    for (auto _ : state) {
        TZDnDListView list;
        FillRows(list);
        benchmark::DoNotOptimize(list.Items().Count());
    }
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

// A drop as the mouse makes it: press on a row, move over another, release.
void BM_MouseDrop(benchmark::State& state)
{
    TShownList shown;
    TZDnDListView& list = shown.list;
    const int first = kRows / 2;
    // Presses follow each other faster than a double-click: a clock that
    // moves on by itself keeps the double-click guard out of the way.
    TManualClock clock;
    clock.ticks = 1'000'000;
    const TScopedClock scopedClock(clock);
    for (auto _ : state) {
        const QPoint from = shown.RowPoint(first + 1);
        const QPoint to = shown.RowPoint(first + 6);
        clock.ticks += 10'000;
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(list.viewport(), (from + to) / 2);
        QTest::mouseMove(list.viewport(), to);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MouseDrop)->Unit(benchmark::kMillisecond);

// A drop of a far row, straight through DragDrop.
void BM_DropFarRow(benchmark::State& state)
{
    TShownList shown;
    TZDnDListView& list = shown.list;
    int far = 100;
    for (auto _ : state) {
        list.SetSelected(list.Items()[far]);
        const QPoint to = shown.RowPoint(kRows / 2 + 3);
        list.DragDrop(&list, to.x(), to.y());
        far = far == 100 ? kRows - 100 : 100;
    }
    QApplication::processEvents();
}
BENCHMARK(BM_DropFarRow)->Unit(benchmark::kMillisecond);

void BM_KeyboardMove(benchmark::State& state)
{
    TShownList shown;
    TZDnDListView& list = shown.list;
    list.setFocus();
    list.SetSelected(list.Items()[kRows / 2 + 2]);
    bool down = true;
    for (auto _ : state) {
        QTest::keyClick(&list, down ? Qt::Key_Down : Qt::Key_Up, Qt::AltModifier);
        QApplication::processEvents();
        down = !down;
    }
}
BENCHMARK(BM_KeyboardMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
