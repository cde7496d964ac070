#include "ui/LabeledEdit.h"

#include <QEvent>
#include <QLabel>

TLabeledEdit::TLabeledEdit(QWidget* AParent) : QLineEdit(AParent), FEditLabel(new QLabel(AParent))
{
    FEditLabel->setBuddy(this);
    FEditLabel->setTextFormat(Qt::PlainText);
}

void TLabeledEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    setGeometry(ALeft, ATop, AWidth, AHeight);
    PlaceLabel();
}

// The label keeps the size its text needs and its bottom 3 pixels above the edit.
void TLabeledEdit::PlaceLabel()
{
    FEditLabel->adjustSize();
    FEditLabel->move(x(), y() - FEditLabel->height() - LabelSpacing);
}

void TLabeledEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        FEditLabel->setEnabled(isEnabled());
    else if (event->type() == QEvent::FontChange)
        PlaceLabel();
}

void TLabeledEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void TLabeledEdit::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    FEditLabel->setVisible(true);
}

void TLabeledEdit::hideEvent(QHideEvent* event)
{
    QLineEdit::hideEvent(event);
    // Hidden along with its page is not hidden by itself: the label follows
    // the page then, and needs no word from here.
    if (!isHidden())
        return;
    FEditLabel->setVisible(false);
}
