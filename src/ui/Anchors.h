#pragma once
// Controls that keep their distances to their parent's edges as the parent
// grows, as a form's anchored controls do: anchored left and right, a
// control grows with its parent's width; anchored right alone, it moves
// with the right edge. The same for top and bottom. The distances are
// those the control has when it is anchored.

class QWidget;

enum TAnchorKind : unsigned {
    akLeft = 0x1,
    akTop = 0x2,
    akRight = 0x4,
    akBottom = 0x8,
};
using TAnchors = unsigned;

void SetAnchors(QWidget* Control, TAnchors Anchors);
