#pragma once

// What the font and its file reader share, inside the library.

#include <cstdio>
#include <string>

namespace DotFontLimits {

// The largest height, width and spacing of a font, in dots.
constexpr int MaxExtent = 255;

// How a message names a character: itself when it is printable ASCII,
// U+XXXX otherwise.
inline std::string CodeName(char32_t code)
{
    if (code > 0x20 && code < 0x7F)
        return std::string("'") + char(code) + "'";
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(code));
    return name;
}

// "1 row", "2 rows": a count with its noun, for messages.
inline std::string Count(std::size_t count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}
