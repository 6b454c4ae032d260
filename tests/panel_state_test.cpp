// The panel's state and rules, tested once against a small fake host: the
// widget's and the item's tests check only that each change reaches their
// signals, their size and their pixels.

#include <panneau/panelgeometry.h>
#include <panneau/panelstate.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace Panneau;

namespace {

using Change = TPanelState::TPanelChange;

// Records what the state asks of its host, in order, and keeps a size the
// way a host does: whatever the state or a test last set.
class FakeHost final : public TPanelState
{
public:
    // The body of a final class's constructor already dispatches virtual calls to its own
    // overrides, so the two size rules land in TakeWidth and TakeHeight and give the host its 16 x
    // 16 start. Those calls are logged too, hence the clearing at the end: a test's log holds only
    // what the test itself caused.
    FakeHost()
    {
        SetDefaultColors();
        ApplyWidthRule();
        ApplyHeightRule();
        Calls.clear();
    }

    using TPanelState::BindData;
    using TPanelState::SnapSizeToGrid;

    // Tests compare this log as a whole, so an extra, missing or reordered call fails just as a
    // wrong value does.
    std::vector<std::string> Calls;
    // Floating point, as HostWidth and HostHeight return: a host's size need not be whole, and the
    // snapping test sets 300.7.
    double Width { 0 };
    double Height { 0 };

protected:
    // Stores and logs without comparing with the present width, so a repeated request for the same
    // width stays visible in Calls.
    void TakeWidth(int width) override
    {
        Width = width;
        Calls.push_back("width " + std::to_string(width));
    }
    void TakeHeight(int height) override
    {
        Height = height;
        Calls.push_back("height " + std::to_string(height));
    }
    void Redraw() override { Calls.push_back("redraw"); }
    // The change is logged as its enumerator's number; Announced builds the same text for the
    // expected lists, so the two must stay alike.
    void Announce(Change change) override { Calls.push_back("announce " + std::to_string(int(change))); }
    double HostWidth() const override { return Width; }
    double HostHeight() const override { return Height; }
};

std::string Announced(Change change) { return "announce " + std::to_string(int(change)); }

// The demo's panel: 58 x 7 spots of 4 x 4 pixels, 291 x 36.
void MakeFormPanel(FakeHost& host)
{
    // A direction takes count * (spot + 1) + 1 pixels. Starting from spots of 2, the width goes to
    // 58 * 3 + 1 = 175 and then to 58 * 5 + 1 = 291, the height to 22 and then 36. The four calls
    // log these steps, so the log is cleared last.
    host.SetColCount(58);
    host.SetRowCount(7);
    host.SetColWidth(4);
    host.SetRowHeight(4);
    host.Calls.clear();
}

}

TEST(PanelState, StartsWithTheDefaultsAndTheirSize)
{
    FakeHost host;
    EXPECT_EQ(host.ColCount(), 5);
    EXPECT_EQ(host.RowCount(), 5);
    EXPECT_EQ(host.ColWidth(), 2);
    EXPECT_EQ(host.RowHeight(), 2);
    EXPECT_EQ(host.OffsetX(), 0);
    EXPECT_EQ(host.OffsetY(), 0);
    EXPECT_EQ(host.BackGroundColor(), clGreen);
    EXPECT_EQ(host.GridColor(), clBlack);
    EXPECT_EQ(host.SpotColor(), clLime);
    EXPECT_EQ(host.Data(), nullptr);
    // 5 spots of 2 pixels, each with a grid line, and one closing line: 5 * 3 + 1 = 16.
    EXPECT_EQ(host.Width, 16);
    EXPECT_EQ(host.Height, 16);
}

