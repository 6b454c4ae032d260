#pragma once

#include <panneau/events.h>

#include <Qt>

// The Qt pointer shape that shows `cursor`.
Qt::CursorShape CursorShapeOf(TCursor cursor);
