/*
 * Checks what a ScrollData step does to the bound matrix, to the screen and to a caller whose
 * panel cannot draw or gets no buffer. A step rotates the caller's bytes in place, wrapping at the
 * edge, and only then draws the result. Tests of the bytes compare the array given to SetData with
 * an expected one, and make do with a hidden parent or none. Tests of pixels need a shown window
 * and let it settle before they read the screen.
 */
#include "banner.h"
#include <panneau/exceptions.h>
#include <panneau/heap.h>
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Panneau;

namespace {

using Bytes = std::vector<std::uint8_t>;
using PixelRows = std::vector<std::string>;

// Direction codes as ScrollData takes them. The tests also pass 4 and 255, which name no direction
// and must leave the bytes where they are.
constexpr std::uint8_t Left = 0;
constexpr std::uint8_t Right = 1;
constexpr std::uint8_t Up = 2;
constexpr std::uint8_t Down = 3;

// A matrix with guard bytes on both sides, so that a stray write shows.
class GuardedMatrix
{
public:
    // The block is first filled with the guard value throughout, then the matrix is copied into
    // its middle. 6 bytes give a block of 38, with the matrix at index 16 to 21.
    explicit GuardedMatrix(const Bytes& bytes) : FBlock(Guard + bytes.size() + Guard, GuardByte)
    {
        std::copy(bytes.begin(), bytes.end(), Data());
    }
    std::uint8_t* Data() { return FBlock.data() + Guard; }
    Bytes Contents() const { return Bytes(FBlock.begin() + Guard, FBlock.end() - Guard); }
    // Walks inwards from both ends at once. The block holds at least the two guards, so the index
    // from the back cannot underflow even for an empty matrix.
    bool GuardsIntact() const
    {
        for (std::size_t i = 0; i < Guard; ++i) {
            if (FBlock[i] != GuardByte || FBlock[FBlock.size() - 1 - i] != GuardByte)
                return false;
        }
        return true;
    }

private:
    static constexpr std::size_t Guard = 16;
    static constexpr std::uint8_t GuardByte = 0xA5;
    Bytes FBlock;
};

// A panel in a parent window that is never shown: enough for drawing
// outside a paint request, without waiting for the screen.
class ScrollingPanel : public ::testing::Test
{
protected:
    // The member initialisers have run by now, so the panel exists although it is declared below.
    // As a child it is deleted by the parent, and the fixture must not delete it too.
    ScrollingPanel() { panel->setParent(&parent); }
    QWidget parent;
    TPanneau* panel { new TPanneau(nullptr) };
};

struct RotationCase
{
    // Ends up in the test's name, so it must be unique within the list and hold only letters,
    // digits and underscores.
    const char* name;
    std::int32_t width;
    std::int32_t height;
    Bytes before;
    std::uint8_t code;
    Bytes after;
};

// GoogleTest finds this overload through the type's namespace and prints the name for a failing
// case instead of a dump of the struct's bytes.
void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class Rotation : public ScrollingPanel, public ::testing::WithParamInterface<RotationCase>
{
};

TEST_P(Rotation, MovesEveryByteOnePlace)
{
    const RotationCase& c = GetParam();
    GuardedMatrix matrix(c.before);
    panel->SetData(matrix.Data(), c.width, c.height);
    // Offsets other than zero show that the rotation covers the whole matrix and not just the part
    // in view: the expected bytes are the same as without them.
    panel->SetOffsetX(1);
    panel->SetOffsetY(-1);
    panel->ScrollData(c.code);
    EXPECT_EQ(matrix.Contents(), c.after);
    EXPECT_TRUE(matrix.GuardsIntact());
    // Scrolling changes the data, not the view.
    EXPECT_EQ(panel->OffsetX(), 1);
    EXPECT_EQ(panel->OffsetY(), -1);
}

const Bytes OneToSix = { 1, 2, 3, 4, 5, 6 };

// Sideways steps wrap within each row, vertical steps move whole rows. With 2 rows Up and Down
// give the same result, as do Left and Right with 2 columns, so both shapes are needed to tell
// opposite directions apart: in the 2 x 3 matrix Up puts 1 2 last and Down puts 5 6 first.
INSTANTIATE_TEST_SUITE_P(Matrices, Rotation, ::testing::Values(
    // 1 2 3
    // 4 5 6
    RotationCase { "W3H2Left", 3, 2, OneToSix, Left, { 2, 3, 1, 5, 6, 4 } },
    RotationCase { "W3H2Right", 3, 2, OneToSix, Right, { 3, 1, 2, 6, 4, 5 } },
    RotationCase { "W3H2Up", 3, 2, OneToSix, Up, { 4, 5, 6, 1, 2, 3 } },
    RotationCase { "W3H2Down", 3, 2, OneToSix, Down, { 4, 5, 6, 1, 2, 3 } },
    RotationCase { "W3H2Code4", 3, 2, OneToSix, 4, OneToSix },
    RotationCase { "W3H2Code255", 3, 2, OneToSix, 255, OneToSix },
    // 1 2
    // 3 4
    // 5 6
    RotationCase { "W2H3Left", 2, 3, OneToSix, Left, { 2, 1, 4, 3, 6, 5 } },
    RotationCase { "W2H3Right", 2, 3, OneToSix, Right, { 2, 1, 4, 3, 6, 5 } },
    RotationCase { "W2H3Up", 2, 3, OneToSix, Up, { 3, 4, 5, 6, 1, 2 } },
    RotationCase { "W2H3Down", 2, 3, OneToSix, Down, { 5, 6, 1, 2, 3, 4 } },
    RotationCase { "W2H3Code4", 2, 3, OneToSix, 4, OneToSix },
    // A single column, then a single row.
    RotationCase { "W1Left", 1, 3, { 1, 2, 3 }, Left, { 1, 2, 3 } },
    RotationCase { "W1Right", 1, 3, { 1, 2, 3 }, Right, { 1, 2, 3 } },
    RotationCase { "W1Up", 1, 3, { 1, 2, 3 }, Up, { 2, 3, 1 } },
    RotationCase { "W1Down", 1, 3, { 1, 2, 3 }, Down, { 3, 1, 2 } },
    RotationCase { "H1Left", 3, 1, { 1, 2, 3 }, Left, { 2, 3, 1 } },
    RotationCase { "H1Right", 3, 1, { 1, 2, 3 }, Right, { 3, 1, 2 } },
    RotationCase { "H1Up", 3, 1, { 1, 2, 3 }, Up, { 1, 2, 3 } },
    RotationCase { "H1Down", 3, 1, { 1, 2, 3 }, Down, { 1, 2, 3 } },
    RotationCase { "OneByOneLeft", 1, 1, { 9 }, Left, { 9 } },
    RotationCase { "OneByOneRight", 1, 1, { 9 }, Right, { 9 } },
    RotationCase { "OneByOneUp", 1, 1, { 9 }, Up, { 9 } },
    RotationCase { "OneByOneDown", 1, 1, { 9 }, Down, { 9 } },
    // Byte values are carried, not turned into 0 and 1.
    RotationCase { "ValuesCarriedLeft", 3, 2, { 7, 0, 255, 255, 7, 0 }, Left, { 0, 255, 7, 7, 0, 255 } },
    RotationCase { "ValuesCarriedDown", 3, 2, { 7, 0, 255, 255, 7, 0 }, Down, { 255, 7, 0, 7, 0, 255 } }),
    [](const auto& info) { return std::string(info.param.name); });

struct StepsCase
{
    const char* name;
    std::vector<std::uint8_t> codes;
};

void PrintTo(const StepsCase& c, std::ostream* os) { *os << c.name; }

class StepsThatRestore : public ScrollingPanel, public ::testing::WithParamInterface<StepsCase>
{
};

// Since the bytes all differ, a rotation cannot look like the original by chance. After four of
// five Left steps the first row reads 2 7 255 0 1, and the fifth brings back 7 255 0 1 2.
TEST_P(StepsThatRestore, GiveBackTheMatrixOnlyAtTheEnd)
{
    // 5 columns by 3 rows, all bytes different.
    const Bytes original = { 7, 255, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13 };
    Bytes matrix = original;
    panel->SetData(matrix.data(), 5, 3);
    const std::vector<std::uint8_t>& codes = GetParam().codes;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        panel->ScrollData(codes[i]);
        // The last step is left out because there the matrix must match again. The check on the
        // earlier ones catches a step that does nothing, which the final comparison alone would
        // pass.
        if (i + 1 < codes.size()) {
            EXPECT_NE(matrix, original) << "after step " << i + 1;
        }
    }
    EXPECT_EQ(matrix, original);
}

