#pragma once
// TLabeledEdit: a one-line edit with its own label standing 3 pixels above
// it. The label's accelerator moves the focus into the edit, and the label
// is dimmed, shown and hidden together with the edit.

#include <QLineEdit>

class QLabel;

class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int LabelSpacing = 3;

    // The label is made beside the edit, as a child of the same parent.
    explicit TLabeledEdit(QWidget* AParent);

    QLabel* EditLabel() const { return FEditLabel; }

    // Places the edit, and its label above it at the same left edge.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

protected:
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void PlaceLabel();

    QLabel* FEditLabel;
};
