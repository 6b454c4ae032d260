#pragma once

#include <QString>
#include <QStringView>

namespace Panneau {

// The three kinds of line of a stored form description (see
// ReadFormDescription), each taken apart into its words; false when the
// line is not of that kind. Lines come trimmed, comments and blank lines
// already left out.

// "form Name: Class" or "component Name: Class"; `kind` is "form" or
// "component".
bool ScanHeader(QStringView text, QString& kind, QString& name, QString& className);
// "Property = value", the property possibly a path such as Font.Name;
// the value is the rest of the line, as written.
bool ScanValue(QStringView text, QString& property, QString& value);
// "Event -> Handler".
bool ScanBinding(QStringView text, QString& event, QString& handler);

}
