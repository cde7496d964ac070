#pragma once
// Small shared vocabulary of the widgets: notification hooks, mouse buttons,
// shift states and drag states, named as the rest of the program names them.

#include "platform/Classes.h"   // TObject, TNotifyEvent

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The keys and buttons held at a mouse event, as a set of flags.
enum TShiftStateFlag : unsigned {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
using TShiftState = unsigned;

// Where a drag stands relative to the control that is told of it.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
