/*
 * Hands a text's code points, with surrogate pairs joined, to the bidi paragraph test.
 */
#include <panneau/textdirection.h>

#include "bidi_p.h"

#include <QList>

namespace Panneau {

bool IsRightToLeftText(const QString& text)
{
    const QList<uint> codes = text.toUcs4();
    return Bidi::IsRightToLeftParagraph(std::u32string(codes.begin(), codes.end()));
}

}
