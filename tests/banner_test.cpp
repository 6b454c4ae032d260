/*
 * Checks the banner renderer against drawings written out by hand, then against itself for whole
 * texts and for every character code. Most tests go through a small owner that builds a matrix,
 * turns it into rows of text for readable failures and releases it. The empty text and the failed
 * allocation call the renderer directly instead, since they look at what happens to the caller's
 * own variables.
 */
#include "banner.h"
#include "bannerfont.h"
#include <panneau/exceptions.h>
#include <panneau/heap.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Panneau;

namespace {

// A banner matrix that gives itself back to the heap.
struct Banner
{
    explicit Banner(const std::string& text) { BuildBanner(text, Data, Width, Height); }
    ~Banner() { HeapRelease(Data); }
    // A copy would hold the same pointer and release the matrix a second time.
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

    // Rows lie one after another, Width bytes each: in a banner 12 columns wide, row 2, column 3
    // is byte 27.
    std::uint8_t At(int row, int col) const { return Data[row * Width + col]; }

    // The matrix as rows of '#' (1) and '.' (0); any other byte shows as '?'.
    std::vector<std::string> Picture() const
    {
        std::vector<std::string> rows;
        for (int r = 0; r < Height; ++r) {
            std::string row;
            for (int c = 0; c < Width; ++c)
                row += At(r, c) == 1 ? '#' : At(r, c) == 0 ? '.' : '?';
            rows.push_back(row);
        }
        return rows;
    }

