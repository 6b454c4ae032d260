// BDF and PCF fonts (PCF also gzip-compressed), read through FreeType, the
// library that Qt itself reads fonts with on Linux. Every glyph is read
// before the font is made, so a font with one broken glyph gives none.

#include <panneau/dotfont.h>

#include "dotfonterror_p.h"
#include "fontlimits_p.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H

#include <cstring>
#include <memory>

using DotFontLimits::CodeName;
using DotFontLimits::MaxExtent;

namespace {

[[noreturn]] void Refuse(const std::string& cause)
{
    throw EDotFontError(0, cause);
}

// FreeType's own words for its errors; Debian's library is built without
// FT_Error_String's table, so the list is taken from its header.
const char* FreeTypeText(FT_Error error)
{
#undef FTERRORS_H_
#define FT_ERROR_START_LIST switch (FT_ERROR_BASE(error)) {
#define FT_ERRORDEF(e, v, s) \
    case v:                  \
        return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H

using namespace Panneau;
    return nullptr;
}

std::string FreeTypeMessage(FT_Error error)
{
    const char* text = FreeTypeText(error);
    return text ? text : "FreeType error " + std::to_string(error);
}

struct LibraryCloser
{
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser
{
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// A dimension of a glyph that the font gives, checked against what a dot
// font holds.
int Checked(long value, long low, char32_t code, const char* what)
{
    if (value < low || value > MaxExtent)
        Refuse("glyph " + CodeName(code) + " has " + what + " " + std::to_string(value) + ", outside "
               + std::to_string(low) + " to 255");
    return int(value);
}

}

TDotFont TDotFont::readBitmapFont(std::string_view bytes)
{
    FT_Library rawLibrary = nullptr;
    if (const FT_Error error = FT_Init_FreeType(&rawLibrary))
        Refuse("FreeType cannot start: " + FreeTypeMessage(error));
    const std::unique_ptr<FT_LibraryRec_, LibraryCloser> library(rawLibrary);

    FT_Face rawFace = nullptr;
    if (const FT_Error error = FT_New_Memory_Face(rawLibrary, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                                  FT_Long(bytes.size()), 0, &rawFace))
        Refuse("the font is broken: " + FreeTypeMessage(error));
    const std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);

    const char* format = FT_Get_Font_Format(rawFace);
    if (!format || (std::strcmp(format, "BDF") != 0 && std::strcmp(format, "PCF") != 0))
        Refuse(std::string("the file holds a font of the format ") + (format ? format : "(unknown)")
               + ", not BDF or PCF; outline fonts come through TDotFont::fromFont");
    if (rawFace->num_fixed_sizes < 1)
        Refuse("the font has no bitmap size");
    if (const FT_Error error = FT_Select_Size(rawFace, 0))
        Refuse("the font's size cannot be chosen: " + FreeTypeMessage(error));
    if (FT_Select_Charmap(rawFace, FT_ENCODING_UNICODE) != 0)
        Refuse("the font's glyphs are not numbered by Unicode code point (its charset is not ISO10646 or ISO8859-1)");

    const long ascent = rawFace->size->metrics.ascender / 64;
    const long descent = -rawFace->size->metrics.descender / 64;
    if (ascent < 0 || descent < 0 || ascent + descent < 1 || ascent + descent > MaxExtent)
        Refuse("the font's ascent " + std::to_string(ascent) + " and descent " + std::to_string(descent)
               + " make no line of 1 to 255 dots");
    const int height = int(ascent + descent);

    // The glyphs are read first; the font is made from them only when all
    // are good.
    std::vector<std::pair<char32_t, Glyph>> glyphs;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(rawFace, &index); index != 0; code = FT_Get_Next_Char(rawFace, code, &index)) {
        const char32_t character = char32_t(code);
        if (character > 0x10FFFF)
            continue;
        if (const FT_Error error = FT_Load_Glyph(rawFace, index, FT_LOAD_DEFAULT))
            Refuse("glyph " + CodeName(character) + " cannot be read: " + FreeTypeMessage(error));
        const FT_GlyphSlot slot = rawFace->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP
            || (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY))
            Refuse("glyph " + CodeName(character) + " is no bitmap of dots");
        Glyph glyph;
        glyph.Advance = Checked(slot->advance.x / 64, 0, character, "an advance of");
        glyph.Width = Checked(long(bitmap.width), 0, character, "a width of");
        glyph.Rows = Checked(long(bitmap.rows), 0, character, "a height of");
        glyph.Left = Checked(slot->bitmap_left, -MaxExtent, character, "a left offset of");
        glyph.Top = int(ascent) - Checked(slot->bitmap_top, -2 * MaxExtent, character, "a top offset of");
        if (!bitmap.buffer && glyph.Width > 0 && glyph.Rows > 0)
            Refuse("glyph " + CodeName(character) + " has a box of " + std::to_string(glyph.Width) + " x "
                   + std::to_string(glyph.Rows) + " dots but no bitmap");
        glyph.Dots.reserve(std::size_t(glyph.Width) * std::size_t(glyph.Rows));
        const int pitch = bitmap.pitch;
        for (int r = 0; r < glyph.Rows; ++r) {
            // A negative pitch stores the rows from the bottom up.
            const unsigned char* row = bitmap.buffer + (pitch >= 0 ? r : r - glyph.Rows + 1) * pitch;
            for (int c = 0; c < glyph.Width; ++c) {
                const bool lit = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c / 8] & (0x80 >> (c % 8))) != 0
                                                                          : row[c] >= 128;
                glyph.Dots.push_back(lit ? 1 : 0);
            }
        }
        glyphs.emplace_back(character, std::move(glyph));
    }
    if (glyphs.empty())
        Refuse("the font has no glyph for any Unicode character");

    // The width of the blank for characters without a glyph: the space's,
    // as the font gives it, or else the font's widest advance.
    int blank = 0;
    int widest = 0;
    for (const auto& [code, glyph] : glyphs) {
        widest = std::max(widest, glyph.Advance);
        if (code == U' ')
            blank = glyph.Advance;
    }
    if (blank == 0)
        blank = std::max(widest, 1);
    TDotFont font(height, blank, 0, FT_IS_FIXED_WIDTH(rawFace) ? Pitch::Fixed : Pitch::Proportional);
    font.FAscent = int(ascent);
    GlyphMap& own = font.ownGlyphs();
    for (auto& [code, glyph] : glyphs)
        own.emplace_hint(own.end(), code, std::move(glyph));
    return font;
}
