#include "ui/StdCtrls.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

void TMemo::keyPressEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}

bool TMemo::event(QEvent* event)
{
    const bool handled = QPlainTextEdit::event(event);
    switch (event->type()) {
    case QEvent::Paint:
        // Multi-line texts get no focus frame from the style; the edit
        // field's, drawn over the memo's own frame, shows where the keys go.
        if (hasFocus()) {
            QPainter painter(this);
            QStyleOptionFrame frame;
            frame.initFrom(this);
            frame.rect = rect();
            frame.lineWidth = frameWidth();
            frame.state |= QStyle::State_HasFocus | QStyle::State_Sunken;
            style()->drawPrimitive(QStyle::PE_FrameLineEdit, &frame, &painter, this);
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        update();
        break;
    default:
        break;
    }
    return handled;
}
