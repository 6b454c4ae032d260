#include "quick_fixture.h"
#include "window_fixture.h"

#include <panneau/panelgeometry.h>
#include <panneau/panelimage.h>
#include <panneau/signeffect.h>

#include <QSGRenderNode>
#include <QSpinBox>
#include <QSGRendererInterface>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Panneau;

namespace {

// An effect is no direction: the two share names (ScrollLeft) but not
// values, and in C++ neither converts to the other, nor to the byte that
// the widget's ScrollData also takes.
template <class Host, class Arg, class = void>
struct Scrolls : std::false_type {};
template <class Host, class Arg>
struct Scrolls<Host, Arg, std::void_t<decltype(std::declval<Host&>().ScrollData(std::declval<Arg>()))>> : std::true_type {};
static_assert(Scrolls<TPanneau, Panneau::ScrollDirection>::value);
static_assert(!Scrolls<TPanneau, TSignEffect::Effect>::value);
static_assert(!std::is_convertible_v<TSignEffect::Effect, int>);
template <class Arg, class = void>
struct Steps : std::false_type {};
template <class Arg>
struct Steps<Arg, std::void_t<decltype(std::declval<TDotMatrixItem&>().step(std::declval<Arg>()))>> : std::true_type {};
static_assert(Steps<Panneau::ScrollDirection>::value);
static_assert(!Steps<TSignEffect::Effect>::value);

// The item is in a shared library: its header holds the private pointer
// and nothing else, so that a field added to it (or to the board's state)
// leaves the size that programs were built with.
static_assert(!std::is_base_of_v<TPanelState, TDotMatrixItem>);
static_assert(sizeof(TDotMatrixItem) == sizeof(QQuickItem) + sizeof(void*));

using Bytes = std::vector<std::uint8_t>;

QSize SizeOf(const TDotMatrixItem& item) { return QSize(int(item.width()), int(item.height())); }
QSize ImplicitSizeOf(const TDotMatrixItem& item) { return QSize(int(item.implicitWidth()), int(item.implicitHeight())); }

}

TEST(DotMatrixItem, NewItemStartsAsTheWidgetDoes)
{
    const TDotMatrixItem item;
    const TPanneau widget(nullptr);
    EXPECT_EQ(item.colCount(), widget.ColCount());
    EXPECT_EQ(item.rowCount(), widget.RowCount());
    EXPECT_EQ(item.colWidth(), widget.ColWidth());
    EXPECT_EQ(item.rowHeight(), widget.RowHeight());
    EXPECT_EQ(item.offsetX(), widget.OffsetX());
    EXPECT_EQ(item.offsetY(), widget.OffsetY());
    EXPECT_EQ(item.backGroundColor(), widget.backGroundColor());
    EXPECT_EQ(item.gridColor(), widget.gridColor());
    EXPECT_EQ(item.spotColor(), widget.spotColor());
    EXPECT_EQ(item.data(), nullptr);
    EXPECT_EQ(SizeOf(item), QSize(widget.Width(), widget.Height()));
    EXPECT_EQ(ImplicitSizeOf(item), QSize(16, 16));
}

namespace {

// One property of the item, driven through its C++ setter, watched
// through its QML name.
struct PropertyCase
{
    const char* name;
    const char* property;
    std::function<void(TDotMatrixItem&, int)> set;
    std::vector<int> ignored;
    int taken;
    QSize sizeAfter;
};

void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.name; }

