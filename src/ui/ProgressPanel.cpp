#include "ui/ProgressPanel.h"

#include "migration/PlanProblem.h"
#include "ui/PathElision.h"
#include "ui/QtAnsi.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>

namespace {

constexpr int kLabelHeight = 13;
constexpr int kBarTop = 15;
constexpr int kBarHeight = 15;

QString StepText(const TMigrationProgressState& state)
{
    if (state.stopping)
        return UiText("移行を中止しています...");
    switch (state.step) {
    case TMigrationStep::Preparing: return UiText("移行の準備をしています...");
    case TMigrationStep::Copying: return UiText("コピーしています: ");
    case TMigrationStep::Registering: return UiText("プロジェクトリストに登録しています: ");
    case TMigrationStep::Deleting: return UiText("移行元ファイルを削除しています: ");
    case TMigrationStep::Logging: return UiText("ログを保存しています...");
    }
    return QString();
}

// "12 / 300 ファイル  (1.2 MB / 300.5 MB)"; without bytes the files alone,
// and nothing for a step without files.
QString BarText(const TMigrationProgressState& state)
{
    if (state.files == 0)
        return QString();
    QString text = QStringLiteral("%1 / %2 ").arg(state.filesDone).arg(state.files) + UiText("ファイル");
    if (state.bytes > 0)
        text += QStringLiteral("  (") + ToQString(ShortBytesText(state.bytesDone)) + QStringLiteral(" / ") +
                ToQString(ShortBytesText(state.bytes)) + QStringLiteral(")");
    return text;
}

int BarValue(const TMigrationProgressState& state)
{
    const auto share = [](std::uint64_t done, std::uint64_t all) {
        return all == 0 ? 0 : static_cast<int>(std::min(done, all) * TProgressPanel::BarRange / all);
    };
    if (state.step == TMigrationStep::Logging)
        return TProgressPanel::BarRange;
    return state.bytes > 0 ? share(state.bytesDone, state.bytes) : share(state.filesDone, state.files);
}

} // namespace

TProgressPanel::TProgressPanel(QWidget* AParent)
    : QWidget(AParent), FStep(new QLabel(this)), FBar(new QProgressBar(this))
{
    FStep->setTextFormat(Qt::PlainText);
    FBar->setRange(0, BarRange);
    FBar->setValue(0);
    FBar->setTextVisible(true);
    FBar->setAlignment(Qt::AlignCenter);
    setAccessibleName(UiText("移行の進み具合"));
    FBar->setAccessibleName(UiText("移行の進み具合"));
}

void TProgressPanel::Display(const TMigrationProgressState& State)
{
    FStepText = StepText(State);
    FFile = State.stopping ? AnsiString() : State.file;
    ShowStepText();
    FBar->setValue(BarValue(State));
    FBar->setFormat(BarText(State));
}

void TProgressPanel::Show(const TMigrationProgressState& State)
{
    Display(State);
    if (isVisible())
        repaint();
    QCoreApplication::processEvents();
}

void TProgressPanel::ShowStepText()
{
    if (FFile.empty()) {
        FStep->setText(FStepText);
        return;
    }
    const QFontMetrics metrics(FStep->font());
    const int room = FStep->width() - metrics.horizontalAdvance(FStepText);
    FStep->setText(FStepText + ElideWindowsPath(FFile, metrics, std::max(0, room)));
}

void TProgressPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FStep->setGeometry(0, 0, width(), kLabelHeight);
    FBar->setGeometry(0, kBarTop, width(), kBarHeight);
    ShowStepText();
}
