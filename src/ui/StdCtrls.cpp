/*
 * Lets the base editor handle the key, then marks Enter as consumed.
 */
#include "ui/StdCtrls.h"

#include <QKeyEvent>

void TMemo::keyPressEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
}
