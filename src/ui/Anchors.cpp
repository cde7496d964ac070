/*
 * Repositions a control whenever its parent is resized. SetAnchors attaches a keeper that records
 * both starting geometries, and the keeper's event filter recomputes the control's place from
 * them. Growth is measured from that start, not from the last resize, so a control squeezed to
 * zero regains its size when the parent grows back.
 */
#include "ui/Anchors.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {

// Watches the parent's size on behalf of one control.
class TAnchorKeeper final : public QObject {
public:
    TAnchorKeeper(QWidget* control, TAnchors anchors)
        : QObject(control), FControl(control), FAnchors(anchors), FStart(control->geometry()),
          FParentStart(control->parentWidget()->size())
    {
        control->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == FControl->parentWidget())
            Follow();
        return QObject::eventFilter(watched, event);
    }

private:
    // One direction: the start and size to take for the parent's growth.
    static void Along(bool nearEdge, bool farEdge, int grown, int start, int startSize, int current, int& place,
                      int& size)
    {
        // With neither edge, or the near one alone, the current place and size stand. From start
        // 10 and size 100, a growth of 50 gives size 150 with both edges, or start 60 with the far
        // edge alone.
        place = current;
        if (nearEdge && farEdge) {
            place = start;
            size = startSize + grown;
        } else if (farEdge) {
            place = start + grown;
        }
    }

    void Follow()
    {
        const QSize parent = FControl->parentWidget()->size();
        QRect g = FControl->geometry();
        int x = g.x();
        int y = g.y();
        int w = g.width();
        int h = g.height();
        Along(FAnchors & akLeft, FAnchors & akRight, parent.width() - FParentStart.width(), FStart.x(), FStart.width(),
              g.x(), x, w);
        Along(FAnchors & akTop, FAnchors & akBottom, parent.height() - FParentStart.height(), FStart.y(),
              FStart.height(), g.y(), y, h);
        FControl->setGeometry(x, y, std::max(0, w), std::max(0, h));
    }

    QWidget* FControl;
    TAnchors FAnchors;
    QRect FStart;
    QSize FParentStart;
};

} // namespace

void SetAnchors(QWidget* Control, TAnchors Anchors)
{
    // The control owns its keeper as a child object, so the keeper goes when the control does.
    if (Control && Control->parentWidget())
        new TAnchorKeeper(Control, Anchors);
}
