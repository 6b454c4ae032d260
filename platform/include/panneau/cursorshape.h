#pragma once

#include <panneau/events.h>

#include <Qt>

namespace Panneau {

// The Qt pointer shape that shows `cursor`.
Qt::CursorShape CursorShapeOf(TCursor cursor);

}