TEST(PanelState, EqualAndUnusableValuesAreIgnoredWithoutAWord)
{
    // 0 and less are unusable, and so is anything whose pixel size no host
    // can take (it would also overflow 32-bit arithmetic).
    const int unusable[] = { 0, -3, INT32_MIN, INT32_MAX, PanelGeometry::MaxPanelExtent };
    // Setter and getter go in pairs, so one loop can prove for each size that a refused value
    // leaves the old one in place.
    struct Setter { const char* name; std::function<void(FakeHost&, int)> set; std::function<int(const FakeHost&)> get; };
    const Setter sizes[] = {
        { "ColCount", &FakeHost::SetColCount, &FakeHost::ColCount },
        { "RowCount", &FakeHost::SetRowCount, &FakeHost::RowCount },
        { "ColWidth", &FakeHost::SetColWidth, &FakeHost::ColWidth },
        { "RowHeight", &FakeHost::SetRowHeight, &FakeHost::RowHeight },
    };
    FakeHost host;
    MakeFormPanel(host);
    for (const Setter& s : sizes) {
        const int before = s.get(host);
        for (int value : unusable) {
            s.set(host, value);
            EXPECT_EQ(s.get(host), before) << s.name << " = " << value;
        }
        // The equal value goes through the same setter after the refused ones; it must add nothing
        // to the log either.
        s.set(host, before);
    }
    // MakeFormPanel leaves offsets and colours at their defaults, so these five calls repeat the
    // present values.
    host.SetOffsetX(0);
    host.SetOffsetY(0);
    host.SetBackGroundColor(clGreen);
    host.SetGridColor(clBlack);
    host.SetSpotColor(clLime);
    // 0 and 256 lie on either side of the values that can have a colour of their own: 0 shows the
    // background, and 256 does not fit the matrix's bytes.
    host.setValueColor(0, Panneau::ColorToQColor(clRed));
    host.setValueColor(256, Panneau::ColorToQColor(clRed));
    // No value has been given a colour here, so there is nothing to clear and nothing to redraw.
    host.clearValueColor(7);
    host.clearValueColors();
    EXPECT_TRUE(host.Calls.empty()) << ::testing::PrintToString(host.Calls);
    EXPECT_EQ(host.Width, 291);
    EXPECT_EQ(host.Height, 36);
}

// Changes to counts and spot sizes ask for a new size in one direction and for no redraw; the
// others ask for a redraw and no size. The announcement comes last in both kinds, so a listener
// finds the host already resized. From 58 x 7 spots of 4 x 4, 60 columns give 60 * 5 + 1 = 301,
// and rows of 3 pixels give 7 * 4 + 1 = 29.
TEST(PanelState, EachChangeAsksTheHostForWhatItNeedsThenAnnouncesItOnce)
{
    // Declared ahead of the loop so that the bound address outlives each host.
    std::uint8_t byte = 1;
    struct Case { const char* what; std::function<void(FakeHost&)> change; std::vector<std::string> calls; };
    const Case cases[] = {
        { "ColCount", [](FakeHost& h) { h.SetColCount(60); }, { "width 301", Announced(Change::ColCount) } },
        { "ColWidth", [](FakeHost& h) { h.SetColWidth(2); }, { "width 175", Announced(Change::ColWidth) } },
        { "RowCount", [](FakeHost& h) { h.SetRowCount(10); }, { "height 51", Announced(Change::RowCount) } },
        { "RowHeight", [](FakeHost& h) { h.SetRowHeight(3); }, { "height 29", Announced(Change::RowHeight) } },
        { "OffsetX", [](FakeHost& h) { h.SetOffsetX(-1); }, { "redraw", Announced(Change::OffsetX) } },
        { "OffsetY", [](FakeHost& h) { h.SetOffsetY(3); }, { "redraw", Announced(Change::OffsetY) } },
        { "BackGroundColor", [](FakeHost& h) { h.SetBackGroundColor(clRed); }, { "redraw", Announced(Change::BackGroundColor) } },
        { "GridColor", [](FakeHost& h) { h.SetGridColor(clWhite); }, { "redraw", Announced(Change::GridColor) } },
        { "SpotColor", [](FakeHost& h) { h.SetSpotColor(clBlue); }, { "redraw", Announced(Change::SpotColor) } },
        { "ValueColor", [](FakeHost& h) { h.setValueColor(2, Panneau::ColorToQColor(clRed)); }, { "redraw", Announced(Change::ValueColors) } },
        // Binding is announced even when it binds the same matrix again:
        // the owner may have rewritten the bytes.
        { "Data", [&](FakeHost& h) { h.BindData(&byte, 1, 1); }, { "redraw", Announced(Change::Data) } },
    };
    for (const Case& c : cases) {
        // A new host for each case: the expected sizes all start from 291 x 36 and would be off if
        // an earlier change were still in force.
        FakeHost host;
        MakeFormPanel(host);
        c.change(host);
        EXPECT_EQ(host.Calls, c.calls) << c.what;
    }
}

