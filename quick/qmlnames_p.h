#pragma once

#include <QString>

class QObject;

// How console.log shows an object of the module: by the name of its QML
// type, in the form Qt gives its own objects, DotMatrix(0x55d0c8a0) or,
// with an object name, DotMatrix(0x55d0c8a0, "board"). Without it, QML
// shows the C++ class, or the namespace that lends the type its enums.
QString QmlObjectName(const QObject* object, const char* qmlName);
