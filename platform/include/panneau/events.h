#pragma once

#include <QMetaType>
#include <QObject>
#include <functional>

namespace Panneau {

class TComponent;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse event, as a set of flags.
enum TShiftFlag : unsigned {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = unsigned;

// Mouse pointers and drag settings, in a namespace of their own only so
// that Qt's property system, and Qt Designer with it, knows them by name.
// The rest of the code names them without it.
namespace Controls {
Q_NAMESPACE

// A mouse pointer: crDefault shows the parent's, the others name one of
// the shared pointer shapes.
enum TCursor : int {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
};
Q_ENUM_NS(TCursor)

// Whether pressing the mouse on a control and moving it a few pixels drags
// the control (dmAutomatic), or only BeginDrag does (dmManual). Like the
// cursor, it is an int underneath, so that any number a description
// stores is a value it can hold.
enum TDragMode : int { dmManual, dmAutomatic };
Q_ENUM_NS(TDragMode)

// Where the pointer of a drag is, as the control under it is told.
enum TDragState : int { dsDragEnter, dsDragLeave, dsDragMove };
Q_ENUM_NS(TDragState)
}

using Controls::TCursor, Controls::crDefault, Controls::crNone, Controls::crArrow, Controls::crCross, Controls::crIBeam,
    Controls::crSizeNESW, Controls::crSizeNS, Controls::crSizeNWSE, Controls::crSizeWE, Controls::crUpArrow,
    Controls::crHourGlass, Controls::crDrag, Controls::crNoDrop, Controls::crHSplit, Controls::crVSplit,
    Controls::crMultiDrag, Controls::crNo, Controls::crAppStart, Controls::crHelp, Controls::crHandPoint,
    Controls::crSizeAll;
using Controls::TDragMode, Controls::dmManual, Controls::dmAutomatic;
using Controls::TDragState, Controls::dsDragEnter, Controls::dsDragLeave, Controls::dsDragMove;

// Event handlers: `sender` is the component that raised the event;
// mouse positions are in the control's own pixel coordinates.
using TNotifyEvent = std::function<void(TComponent* sender)>;
using TMouseEvent = std::function<void(TComponent* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TComponent* sender, TShiftState shift, int x, int y)>;
using TDragDropEvent = std::function<void(TComponent* sender, TComponent* source, int x, int y)>;
using TDragOverEvent = std::function<void(TComponent* sender, TComponent* source, int x, int y, TDragState state, bool& accept)>;
// Same signature as TDragDropEvent: `target` is where the drag ended.
using TEndDragEvent = TDragDropEvent;

}

Q_DECLARE_METATYPE(Panneau::TNotifyEvent)
Q_DECLARE_METATYPE(Panneau::TMouseEvent)
Q_DECLARE_METATYPE(Panneau::TMouseMoveEvent)
Q_DECLARE_METATYPE(Panneau::TDragDropEvent)
Q_DECLARE_METATYPE(Panneau::TDragOverEvent)
