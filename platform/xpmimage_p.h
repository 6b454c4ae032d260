#pragma once

#include <QByteArray>
#include <QImage>

namespace Panneau {

// The picture that the C source form of an XPM image holds, decoded by
// QImage's built-in reader; a null image when the text is not XPM or has
// fewer strings than its header announces.
QImage DecodeXpm(const QByteArray& text);

}
