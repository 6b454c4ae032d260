#pragma once

// The Unicode bidirectional algorithm and Arabic joining, through FriBiDi,
// for the fonts' line layout.

#include <functional>
#include <string>
#include <vector>

namespace Bidi {

// Whether the text holds anything that the algorithm could move or shape:
// a right-to-left letter or a control that starts a right-to-left run.
// Cheap, so that left-to-right text never pays for the rest.
bool NeedsReordering(const std::u32string& codes);

// Whether the paragraph reads right to left: its first strong character
// is a Hebrew, Arabic or other right-to-left letter.
bool IsRightToLeftParagraph(const std::u32string& codes);

// The characters of one line in the order they are shown from left to
// right, the paragraph's direction taken from its first strong character.
// Arabic letters become their joined presentation forms (and lam-alef its
// ligature), and brackets in right-to-left runs their mirror images, each
// only where `canShow` says the font has the result; otherwise the letter
// stays as written. With `logicalOf`, it gets for each character shown the
// index in `codes` of the character it stands for.
std::u32string VisualOrder(const std::u32string& codes, const std::function<bool(char32_t)>& canShow,
                           std::vector<std::size_t>* logicalOf = nullptr);

}