// The last visible index is the smaller of spot count and matrix size, less 1, less the offset.
// The offset comes off after the smaller one is chosen: with 58 spots, 204 columns and an offset
// of 2 the result is 57 - 2 = 55, although the matrix has more columns to show. By the same sum an
// offset of -1 gives 58, one past the last spot.
TEST(PanelState, VisibleAreaFollowsBindingCountsAndOffsets)
{
    // The cases capture this buffer by reference and bind its address, so it has to outlive the
    // hosts below.
    std::vector<std::uint8_t> banner(204 * 7);
    struct Case { const char* what; std::function<void(FakeHost&)> change; int lastCol; int lastRow; };
    const Case cases[] = {
        { "nothing bound", [](FakeHost&) {}, -1, -1 },
        { "wider matrix", [&](FakeHost& h) { h.BindData(banner.data(), 204, 7); }, 57, 6 },
        { "offset in", [&](FakeHost& h) { h.BindData(banner.data(), 204, 7); h.SetOffsetX(2); }, 55, 6 },
        { "negative offset", [&](FakeHost& h) { h.BindData(banner.data(), 204, 7); h.SetOffsetX(-1); }, 58, 6 },
        { "offset down", [&](FakeHost& h) { h.BindData(banner.data(), 204, 7); h.SetOffsetY(5); }, 57, 1 },
        { "narrower matrix", [&](FakeHost& h) { h.BindData(banner.data(), 10, 7); }, 9, 6 },
        // The dimensions count even without bytes behind them.
        { "null matrix", [](FakeHost& h) { h.BindData(nullptr, 204, 7); }, 57, 6 },
        { "empty matrix", [&](FakeHost& h) { h.BindData(banner.data(), 0, 7); }, -1, 6 },
        { "fewer spots", [&](FakeHost& h) { h.BindData(banner.data(), 204, 7); h.SetColCount(20); h.SetRowCount(3); }, 19, 2 },
    };
    for (const Case& c : cases) {
        FakeHost host;
        MakeFormPanel(host);
        c.change(host);
        EXPECT_EQ(host.LastVisibleCol(), c.lastCol) << c.what;
        EXPECT_EQ(host.LastVisibleRow(), c.lastRow) << c.what;
    }
    FakeHost host;
    // This host keeps its default 5 x 5 spots: the last data column and row depend on the matrix
    // alone, 204 - 1 and 7 - 1.
    host.BindData(banner.data(), 204, 7);
    EXPECT_EQ(host.LastDataCol(), 203);
    EXPECT_EQ(host.LastDataRow(), 6);
}

