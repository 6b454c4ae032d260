/*
 * Writes a type name, the address in hex and any object name; a null object named DotMatrix gives
 * DotMatrix(0x0).
 */
#include "qmlnames_p.h"

#include <QObject>

QString QmlObjectName(const QObject* object, const char* qmlName)
{
    QString name = QStringLiteral("%1(0x%2").arg(QLatin1String(qmlName)).arg(quintptr(object), 0, 16);
    if (object && !object->objectName().isEmpty())
        name += QStringLiteral(", \"%1\"").arg(object->objectName());
    return name + QLatin1Char(')');
}