INSTANTIATE_TEST_SUITE_P(Sequences, StepsThatRestore, ::testing::Values(
    StepsCase { "WidthLeftSteps", { Left, Left, Left, Left, Left } },
    StepsCase { "WidthRightSteps", { Right, Right, Right, Right, Right } },
    StepsCase { "HeightUpSteps", { Up, Up, Up } },
    StepsCase { "HeightDownSteps", { Down, Down, Down } },
    StepsCase { "LeftThenRight", { Left, Right } },
    StepsCase { "RightThenLeft", { Right, Left } },
    StepsCase { "UpThenDown", { Up, Down } },
    StepsCase { "DownThenUp", { Down, Up } }),
    [](const auto& info) { return std::string(info.param.name); });

// Two pages that fault on any access, with a pointer between them: a
// matrix bound there must be neither read nor written.
class NoAccessPages
{
public:
    // FSize must stay declared before FBase, because members are initialised in order of
    // declaration and the mapping uses the size.
    NoAccessPages()
        : FSize(2 * std::size_t(sysconf(_SC_PAGESIZE)))
        , FBase(mmap(nullptr, FSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
    }
    ~NoAccessPages()
    {
        // A failed mapping is reported as MAP_FAILED and not as null, so that is the value to test
        // before unmapping.
        if (FBase != MAP_FAILED)
            munmap(FBase, FSize);
    }
    // A copy would unmap the same pages a second time.
    NoAccessPages(const NoAccessPages&) = delete;
    NoAccessPages& operator=(const NoAccessPages&) = delete;
    bool IsValid() const { return FBase != MAP_FAILED; }
    // The boundary between the two pages, so that an access just before the pointer faults as
    // surely as one at or after it.
    std::uint8_t* Middle() const { return static_cast<std::uint8_t*>(FBase) + FSize / 2; }

private:
    std::size_t FSize;
    void* FBase;
};

// There is nothing to expect after the steps: a read or write of the matrix would end the process
// with a signal, so reaching the end is the pass.
TEST_F(ScrollingPanel, MatrixWithoutBytesIsNeverTouched)
{
    NoAccessPages pages;
    ASSERT_TRUE(pages.IsValid());
    // Each pair has at least one dimension that is zero or negative, so none describes any bytes.
    const std::int32_t dimensions[][2] = { { 0, 3 }, { 3, 0 }, { 0, 0 }, { -1, 3 }, { 3, -1 } };
    for (const auto& size : dimensions) {
        panel->SetData(pages.Middle(), size[0], size[1]);
        for (std::uint8_t code : { Left, Right, Up, Down, std::uint8_t(4), std::uint8_t(255) })
            panel->ScrollData(code);
    }
}

TEST(PanelScroll, NullMatrixIsLeftAloneAndNotDrawn)
{
    // Without a parent any drawing would throw, so no throw means nothing
    // was drawn.
    TPanneau panel(nullptr);
    for (std::uint8_t code : { Left, Right, Up, Down, std::uint8_t(4) })
        EXPECT_NO_THROW(panel.ScrollData(code)) << "never bound, code " << int(code);
    // The dimensions are positive here, so it is the null pointer itself that must stop the step,
    // not an empty size.
    panel.SetData(nullptr, 3, 2);
    for (std::uint8_t code : { Left, Right, Up, Down, std::uint8_t(4) })
        EXPECT_NO_THROW(panel.ScrollData(code)) << "null bound, code " << int(code);
}

TEST(PanelScroll, WithoutParentTheStepHappensAndTheDrawingFails)
{
    // Declared before the panel so that the panel, which lives on the stack, is destroyed first
    // and leaves its parent. In the other order the parent would delete it as a child.
    HostWindow host;
    TPanneau panel(nullptr);
    panel.SetColCount(3);
    panel.SetRowCount(1);
    Bytes matrix = { 1, 0, 0 };
    panel.SetData(matrix.data(), 3, 1);
    // The exception comes from the drawing, after the bytes have moved, and the move is not
    // undone. The set byte thus goes from column 0 to 1 and then 2, and the third step below wraps
    // it to column 0, the spot seen lit on the screen.
    EXPECT_THROW(panel.ScrollData(Right), EInvalidOperation);
    EXPECT_EQ(matrix, (Bytes { 0, 1, 0 }));
    EXPECT_THROW(panel.ScrollData(Right), EInvalidOperation);
    EXPECT_EQ(matrix, (Bytes { 0, 0, 1 }));

    // Once it has a window the panel draws as usual.
    panel.setParent(host.Widget());
    panel.SetBounds(10, 10, panel.Width(), panel.Height());
    host.Settle();
    EXPECT_NO_THROW(panel.ScrollData(Right));
    host.Settle();
    EXPECT_EQ(PixelMap(host.Screen(), panel.geometry(), panel),
        (PixelRows { "GGGGGGGGGG", "GSSGBBGBBG", "GSSGBBGBBG", "GGGGGGGGGG" }));
}

TEST_F(ScrollingPanel, RowBufferRefusedMovesAndDrawsNothing)
{
    // A panel outside any window refuses to draw with EInvalidOperation, so
    // a refused step that tried to draw would raise that instead.
    TPanneau loose(nullptr);
    Bytes matrix = OneToSix;
    loose.SetData(matrix.data(), 2, 3);
    HeapFailureInjection refuse(0);
    for (std::uint8_t code : { Up, Down }) {
        // The buffer must be obtained before the first byte moves, otherwise a refusal would leave
        // the rows half rotated.
        EXPECT_THROW(loose.ScrollData(code), EOutOfMemory) << int(code);
        EXPECT_EQ(matrix, OneToSix) << int(code);
    }
    // Sideways steps need no buffer: they move and then try to draw.
    EXPECT_THROW(loose.ScrollData(Left), EInvalidOperation);
    EXPECT_EQ(matrix, (Bytes { 2, 1, 4, 3, 6, 5 }));
}

// A 3 x 2 matrix on a panel of 4 x 3 spots in a shown window, with the
// whole panel first painted over in a marker colour: after a step only the
// matrix's spots may show the panel's colours again.
struct ScreenCase
{
    const char* name;
    std::uint8_t code;
    // One string for each pixel row and one character for each pixel; '?' stands where the marker
    // colour is still showing.
    PixelRows expected;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScrollOnScreen : public ::testing::TestWithParam<ScreenCase>
{
protected:
    void SetUp() override
    {
        panel = new SpyPanneau(nullptr);
        panel->setParent(host.Widget());
        // The counts set next resize the panel, so these 16 x 16 pixels do not last: the test
        // finds 13 x 10.
        panel->SetBounds(10, 10, 16, 16);
        panel->SetColCount(4);
        panel->SetRowCount(3);
        panel->SetData(matrix.data(), 3, 2);
        // Lets the window's first painting finish, so that it cannot later wipe out the marker or
        // be counted as caused by the step.
        host.Settle();
    }
    PixelRows Pixels() const
    {
        host.Settle();
        return PixelMap(host.Screen(), panel->geometry(), *panel);
    }
    HostWindow host;
    SpyPanneau* panel {};
    // 1 0 0
    // 0 1 1
    Bytes matrix = { 1, 0, 0, 0, 1, 1 };
};

// One pixel row of the panel: 4 spots at a pitch of 3 pixels plus the closing grid line make 13.
// The 3 spot rows make 10 in the same way.
const std::string Marked(13, '?');

TEST_P(ScrollOnScreen, RedrawsOnlyTheMatrixSpotsWithoutPainting)
{
    TCanvas* canvas = panel->Canvas();
    canvas->Brush()->SetColor(RGBToColor(255, 0, 255));
    canvas->FillRect({ 0, 0, panel->Width(), panel->Height() });
    // If the marker did not cover everything, the later comparison could not tell redrawn pixels
    // from old ones, so the test stops here.
    ASSERT_EQ(Pixels(), PixelRows(10, Marked));

    // Taken after the marker has settled, and the requests are cleared as well, so what is counted
    // from here on belongs to the step. It must draw straight onto the canvas, without a paint
    // event or a request for one.
    const int paintsBefore = panel->PaintCount;
    panel->Requests.clear();
    panel->ScrollData(GetParam().code);
    EXPECT_EQ(Pixels(), GetParam().expected);
    EXPECT_EQ(panel->PaintCount, paintsBefore);
    EXPECT_TRUE(panel->Requests.empty());
}

// Grid lines and the fourth spot column stay marked, as no matrix byte lies there. Right turns 1 0
// 0 / 0 1 1 into 0 1 0 / 1 0 1. Code 255 moves nothing, yet the matrix spots are still redrawn.
INSTANTIATE_TEST_SUITE_P(Codes, ScrollOnScreen, ::testing::Values(
    ScreenCase { "Right", Right, {
        Marked,
        "?BB?SS?BB????",
        "?BB?SS?BB????",
        Marked,
        "?SS?BB?SS????",
        "?SS?BB?SS????",
        Marked, Marked, Marked, Marked } },
    ScreenCase { "Down", Down, {
        Marked,
        "?BB?SS?SS????",
        "?BB?SS?SS????",
        Marked,
        "?SS?BB?BB????",
        "?SS?BB?BB????",
        Marked, Marked, Marked, Marked } },
    ScreenCase { "NoDirection", 255, {
        Marked,
        "?SS?BB?BB????",
        "?SS?BB?BB????",
        Marked,
        "?BB?SS?SS????",
        "?BB?SS?SS????",
        Marked, Marked, Marked, Marked } }),
    [](const auto& info) { return std::string(info.param.name); });

// Banners on the form's 58-column panel: all columns rotate, and the
// window shows the matrix one column further on. On the form's 204-column
// banner the last spot brings in the column beyond the window; on a banner
// that ends inside the window it brings in the former column 0.
struct BannerCase
{
    const char* name;
    std::string text;
};

void PrintTo(const BannerCase& c, std::ostream* os) { *os << c.name; }

class BannerWindow : public ::testing::TestWithParam<BannerCase>
{
};

TEST_P(BannerWindow, LeftStepBringsInTheNextColumn)
{
    std::uint8_t* data = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    BuildBanner(GetParam().text, data, width, height);
    // The step changes the data in place, so the comparison needs a copy made beforehand.
    const Bytes before(data, data + width * height);

    HostWindow host;
    auto* panel = new TPanneau(nullptr);
    panel->setParent(host.Widget());
    panel->SetBounds(10, 10, 16, 16);
    panel->SetColCount(58);
    panel->SetRowCount(7);
    panel->SetData(data, width, height);
    host.Settle();
    panel->ScrollData(Left);
    host.Settle();

    const QImage screen = host.Screen();
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 58; ++col) {
            // The remainder gives the wrap: in a matrix of w columns, spot w - 1 shows column 0.
            // Spots from w onwards show no data and are expected in the background colour.
            const int source = (col + 1) % width;
            // The first pixel inside the spot, past its grid line. Spot 2 in row 1 is sampled at x
            // 17, y 14 of the window.
            const QRect spot(10 + col * 3 + 1, 10 + row * 3 + 1, 1, 1);
            const char expected = col < width && before[std::size_t(row * width + source)] ? 'S' : 'B';
            ASSERT_EQ(PixelMap(screen, spot, *panel)[0][0], expected)
                << "spot " << col << ", row " << row << " should show data column " << source;
        }
    }
    // Also covers the columns the panel does not show, which must have rotated with the rest.
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < width; ++col)
            ASSERT_EQ(data[row * width + col], before[std::size_t(row * width + (col + 1) % width)]) << row << ", " << col;
    }
    // Unbinds first, because the panel lives until the host goes and would otherwise keep a
    // pointer to released memory.
    panel->SetData(nullptr, 0, 0);
    HeapRelease(data);
}

INSTANTIATE_TEST_SUITE_P(Banners, BannerWindow, ::testing::Values(
    BannerCase { "WiderThanThePanel", "MORTANDELQUISTARB IS WATCHING YOU " },
    BannerCase { "EndingInsideThePanel", "MORTANDEL" }),
    [](const auto& info) { return std::string(info.param.name); });

}
