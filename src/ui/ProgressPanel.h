#pragma once
// The progress of a migration on page 3, in place of the line below the
// list: what the run is doing (the file being copied, in full where it
// fits) and a bar of the bytes copied, with the files and bytes as its
// text. Shown, it paints at once and lets the window take the input that
// waits, so that the window stays painted and Cancel is heard while the
// run goes on on the window's own thread.

#include "migration/MigrationProgress.h"

#include <QWidget>

class QLabel;
class QProgressBar;

class TProgressPanel final : public QWidget, public IMigrationProgressView {
    Q_OBJECT
public:
    static constexpr int BarRange = 1000;

    explicit TProgressPanel(QWidget* AParent = nullptr);

    // Puts the state into the label and the bar.
    void Display(const TMigrationProgressState& State);
    // Displays the state, paints, and handles the events that wait.
    void Show(const TMigrationProgressState& State) override;

    QLabel* StepLabel() const { return FStep; }
    QProgressBar* Bar() const { return FBar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowStepText();

    QLabel* FStep;
    QProgressBar* FBar;
    QString FStepText;    // what the step label says before its file
    AnsiString FFile;     // the file it names, cut to fit
};
