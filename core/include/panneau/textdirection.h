#pragma once

#include <QString>

namespace Panneau {

// Whether `text` reads right to left as a paragraph: its first letter of a
// strong direction is Hebrew, Arabic or of another right-to-left script,
// as the Unicode bidirectional algorithm decides. A text with no such
// letter at all (digits, punctuation) reads left to right. A marquee runs
// such a text towards the right unless told otherwise.
bool IsRightToLeftText(const QString& text);

}
