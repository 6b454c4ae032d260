/*
 * Collects the quoted strings from an XPM's C source, checks their number against the header
 * string and passes them to QImage's XPM constructor.
 */
#include "xpmimage_p.h"

#include <QList>
#include <vector>

namespace Panneau {

QImage DecodeXpm(const QByteArray& text)
{
    if (!text.startsWith("/* XPM */"))
        return QImage();
    std::vector<QByteArray> strings;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == '/' && at + 1 < text.size() && text[at + 1] == '*') {
            const qsizetype end = text.indexOf("*/", at + 2);
            if (end < 0)
                break;
            // Lands on the closing slash, which the loop then steps past, so quotes inside a
            // comment start no string.
            at = end + 1;
        } else if (text[at] == '"') {
            const qsizetype end = text.indexOf('"', at + 1);
            if (end < 0)
                return QImage();
            strings.push_back(text.mid(at + 1, end - at - 1));
            at = end;
        }
    }
    // width height colours characters-per-pixel
    const QList<QByteArray> header = strings.empty() ? QList<QByteArray>() : strings.front().simplified().split(' ');
    bool heightOk = false, coloursOk = false;
    const qsizetype height = header.size() >= 4 ? header[1].toLongLong(&heightOk) : 0;
    const qsizetype colours = header.size() >= 4 ? header[2].toLongLong(&coloursOk) : 0;
    // The constructor is given no array length, so the count is checked here: a header of 16 16 3
    // 1 needs 1 + 3 + 16 = 20 strings.
    if (!heightOk || !coloursOk || height < 1 || colours < 1 || qsizetype(strings.size()) < 1 + colours + height)
        return QImage();
    std::vector<const char*> lines;
    for (const QByteArray& line : strings)
        lines.push_back(line.constData());
    return QImage(lines.data());
}

}