    std::uint8_t* Data { nullptr };
    // No banner has a negative size, so -1 left here would show that the size was never stored.
    std::int32_t Width { -1 };
    std::int32_t Height { -1 };
};

struct PictureCase
{
    const char* name;
    std::string text;
    std::vector<std::string> picture;
};

// GoogleTest finds this overload by argument type and prints the case's name in failures instead
// of the raw bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class BannerPicture : public ::testing::TestWithParam<PictureCase>
{
};

TEST_P(BannerPicture, MatchesTheDrawing)
{
    const PictureCase& c = GetParam();
    const Banner banner(c.text);
    // The 6 and 7 are written out rather than taken from the font's constants, so a changed cell
    // size fails here.
    EXPECT_EQ(banner.Width, std::int32_t(6 * c.text.size()));
    EXPECT_EQ(banner.Height, 7);
    EXPECT_EQ(banner.Picture(), c.picture);
}

const std::vector<std::string> BlankCell(7, "......");

INSTANTIATE_TEST_SUITE_P(Texts, BannerPicture, ::testing::Values(
    PictureCase { "A", "A", {
        "......",
        "#####.",
        "#...#.",
        "#####.",
        "#...#.",
        "#...#.",
        "......" } },
    PictureCase { "G", "G", {
        "......",
        "#####.",
        "#.....",
        "#.###.",
        "#...#.",
        "#####.",
        "......" } },
    PictureCase { "J", "J", {
        "......",
        "#####.",
        "..#...",
        "..#...",
        "..#...",
        "##....",
        "......" } },
    PictureCase { "N", "N", {
        "......",
        "#...#.",
        "##..#.",
        "#.#.#.",
        "#..##.",
        "#...#.",
        "......" } },
    PictureCase { "Q", "Q", {
        "......",
        "#####.",
        "#...#.",
        "#...#.",
        "#.#.#.",
        "####..",
        "......" } },
    PictureCase { "R", "R", {
        "......",
        "#####.",
        "#...#.",
        "#####.",
        "#..#..",
        "#...#.",
        "......" } },
    PictureCase { "Z", "Z", {
        "......",
        "#####.",
        "...#..",
        "..#...",
        ".#....",
        "#####.",
        "......" } },
    PictureCase { "TwoLettersOneBlankColumnApart", "LY", {
        "............",
        "#.....#...#.",
        "#......#.#..",
        "#.......#...",
        "#.......#...",
        "#####...#...",
        "............" } },
    PictureCase { "TwoWordsSevenBlankColumnsApart", "I W", {
        "..................",
        "#####.......#...#.",
        "..#.........#...#.",
        "..#.........#.#.#.",
        "..#.........##.##.",
        "#####.......#...#.",
        ".................." } },
    PictureCase { "TrailingSpaceEndsInSixBlankColumns", "V ", {
        "............",
        "#...#.......",
        "#...#.......",
        "#...#.......",
        ".#.#........",
        "..#.........",
        "............" } },
    PictureCase { "Space", " ", BlankCell },
    PictureCase { "CommercialAt", "@", BlankCell },
    PictureCase { "LowerCaseAsCapital", "x", {
        "......",
        "#...#.",
        ".#.#..",
        "..#...",
        ".#.#..",
        "#...#.",
        "......" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DotFont, EveryGlyphIsDotsWithABlankBorder)
{
    // 27 glyphs of 7 rows by 6 columns: 27 * 42 = 1134 bytes.
    ASSERT_EQ(DotFont.size(), 1134u);
    for (int g = 0; g < 27; ++g) {
        for (int r = 0; r < 7; ++r) {
            for (int c = 0; c < 6; ++c) {
                // The last dot of the last glyph is 26 * 42 + 6 * 6 + 5 = 1133, so the loops visit
                // the whole table.
                const std::uint8_t dot = DotFont[std::size_t(g * 42 + r * 6 + c)];
                const bool border = r == 0 || r == 6 || c == 5;
                EXPECT_TRUE(border ? dot == 0 : dot <= 1) << "glyph " << g << " row " << r << " col " << c;
            }
        }
    }
}

TEST(BuildBanner, EmptyTextGivesNoMatrix)
{
    std::uint8_t stale = 0;
    // Starts non-null, so a null afterwards can only have been stored by the call.
    std::uint8_t* data = &stale;
    std::int32_t width = -1;
    std::int32_t height = -1;
    BuildBanner("", data, width, height);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 7);
}

TEST(BuildBanner, FormTextIsOneCellPerCharacter)
{
    const std::string text = "MORTANDELQUISTARB IS WATCHING YOU ";
    const Banner banner(text);
    // 34 characters of 6 columns, the trailing space included.
    ASSERT_EQ(banner.Width, 204);
    ASSERT_EQ(banner.Height, 7);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each character is also rendered alone and compared with its place in the full banner;
        // character 2, for instance, must fill columns 12 to 17. This catches a cell written at
        // the wrong offset or over its neighbour.
        const Banner cell(text.substr(i, 1));
        for (int r = 0; r < 7; ++r) {
            for (int c = 0; c < 6; ++c)
                ASSERT_EQ(banner.At(r, int(i) * 6 + c), cell.At(r, c)) << "character " << i << " row " << r << " col " << c;
        }
    }
}

// Every character code shows as a glyph of the font: capitals and lower
// case as the capital, everything else as the blank cell.
TEST(BuildBanner, EveryCharacterCodeShowsAFontGlyph)
{
    for (int code = 0; code < 256; ++code) {
        // Codes above 127 turn negative where char is signed; BuildBanner converts them back to
        // unsigned before it picks a glyph.
        const char ch = char(code);
        const char shown = code >= 'A' && code <= 'Z' ? ch : code >= 'a' && code <= 'z' ? char(code - 'a' + 'A') : ' ';
        // The count-and-character constructor keeps code 0 as a real character, where a C string
        // would end at it and give an empty text.
        const Banner banner(std::string(1, ch));
        // Rendered by the same function, so this proves only which glyph is chosen; the shapes
        // themselves are checked by the drawings above.
        const Banner expected(std::string(1, shown));
        EXPECT_EQ(banner.Picture(), expected.Picture()) << "code " << code;
    }
}

TEST(BuildBanner, OutOfMemoryLeavesNoMatrix)
{
    std::uint8_t previous = 0;
    std::uint8_t* data = &previous;
    std::int32_t width = -1;
    std::int32_t height = -1;
    // Makes the matrix allocation inside the next call fail, so it has to be in place before that
    // call.
    HeapFailureInjection refuse(0);
    EXPECT_THROW(BuildBanner("AB", data, width, height), EOutOfMemory);
    // The pointer is assigned last, after the copying, so it keeps its old value. The sizes are
    // stored before the allocation and therefore do change: two characters give 12 columns.
    EXPECT_EQ(data, &previous);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 7);
}

}