std::vector<PropertyCase> PropertyCases()
{
    // Starting from the default 5 x 5 spots of 2 x 2 pixels. Which values
    // are ignored is the core's rule; here, that an ignored one reaches
    // neither the signal nor the size, and a taken one both.
    return {
        { "colCount", "colCount", &TDotMatrixItem::setColCount, { 5, 0 }, 58, { 175, 16 } },
        { "rowCount", "rowCount", &TDotMatrixItem::setRowCount, { 5, 0 }, 7, { 16, 22 } },
        { "colWidth", "colWidth", &TDotMatrixItem::setColWidth, { 2, 0 }, 4, { 26, 16 } },
        { "rowHeight", "rowHeight", &TDotMatrixItem::setRowHeight, { 2, 0 }, 4, { 16, 26 } },
        { "offsetX", "offsetX", &TDotMatrixItem::setOffsetX, { 0 }, -1, { 16, 16 } },
        { "offsetY", "offsetY", &TDotMatrixItem::setOffsetY, { 0 }, 3, { 16, 16 } },
        { "backGroundColor", "backGroundColor", [](TDotMatrixItem& item, int value) { item.setBackGroundColor(Panneau::ColorToQColor(TColor(value))); }, { clGreen }, clRed, { 16, 16 } },
        { "gridColor", "gridColor", [](TDotMatrixItem& item, int value) { item.setGridColor(Panneau::ColorToQColor(TColor(value))); }, { clBlack }, clWhite, { 16, 16 } },
        { "spotColor", "spotColor", [](TDotMatrixItem& item, int value) { item.setSpotColor(Panneau::ColorToQColor(TColor(value))); }, { clLime }, clBlue, { 16, 16 } },
    };
}

class ItemProperty : public ::testing::TestWithParam<PropertyCase>
{
};

}

TEST_P(ItemProperty, IgnoresWhatTheWidgetIgnoresAndNotifiesOnceOnAChange)
{
    const PropertyCase& c = GetParam();
    TDotMatrixItem item;
    const QMetaProperty property = item.metaObject()->property(item.metaObject()->indexOfProperty(c.property));
    ASSERT_TRUE(property.hasNotifySignal()) << c.property;
    QSignalSpy notified(&item, property.notifySignal());
    for (int value : c.ignored) {
        c.set(item, value);
        EXPECT_EQ(notified.count(), 0) << "value " << value;
        EXPECT_EQ(SizeOf(item), QSize(16, 16)) << "value " << value;
    }
    const QVariant before = property.read(&item);
    c.set(item, c.taken);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_NE(property.read(&item), before);
    EXPECT_EQ(SizeOf(item), c.sizeAfter);
    EXPECT_EQ(ImplicitSizeOf(item), c.sizeAfter);
}