// The new count is the size divided by spot + 1, rounded down, and the size is then worked out
// again from the count. 300 / 5 gives 60 columns and 301 pixels; 294 / 5 gives 58 and goes back to
// 291. 295 is just enough for a 59th column, although 59 columns take 296. 3 / 5 gives 0, which
// the count setter refuses, so the 58 columns and their width return.
TEST(PanelState, ASizeSetFromOutsideSnapsBackColumnsFirst)
{
    struct Case { const char* what; double width; double height; int colCount; int rowCount; double widthAfter; double heightAfter; };
    const Case cases[] = {
        { "wider", 300, 36, 60, 7, 301, 36 },
        { "slightly wider", 294, 36, 58, 7, 291, 36 },
        { "exact multiple gains a column", 295, 36, 59, 7, 296, 36 },
        { "quotient 0 is ignored", 3, 36, 58, 7, 291, 36 },
        { "taller", 291, 50, 58, 10, 291, 51 },
        { "fractional", 300.7, 36.2, 60, 7, 301, 36 },
        { "on the grid", 291, 36, 58, 7, 291, 36 },
    };
    for (const Case& c : cases) {
        FakeHost host;
        MakeFormPanel(host);
        // Written straight into the fields, as a resize the state has not been told about; nothing
        // changes until SnapSizeToGrid.
        host.Width = c.width;
        host.Height = c.height;
        host.SnapSizeToGrid();
        EXPECT_EQ(host.ColCount(), c.colCount) << c.what;
        EXPECT_EQ(host.RowCount(), c.rowCount) << c.what;
        EXPECT_EQ(host.Width, c.widthAfter) << c.what;
        EXPECT_EQ(host.Height, c.heightAfter) << c.what;
    }
    // Columns and width first, then rows and height.
    FakeHost host;
    MakeFormPanel(host);
    host.Width = 300;
    host.Height = 50;
    host.SnapSizeToGrid();
    // Each direction asks for its size twice: once from the count setter, ahead of its
    // announcement, and once more from the snapping itself. The second request is what restores a
    // size such as 294, where the count stays 58 and the setter does nothing.
    EXPECT_EQ(host.Calls, (std::vector<std::string> { "width 301", Announced(Change::ColCount), "width 301",
                                                       "height 51", Announced(Change::RowCount), "height 51" }));
}

namespace {

// The fallback, chosen when setSpotColor cannot be called with a T.
template <typename T, typename = void>
struct TakesAsSpotColor : std::false_type {};
// Preferred whenever the call compiles; otherwise void_t drops this specialization without an
// error. The call is never run, so the test can ask whether an argument type is accepted without
// failing to build when it isn't.
template <typename T>
struct TakesAsSpotColor<T, std::void_t<decltype(std::declval<FakeHost&>().setSpotColor(std::declval<T>()))>> : std::true_type {};

}

TEST(PanelState, TheQtFaceReadsAndWritesTheSameValues)
{
    FakeHost host;
    // Values are written through one spelling of the accessors and read through the other, which
    // shows that both work on the same fields.
    host.setColCount(58);
    host.setRowHeight(4);
    host.setOffsetX(-2);
    EXPECT_EQ(host.ColCount(), 58);
    EXPECT_EQ(host.rowHeight(), 4);
    EXPECT_EQ(host.offsetX(), -2);
    // The panel's colours have no alpha: the 0x80 is dropped, and the colour reads back opaque.
    host.setSpotColor(QColor(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(host.SpotColor(), RGBToColor(0x11, 0x22, 0x33));
    EXPECT_EQ(host.spotColor(), QColor(0x11, 0x22, 0x33));
    host.setValueColor(3, QColor(Qt::red));
    EXPECT_EQ(host.valueColor(3), ColorToQColor(clRed));
    // A value without a colour of its own reads as the spot colour, and 0 as the background.
    EXPECT_EQ(host.valueColor(4), host.spotColor());
    EXPECT_EQ(host.valueColor(0), host.backGroundColor());
    host.clearValueColor(3);
    EXPECT_FALSE(host.hasValueColor(3));
    // A bare number would mean one colour to Qt and another to the panel.
    EXPECT_TRUE(TakesAsSpotColor<QColor>::value);
    EXPECT_TRUE(TakesAsSpotColor<Qt::GlobalColor>::value);
    EXPECT_FALSE(TakesAsSpotColor<int>::value);
    // QRgb is an unsigned int, and QColor converts from it implicitly, so accepting unsigned would
    // let raw numbers in.
    EXPECT_FALSE(TakesAsSpotColor<unsigned>::value);
}
