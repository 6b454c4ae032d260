/*
 * Brings one line of characters into the order shown from left to right and gives Arabic letters
 * their joined forms, with FriBidi doing the algorithm's steps. A quick scan tells callers whether
 * the rest is needed at all. The full path finds types, brackets, levels and joining, then shapes
 * and reorders; the order is fixed, since later steps read the arrays that earlier ones fill. When
 * a step reports failure, the text comes back as written.
 */
#include "bidi_p.h"

#include <fribidi.h>

#include <limits>
#include <numeric>
#include <vector>

namespace {

// Besides letters, the controls that open a right-to-left embedding, override or isolate count.
// FSI counts too, since its direction depends on what follows it.
bool StartsRightToLeft(FriBidiCharType type)
{
    return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL || type == FRIBIDI_TYPE_RLE
        || type == FRIBIDI_TYPE_RLO || type == FRIBIDI_TYPE_RLI || type == FRIBIDI_TYPE_FSI;
}

// Shapes a copy of `codes` with `flags`: the joining properties are
// changed by the shaping, so each shaping gets its own.
std::u32string Shaped(const std::u32string& codes, FriBidiFlags flags, const std::vector<FriBidiLevel>& levels,
                      const std::vector<FriBidiArabicProp>& joining)
{
    std::u32string shaped = codes;
    std::vector<FriBidiArabicProp> props = joining;
    fribidi_shape(flags, levels.data(), FriBidiStrIndex(codes.size()), props.data(),
                  reinterpret_cast<FriBidiChar*>(shaped.data()));
    return shaped;
}

}

namespace Bidi {

bool NeedsReordering(const std::u32string& codes)
{
    // Nothing below the Hebrew block reads right to left.
    for (const char32_t code : codes) {
        if (code >= 0x0590 && StartsRightToLeft(fribidi_get_bidi_type(code)))
            return true;
    }
    return false;
}

bool IsRightToLeftParagraph(const std::u32string& codes)
{
    if (codes.size() > std::size_t(std::numeric_limits<FriBidiStrIndex>::max()))
        return false;
    std::vector<FriBidiCharType> types(codes.size());
    fribidi_get_bidi_types(reinterpret_cast<const FriBidiChar*>(codes.data()), FriBidiStrIndex(codes.size()), types.data());
    // Text without any strong character gets a neutral direction from FriBidi and so counts as not
    // right to left.
    return fribidi_get_par_direction(types.data(), FriBidiStrIndex(codes.size())) == FRIBIDI_PAR_RTL;
}

std::u32string VisualOrder(const std::u32string& codes, const std::function<bool(char32_t)>& canShow,
                           std::vector<std::size_t>* logicalOf)
{
    // The way out for empty, overlong or failed lines: the index map becomes 0, 1, 2 and so on, so
    // callers can use it without a special case.
    const auto asWritten = [&] {
        if (logicalOf) {
            logicalOf->resize(codes.size());
            std::iota(logicalOf->begin(), logicalOf->end(), std::size_t(0));
        }
        return codes;
    };
    if (codes.empty() || codes.size() > std::size_t(std::numeric_limits<FriBidiStrIndex>::max() / 2))
        return asWritten();
    const FriBidiStrIndex length = FriBidiStrIndex(codes.size());
    const FriBidiChar* const text = reinterpret_cast<const FriBidiChar*>(codes.data());

    std::vector<FriBidiCharType> types(codes.size());
    fribidi_get_bidi_types(text, length, types.data());
    std::vector<FriBidiBracketType> brackets(codes.size());
    fribidi_get_bracket_types(text, length, types.data(), brackets.data());
    // ON leaves the direction to the first strong character. FriBidi writes the direction it found
    // back here, and the reordering below needs it.
    FriBidiParType base = FRIBIDI_PAR_ON;
    std::vector<FriBidiLevel> levels(codes.size());
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base, levels.data()) == 0)
        return asWritten();

    std::vector<FriBidiArabicProp> joining(codes.size());
    fribidi_get_joining_types(text, length, joining.data());
    fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
    // FriBiDi puts a ligature where its second letter stood and a filler
    // where the first did. The forms without ligatures stand ready for a
    // font that lacks the ligature.
    const std::u32string single = Shaped(codes, FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_SHAPE_ARAB_PRES, levels, joining);
    std::u32string shaped = Shaped(codes, FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels, joining);
    const auto pick = [&](std::size_t k, char32_t form) { shaped[k] = form == codes[k] || canShow(form) ? form : codes[k]; };
    for (std::size_t k = 0; k < shaped.size(); ++k) {
        if (shaped[k] == codes[k] || shaped[k] == FRIBIDI_CHAR_FILL || canShow(shaped[k]))
            continue;
        // A ligature the font lacks is undone in both places. With lam at 0 and alef at 1, place 0
        // holds the filler and place 1 the ligature; restoring only place 1 would lose the lam, as
        // fillers are dropped below.
        if (k > 0 && shaped[k - 1] == FRIBIDI_CHAR_FILL && codes[k - 1] != FRIBIDI_CHAR_FILL)
            pick(k - 1, single[k - 1]);
        pick(k, single[k]);
    }

    std::vector<FriBidiStrIndex> map(codes.size());
    std::iota(map.begin(), map.end(), 0);
    // The characters and the map are moved together, so afterwards map[k] is the index in `codes`
    // of what stands at k.
    if (fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), length, 0, base, levels.data(),
                             reinterpret_cast<FriBidiChar*>(shaped.data()), map.data())
        == 0)
        return asWritten();
    // The fillers that ligatures left are no characters of the text.
    std::u32string visual;
    visual.reserve(shaped.size());
    if (logicalOf)
        logicalOf->clear();
    for (std::size_t k = 0; k < shaped.size(); ++k) {
        if (shaped[k] == FRIBIDI_CHAR_FILL && codes[std::size_t(map[k])] != FRIBIDI_CHAR_FILL)
            continue;
        visual.push_back(shaped[k]);
        if (logicalOf)
            logicalOf->push_back(std::size_t(map[k]));
    }
    return visual;
}

}