INSTANTIATE_TEST_SUITE_P(, ItemProperty, ::testing::ValuesIn(PropertyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DotMatrixItem, ColoursReadAndWriteAsQmlColours)
{
    TDotMatrixItem item;
    EXPECT_EQ(item.property("spotColor").value<QColor>(), QColor(0, 255, 0));
    ASSERT_TRUE(item.setProperty("backGroundColor", QColor(0x11, 0x22, 0x33)));
    EXPECT_EQ(item.backGroundColor(), Panneau::ColorToQColor(RGBToColor(0x11, 0x22, 0x33)));
    // The panel's colours are opaque: alpha is dropped, so a colour that
    // differs in alpha only is the value already stored.
    QSignalSpy notified(&item, &TDotMatrixItem::backGroundColorChanged);
    ASSERT_TRUE(item.setProperty("backGroundColor", QColor(0x11, 0x22, 0x33, 0x80)));
    EXPECT_EQ(notified.count(), 0);
}

namespace {

struct SnapCase
{
    const char* name;
    qreal width;
    qreal height;
    int colCount;
    int rowCount;
    QSize size;
};

void PrintTo(const SnapCase& c, std::ostream* os) { *os << c.name; }

// On the demo's 58 x 7 panel of 4 x 4 spots (291 x 36). The rule's cases
// are the core's; here, that the item applies it before a frame, its own
// fractional size included.
const SnapCase SnapCases[] = {
    { "wider", 300, 36, 60, 7, { 301, 36 } },
    { "taller", 291, 50, 58, 10, { 291, 51 } },
    { "fractional", 300.7, 36.2, 60, 7, { 301, 36 } },
};

class SizeSetFromOutside : public ::testing::TestWithParam<SnapCase>
{
};

}

TEST_P(SizeSetFromOutside, SnapsBackBeforeTheNextFrame)
{
    const SnapCase& c = GetParam();
    QuickScene scene("panel_scene.qml");
    TDotMatrixItem* panel = scene.Panel();
    panel->setColWidth(4);
    panel->setRowHeight(4);
    panel->setColCount(58);
    panel->setRowCount(7);
    panel->setSize(QSizeF(c.width, c.height));
    scene.Frame();
    EXPECT_EQ(panel->colCount(), c.colCount);
    EXPECT_EQ(panel->rowCount(), c.rowCount);
    EXPECT_EQ(SizeOf(*panel), c.size);
    EXPECT_EQ(ImplicitSizeOf(*panel), c.size);
}

INSTANTIATE_TEST_SUITE_P(, SizeSetFromOutside, ::testing::ValuesIn(SnapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DotMatrixItem, ACountSetAfterAnOutsideSizeWinsAsOnTheWidget)
{
    QuickScene scene("panel_scene.qml");
    TDotMatrixItem* panel = scene.Panel();
    panel->setWidth(300);
    panel->setColCount(10);
    EXPECT_EQ(SizeOf(*panel), QSize(31, 16));
    scene.Frame();
    EXPECT_EQ(panel->colCount(), 10);
    EXPECT_EQ(SizeOf(*panel), QSize(31, 16));
}

namespace {

// A panel state applied alike to the widget and the item.
struct LookCase
{
    const char* name;
    int colCount;
    int rowCount;
    int colWidth;
    int rowHeight;
    int offsetX;
    int offsetY;
    TColor backGround;
    TColor grid;
    TColor spot;
    std::int32_t dataWidth;
    std::int32_t dataHeight;
    std::vector<std::uint8_t> scrolls;
    // Every this many data values gets a colour of its own; 0: none.
    int valueColourEvery;
    // The LED look: round spots, unlit spots of their own colour, glow.
    bool led { false };
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

// Spots lit in no pattern, with bytes other than 1 among them.
Bytes Scattered(std::int32_t width, std::int32_t height)
{
    std::mt19937 random(std::uint32_t(width * 131 + height));
    Bytes bytes(std::size_t(width) * std::size_t(height));
    for (std::uint8_t& byte : bytes)
        byte = random() % 3 == 0 ? std::uint8_t(1 + random() % 255) : 0;
    return bytes;
}

const TColor Amber = RGBToColor(255, 176, 0);
const TColor Brown = RGBToColor(48, 24, 0);

const LookCase LookCases[] = {
    { "defaultNothingBound", 5, 5, 2, 2, 0, 0, clGreen, clBlack, clLime, 0, 0, {}, 0 },
    { "threeByTwo", 3, 2, 2, 2, 0, 0, clGreen, clBlack, clLime, 3, 2, {}, 0 },
    { "demoPanelWithABanner", 58, 7, 4, 4, 0, 0, clGreen, clBlack, clLime, 204, 7, {}, 0 },
    { "singlePixelSpots", 40, 12, 1, 1, 0, 0, Brown, clGray, Amber, 40, 12, {}, 0 },
    { "wideSpots", 9, 3, 7, 3, 0, 0, clNavy, clWhite, clYellow, 9, 3, {}, 0 },
    { "matrixSmallerThanGrid", 20, 9, 3, 3, 0, 0, clGreen, clBlack, clLime, 12, 5, {}, 0 },
    { "offsets", 20, 6, 3, 3, 2, 1, clGreen, clBlack, clLime, 30, 9, {}, 0 },
    { "offsetsPastTheMatrix", 20, 6, 3, 3, 25, 4, clGreen, clBlack, clLime, 30, 9, {}, 0 },
    { "negativeOffsets", 20, 6, 3, 3, -3, -2, clGreen, clBlack, clLime, 30, 9, {}, 0 },
    { "gridLikeBackground", 16, 5, 2, 2, 0, 0, clGreen, clGreen, clLime, 16, 5, {}, 0 },
    { "scrolledLeft", 58, 7, 4, 4, 0, 0, clGreen, clBlack, clLime, 204, 7, { 0, 0, 0 }, 0 },
    { "scrolledRight", 58, 7, 4, 4, 0, 0, clGreen, clBlack, clLime, 204, 7, { 1, 1 }, 0 },
    { "scrolledUp", 30, 8, 3, 3, 0, 0, Brown, clBlack, Amber, 30, 8, { 2 }, 0 },
    { "scrolledDown", 30, 8, 3, 3, 1, 1, Brown, clBlack, Amber, 30, 8, { 3, 3, 3 }, 0 },
    { "valueColours", 30, 8, 3, 3, 0, 0, clBlack, clGray, clWhite, 30, 8, {}, 3 },
    { "valueColoursScrolled", 30, 8, 3, 3, 0, 1, clBlack, clGray, clWhite, 40, 8, { 0, 3, 0 }, 2 },
    { "scrolledEveryWayWithAnUnknownCode", 25, 6, 2, 2, 0, 0, clGreen, clBlack, clLime, 25, 6, { 0, 2, 1, 3, 3, 7 }, 0 },
    { "ledLookScrolled", 30, 8, 4, 4, 0, 0, Brown, clBlack, Amber, 40, 8, { 0, 3 }, 5, true },
};

class SameLook : public ::testing::TestWithParam<LookCase>
{
};

// The widget binds by its own name, the item by Qt's.
void Bind(TPanneau& panel, std::uint8_t* data, int width, int height) { panel.SetData(data, width, height); }
void Bind(TDotMatrixItem& item, std::uint8_t* data, int width, int height) { item.setData(data, width, height); }

template <class Panel>
void Apply(Panel& panel, const LookCase& c, std::uint8_t* data)
{
    panel.setColWidth(c.colWidth);
    panel.setRowHeight(c.rowHeight);
    panel.setColCount(c.colCount);
    panel.setRowCount(c.rowCount);
    panel.setOffsetX(c.offsetX);
    panel.setOffsetY(c.offsetY);
    panel.setBackGroundColor(Panneau::ColorToQColor(c.backGround));
    panel.setGridColor(Panneau::ColorToQColor(c.grid));
    panel.setSpotColor(Panneau::ColorToQColor(c.spot));
    for (int value = 1; c.valueColourEvery > 0 && value <= 255; value += c.valueColourEvery)
        panel.setValueColor(value, Panneau::ColorToQColor(RGBToColor(value, 255 - value, value * 7)));
    if (c.led) {
        panel.setSpotShape(Panneau::Round);
        panel.setUnlitColor(Panneau::ColorToQColor(RGBToColor(70, 40, 0)));
        panel.setGlow(true);
    }
    if (c.dataWidth > 0)
        Bind(panel, data, c.dataWidth, c.dataHeight);
}

// The first pixel where two areas differ, or an empty string.
std::string FirstDifference(const QImage& a, const QRect& areaA, const QImage& b, const QRect& areaB)
{
    if (areaA.size() != areaB.size())
        return "sizes differ";
    for (int y = 0; y < areaA.height(); ++y) {
        for (int x = 0; x < areaA.width(); ++x) {
            const QRgb pa = a.pixel(areaA.left() + x, areaA.top() + y);
            const QRgb pb = b.pixel(areaB.left() + x, areaB.top() + y);
            if (pa != pb)
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + QColor(pa).name().toStdString() + " against "
                    + QColor(pb).name().toStdString();
        }
    }
    return {};
}

}

TEST_P(SameLook, ItemAndWidgetShowTheSamePixels)
{
    const LookCase& c = GetParam();
    // Each panel has its own copy, as scrolling rewrites it.
    Bytes widgetBytes = Scattered(c.dataWidth, c.dataHeight);
    Bytes itemBytes = widgetBytes;

    HostWindow host(QSize(400, 200));
    auto* widget = new TPanneau(nullptr);
    widget->SetParent(host.Widget());
    widget->SetLeft(7);
    widget->SetTop(5);
    Apply(*widget, c, widgetBytes.data());

    QuickScene scene("panel_scene.qml");
    TDotMatrixItem* item = scene.Panel();
    Apply(*item, c, itemBytes.data());

    host.Settle();
    scene.Frame();
    for (std::uint8_t code : c.scrolls) {
        widget->ScrollData(code);
        item->step(code);
    }
    host.Settle();
    scene.Frame();
    ASSERT_EQ(itemBytes, widgetBytes);

    // Compared in device pixels, so that the same table also runs at a
    // device pixel ratio other than 1.
    const qreal scale = host.Widget()->devicePixelRatioF();
    ASSERT_EQ(scene.View().effectiveDevicePixelRatio(), scale);
    const QRect widgetArea = DeviceRect(widget->geometry(), scale);
    const QRect itemArea = DeviceRect(QRect(7, 5, int(item->width()), int(item->height())), scale);
    ASSERT_EQ(itemArea.size(), widgetArea.size());
    EXPECT_EQ(FirstDifference(scene.Screen(), itemArea, host.Screen(), widgetArea), "");
}

INSTANTIATE_TEST_SUITE_P(, SameLook, ::testing::ValuesIn(LookCases), [](const auto& info) { return std::string(info.param.name); });

namespace {

// Counts the polishes, where the item paints in full; a scroll step must
// not ask for one.
class SpyDotMatrix : public TDotMatrixItem
{
public:
    int Polishes { 0 };

protected:
    void updatePolish() override
    {
        ++Polishes;
        TDotMatrixItem::updatePolish();
    }
};

}

TEST(DotMatrixItem, AScrollStepRedrawsTheSpotsAloneAndShowsInTheNextFrame)
{
    QuickScene scene("panel_scene.qml");
    auto* spy = new SpyDotMatrix;
    spy->setParent(scene.View().rootObject());
    spy->setParentItem(scene.View().rootObject());
    spy->setPosition(QPointF(100, 50));
    spy->setColCount(4);
    spy->setRowCount(1);
    Bytes bytes = { 1, 0, 0, 0 };
    spy->setData(bytes.data(), 4, 1);
    scene.Frame();
    const int polishes = spy->Polishes;
    ASSERT_GT(polishes, 0);

    spy->step(1);
    scene.Frame();
    EXPECT_EQ(spy->Polishes, polishes);
    const QImage screen = scene.Screen();
    // Spot 1 of the 2 x 2 spots is lit now, spot 0 is not.
    EXPECT_EQ(screen.pixel(100 + 4, 50 + 1), ColorToRgb(clLime));
    EXPECT_EQ(screen.pixel(100 + 1, 50 + 1), ColorToRgb(clGreen));
}

TEST(DotMatrixItem, ShowsItsTextAsTheFontRendersIt)
{
    TDotMatrixItem item;
    item.setText("PANNEAU 1.0");
    const TByteMatrix expected = TDotFont::standard().render("PANNEAU 1.0");
    ASSERT_EQ(item.dataWidth(), expected.width());
    ASSERT_EQ(item.dataHeight(), expected.height());
    EXPECT_TRUE(std::equal(expected.data(), expected.data() + expected.width() * expected.height(), item.data()));

    TDotFont tiny(2, 2);
    tiny.addGlyph(U'A', { "#.", ".#" });
    item.setFont(tiny);
    EXPECT_EQ(item.text(), "PANNEAU 1.0");
    EXPECT_EQ(item.dataHeight(), 2);

    // A matrix bound from C++ takes the place of the text.
    Bytes bytes(4);
    item.setData(bytes.data(), 2, 2);
    EXPECT_EQ(item.text(), "");
    EXPECT_EQ(item.data(), bytes.data());
}

// A QML handler of matrixChanged may show something else at once; the
// matrix it replaces must not outlive the one the item shows.
TEST(DotMatrixItem, AMatrixBoundFromAMatrixChangedHandlerStaysBound)
{
    TDotMatrixItem item;
    bool replaced = false;
    QObject::connect(&item, &TDotMatrixItem::matrixChanged, [&] {
        if (!std::exchange(replaced, true))
            item.setText("B");
    });
    item.setText("A");
    const TByteMatrix expected = TDotFont::standard().render("B");
    EXPECT_EQ(item.text(), "B");
    ASSERT_EQ(item.dataWidth(), expected.width());
    ASSERT_EQ(item.dataHeight(), expected.height());
    // Under the address sanitizer a freed matrix fails here.
    EXPECT_TRUE(std::equal(expected.data(), expected.data() + expected.width() * expected.height(), item.data()));
}

TEST(DotMatrixItem, NothingBoundScrollsNothing)
{
    TDotMatrixItem item;
    Bytes bytes = { 1, 2, 3 };
    item.step(0);
    item.setData(nullptr, 3, 1);
    item.step(0);
    item.setData(bytes.data(), 3, 1);
    item.step(0);
    EXPECT_EQ(bytes, (Bytes { 2, 3, 1 }));
}

namespace {

// What the item handed the scene graph in the last frame.
class NodeSpy : public TDotMatrixItem
{
public:
    QSGNode* Node { nullptr };
    int Syncs { 0 };

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override
    {
        ++Syncs;
        Node = TDotMatrixItem::updatePaintNode(node, data);
        return Node;
    }
};

// The texture or the image that the node shows, to tell one picture from the next.
const void* Picture(QSGNode* node)
{
    if (auto* texture = dynamic_cast<QSGSimpleTextureNode*>(node))
        return texture->texture();
    return node;
}

}

// Runs on the software scene graph and, as dotmatrix_item_rhi_test, on a
// GPU scene graph with Qt's null graphics backend, which draws nothing but
// takes textures as a GPU would.
TEST(SceneGraphNode, ShowsTheWholeItemAndTakesANewPictureOnlyAfterAChange)
{
    QuickScene scene("panel_scene.qml");
    auto* spy = new NodeSpy;
    spy->setParent(scene.View().rootObject());
    spy->setParentItem(scene.View().rootObject());
    spy->setColCount(6);
    Bytes bytes = { 1, 0, 0, 1, 0, 1 };
    spy->setData(bytes.data(), 6, 1);
    scene.Frame();
    ASSERT_NE(spy->Node, nullptr);
    const QRectF whole(0, 0, 19, 16);
    const bool software = scene.View().rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    if (software) {
        auto* painted = dynamic_cast<QSGRenderNode*>(spy->Node);
        ASSERT_NE(painted, nullptr);
        EXPECT_EQ(painted->rect(), whole);
    } else {
        auto* texture = dynamic_cast<QSGSimpleTextureNode*>(spy->Node);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->rect(), whole);
        EXPECT_EQ(texture->texture()->textureSize(), DeviceRect(whole.toRect(), scene.View().effectiveDevicePixelRatio()).size());
    }

    const void* first = Picture(spy->Node);
    const int syncs = spy->Syncs;
    scene.Frame();
    EXPECT_EQ(Picture(spy->Node), first) << "a frame with nothing changed";
    spy->step(0);
    scene.Frame();
    EXPECT_GT(spy->Syncs, syncs);
    if (!software) {
        EXPECT_NE(Picture(spy->Node), first);
    }
}

// The item's setters are slots of its own, as the widget's are.
TEST(DotMatrixItem, SettersAreSlotsOfTheItem)
{
    TDotMatrixItem item;
    QSpinBox width;
    QObject::connect(&width, &QSpinBox::valueChanged, &item, &TDotMatrixItem::setColWidth);
    width.setValue(6);
    EXPECT_EQ(item.colWidth(), 6);
    EXPECT_GE(item.metaObject()->indexOfSlot("setSpotColor(QColor)"), 0);
    EXPECT_GE(item.metaObject()->indexOfSlot("setRowCount(int)"), 0);
}

// What reads a board from outside the item's library (recordings,
// previews, the board server's screen) sees the item's own state.
TEST(DotMatrixItem, ItsPictureAndStateReadAsTheWidgetsDo)
{
    Bytes itemBytes { 0, 1, 2, 0, 1, 0 };
    Bytes widgetBytes = itemBytes;
    TDotMatrixItem item;
    TPanneau widget(nullptr);
    const auto setUp = [](auto& host, Bytes& bytes) {
        host.setColCount(3);
        host.setRowCount(2);
        host.setColWidth(3);
        host.setSpotColor(Panneau::ColorToQColor(TColor(0x0000FF)));
        host.setValueColor(2, Panneau::ColorToQColor(TColor(0x00FF00)));
        host.setOffsetX(1);
        Bind(host, bytes.data(), 3, 2);
    };
    setUp(item, itemBytes);
    setUp(widget, widgetBytes);

    const QImage picture = PanelImage::of(item);
    EXPECT_EQ(picture, PanelImage::of(widget));
    EXPECT_EQ(picture, PanelImage::of(static_cast<const TPanelState&>(item)));
    const TPanelState& state = static_cast<const TPanelState&>(item);
    EXPECT_EQ(state.OffsetX(), 1);
    EXPECT_EQ(state.valueColor(2), Panneau::ColorToQColor(TColor(0x00FF00)));
    EXPECT_EQ(state.spotValue(0, 0), 1);
}

namespace {

// The runs of pixels of `grid` and of the others between them, from the
// first grid pixel at or after `from` on, stepping by `step`, for
// `length` pixels: lines at even places.
std::vector<int> GridRuns(const QImage& screen, QPoint from, QPoint step, int length, QRgb grid)
{
    std::vector<int> runs;
    bool onLine = true;
    int run = 0;
    bool started = false;
    for (int i = 0; i < length; ++i, from += step) {
        const bool line = (screen.pixel(from) & 0xFFFFFF) == (grid & 0xFFFFFF);
        if (!started) {
            started = line;
            if (!started)
                continue;
        }
        if (line != onLine) {
            runs.push_back(run);
            run = 0;
            onLine = line;
        }
        ++run;
    }
    if (started)
        runs.push_back(run);
    return runs;
}

}

// At any display scale the item's grid reaches its far edges within a
// device pixel, every line one device pixel per whole step of the scale
// (one below 2), neighbouring spots at most a device pixel apart. Read
// across a row and down a column of the window's pixels through the spots.
TEST(DotMatrixItemAnyScale, TheGridFillsTheItem)
{
    QuickScene scene("panel_scene.qml");
    TDotMatrixItem* item = scene.Panel();
    item->setColWidth(4);
    item->setRowHeight(3);
    item->setColCount(23);
    item->setRowCount(4);
    item->setGridColor(QColor(Qt::black));
    item->setBackGroundColor(QColor(0, 64, 0));
    item->setSpotColor(QColor(0, 255, 0));
    Bytes bytes(23 * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i % 3 != 1);
    item->setData(bytes.data(), 23, 4);
    scene.Frame();
    const qreal scale = scene.View().effectiveDevicePixelRatio();
    const QImage screen = scene.Screen();
    const QRect frame = DeviceRect(QRect(7, 5, int(item->width()), int(item->height())), scale);
    const int line = scale < 2 ? 1 : int(scale);
    const PanelGeometry::DeviceAxis x = PanelGeometry::deviceAxis(23, 4, scale);
    const PanelGeometry::DeviceAxis y = PanelGeometry::deviceAxis(4, 3, scale);
    struct Axis
    {
        const char* name;
        QPoint from;
        QPoint step;
        int length;
        int count;
        int farEdge;
    };
    const Axis axes[] = {
        { "across", QPoint(frame.left() - 2, frame.top() + y.spotAt(2) + 1), QPoint(1, 0), frame.width() + 4, 23, frame.left() + frame.width() },
        { "down", QPoint(frame.left() + x.spotAt(7) + 1, frame.top() - 2), QPoint(0, 1), frame.height() + 4, 4, frame.top() + frame.height() },
    };
    for (const Axis& axis : axes) {
        SCOPED_TRACE(std::string(axis.name) + " at " + std::to_string(scale));
        const std::vector<int> runs = GridRuns(screen, axis.from, axis.step, axis.length, QColor(Qt::black).rgb());
        ASSERT_GE(runs.size(), std::size_t(2 * axis.count + 1));
        // Where the panel's grid starts, and where its last line ends.
        int start = 0;
        for (QPoint at = axis.from; (screen.pixel(at) & 0xFFFFFF) != 0; at += axis.step)
            ++start;
        int end = start;
        for (std::size_t i = 0; i < std::size_t(2 * axis.count + 1); ++i) {
            end += runs[i];
            if (i % 2 == 0) {
                EXPECT_EQ(runs[i], line) << "line " << i / 2;
            } else if (i > 1) {
                EXPECT_LE(std::abs(runs[i] - runs[i - 2]), 1) << "spot " << i / 2;
            }
        }
        const int farEdge = (axis.step.x() ? axis.from.x() : axis.from.y()) + end;
        EXPECT_LE(std::abs(farEdge - axis.farEdge), 1) << "the grid ends at " << farEdge << ", the item at " << axis.farEdge;
        // Nothing of the grid past its last line.
        EXPECT_EQ(runs.size(), std::size_t(2 * axis.count + 2)) << "runs past the grid: " << runs.size() - std::size_t(2 * axis.count + 1);
    }
}
