#include "window_fixture.h"

#include <panneau/exceptions.h>
#include <panneau/heap.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPalette>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVariant>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Panneau;

// The panel as Qt code sees it: Qt-named properties with QColor colours,
// change signals, the direction enum and a scroll step for plain timers.

namespace {

// Whether panel.setSpotColor(value) compiles for a value of type T.
template <typename T, typename = void>
struct TakesAsSpotColor : std::false_type {};
template <typename T>
struct TakesAsSpotColor<T, std::void_t<decltype(std::declval<TPanneau&>().setSpotColor(std::declval<T>()))>>
    : std::true_type {};

// A number means $00BBGGRR to SetSpotColor and $AARRGGBB to QColor; the
// Qt-named setters take no number, so neither can be mistaken for the other.
static_assert(TakesAsSpotColor<QColor>::value);
static_assert(TakesAsSpotColor<Qt::GlobalColor>::value);
static_assert(!TakesAsSpotColor<int>::value);
static_assert(!TakesAsSpotColor<TColor>::value);
static_assert(!TakesAsSpotColor<QRgb>::value);
static_assert(!TakesAsSpotColor<double>::value);

const std::array<const char*, 9> QtNames = { "colCount", "rowCount", "colWidth", "rowHeight", "offsetX",
                                             "offsetY", "backGroundColor", "gridColor", "spotColor" };

QMetaProperty PropertyOf(const QObject& object, const char* name)
{
    return object.metaObject()->property(object.metaObject()->indexOfProperty(name));
}

// One spy on each of the nine change signals.
class ChangeSpies
{
public:
    explicit ChangeSpies(const TPanneau& panel)
    {
        for (const char* name : QtNames)
            FSpies.push_back(std::make_unique<QSignalSpy>(&panel, PropertyOf(panel, name).notifySignal()));
    }
    // How often each signal came, in the order of QtNames.
    std::vector<qsizetype> Counts() const
    {
        std::vector<qsizetype> counts;
        for (const auto& spy : FSpies)
            counts.push_back(spy->count());
        return counts;
    }
    QSignalSpy& Of(int property) { return *FSpies[std::size_t(property)]; }

private:
    std::vector<std::unique_ptr<QSignalSpy>> FSpies;
};

std::vector<qsizetype> OnlyAt(int property)
{
    std::vector<qsizetype> counts(QtNames.size(), 0);
    counts[std::size_t(property)] = 1;
    return counts;
}

}

TEST(PanelQtFace, EveryOwnPropertyAnnouncesItsChanges)
{
    TPanneau panel(nullptr);
    const QMetaObject* meta = panel.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        SCOPED_TRACE(meta->property(i).name());
        EXPECT_TRUE(meta->property(i).hasNotifySignal());
    }
}

struct NotifyCase
{
    const char* QtName;
    const char* Name;           // the stored-description name, which writes a TColor for colours
    int Value;                  // a new value, written by Name
    QVariant Announced;         // what the signal carries and the Qt name reads
    std::vector<int> Ignored;   // values that change nothing, the stored one first
};

// Each change is announced once by its own signal, whichever name it is
// written by; an equal or an ignored value announces nothing.
TEST(PanelQtFace, EachRealChangeEmitsItsSignalOnce)
{
    const NotifyCase cases[] = {
        { "colCount", "ColCount", 7, 7, { 5, 0, -3 } },
        { "rowCount", "RowCount", 9, 9, { 5, 0, -1 } },
        { "colWidth", "ColWidth", 4, 4, { 2, 0, -2 } },
        { "rowHeight", "RowHeight", 1, 1, { 2, 0 } },
        { "offsetX", "OffsetX", -1, -1, { 0 } },
        { "offsetY", "OffsetY", 3, 3, { 0 } },
        { "backGroundColor", "BackGroundColor", clNavy, QColor(0, 0, 128), { clGreen } },
        { "gridColor", "GridColor", RGBToColor(1, 2, 3), QColor(1, 2, 3), { clBlack } },
        { "spotColor", "SpotColor", clRed, QColor(255, 0, 0), { clLime } },
    };
    for (int property = 0; property < int(std::size(cases)); ++property) {
        const NotifyCase& c = cases[property];
        SCOPED_TRACE(c.QtName);
        TPanneau panel(nullptr);
        ChangeSpies spies(panel);
        ASSERT_EQ(PropertyOf(panel, c.Name).notifySignalIndex(), PropertyOf(panel, c.QtName).notifySignalIndex());

        for (int ignored : c.Ignored)
            ASSERT_TRUE(panel.setProperty(c.Name, ignored));
        EXPECT_EQ(spies.Counts(), std::vector<qsizetype>(QtNames.size(), 0));

        ASSERT_TRUE(panel.setProperty(c.Name, c.Value));
        ASSERT_TRUE(panel.setProperty(c.Name, c.Value));
        EXPECT_EQ(spies.Counts(), OnlyAt(property));
        EXPECT_EQ(spies.Of(property).at(0).at(0), c.Announced);
        EXPECT_EQ(panel.property(c.QtName), c.Announced);

        // The Qt name takes the value it reads back without a change.
        ASSERT_TRUE(panel.setProperty(c.QtName, c.Announced));
        EXPECT_EQ(spies.Counts(), OnlyAt(property));
    }
}

// The size snapping of a paint changes a count like its setter does.
TEST(PanelQtFace, SnappingAtPaintAnnouncesACountThatChanged)
{
    struct SnapCase { const char* Name; int Width; std::vector<QVariant> Announced; };
    const SnapCase cases[] = {
        { "wider by two cells", 300, { 60 } },
        { "a few pixels off the grid", 294, {} },
        { "too narrow for one cell", 3, {} },
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.Name);
        HostWindow host;
        auto* panel = new TPanneau(host.Widget());
        panel->SetColWidth(4);
        panel->SetColCount(58);
        host.Settle();
        QSignalSpy spy(panel, &TPanneau::colCountChanged);
        panel->SetWidth(c.Width);
        host.Settle();
        std::vector<QVariant> announced;
        for (const QList<QVariant>& arguments : spy)
            announced.push_back(arguments.at(0));
        EXPECT_EQ(announced, c.Announced);
    }
}

// Colours given the way Qt code gives them are the colours drawn.
TEST(PanelQtFace, QtColoursAreDrawnAsGiven)
{
    HostWindow host;
    auto* panel = new TPanneau(host.Widget());
    std::uint8_t dots[] = { 1, 0 };
    panel->SetData(dots, 2, 1);
    panel->setSpotColor(Qt::red);
    panel->setBackGroundColor(QColor(0x12, 0x80, 0xF0, 0x40));  // alpha has no meaning on the panel
    panel->setProperty("gridColor", QColor("#202020"));
    EXPECT_EQ(panel->SpotColor(), clRed);
    EXPECT_EQ(panel->BackGroundColor(), RGBToColor(0x12, 0x80, 0xF0));
    EXPECT_EQ(panel->backGroundColor(), QColor(0x12, 0x80, 0xF0));
    host.Settle();

    const QImage screen = host.Screen();
    const QPoint origin = panel->mapTo(host.Widget(), QPoint(0, 0));
    EXPECT_EQ(QColor(screen.pixel(origin + QPoint(1, 1))), QColor(Qt::red));
    EXPECT_EQ(QColor(screen.pixel(origin + QPoint(4, 1))), QColor(0x12, 0x80, 0xF0));
    EXPECT_EQ(QColor(screen.pixel(origin)), QColor(0x20, 0x20, 0x20));
}

// A system colour keeps following the palette; its QColor is the colour it
// stands for at the time it is read.
TEST(PanelQtFace, SystemColoursReadAsWhatTheyStandForNow)
{
    const QPalette saved = QGuiApplication::palette();
    TPanneau panel(nullptr);
    panel.SetSpotColor(clBtnFace);
    EXPECT_EQ(panel.spotColor(), saved.color(QPalette::Button));

    QPalette changed = saved;
    changed.setColor(QPalette::Button, QColor(1, 2, 3));
    QGuiApplication::setPalette(changed);
    EXPECT_EQ(panel.spotColor(), QColor(1, 2, 3));
    EXPECT_EQ(panel.SpotColor(), clBtnFace);
    QGuiApplication::setPalette(saved);
}

TEST(PanelQtFace, DirectionsAreAQtEnumWithTheByteCodes)
{
    const QMetaEnum directions = QMetaEnum::fromType<TPanneau::ScrollDirection>();
    ASSERT_EQ(directions.keyCount(), 4);
    const char* keys[] = { "ScrollLeft", "ScrollRight", "ScrollUp", "ScrollDown" };
    for (int code = 0; code < 4; ++code)
        EXPECT_EQ(directions.keyToValue(keys[code]), code) << keys[code];
}

// Each direction moves the matrix exactly as its byte code does, called
// directly or through the step slot.
TEST(PanelQtFace, ScrollDataTakesADirection)
{
    // Three rows and columns, so that a swapped pair of directions fails.
    struct DirectionCase { TPanneau::ScrollDirection Direction; std::array<std::uint8_t, 9> After; };
    const DirectionCase cases[] = {
        { TPanneau::ScrollLeft, { 2, 3, 1, 5, 6, 4, 8, 9, 7 } },
        { TPanneau::ScrollRight, { 3, 1, 2, 6, 4, 5, 9, 7, 8 } },
        { TPanneau::ScrollUp, { 4, 5, 6, 7, 8, 9, 1, 2, 3 } },
        { TPanneau::ScrollDown, { 7, 8, 9, 1, 2, 3, 4, 5, 6 } },
    };
    HostWindow host;
    auto* panel = new TPanneau(host.Widget());
    host.Settle();
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(int(c.Direction));
        std::array<std::uint8_t, 9> byEnum = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
        panel->SetData(byEnum.data(), 3, 3);
        panel->ScrollData(c.Direction);
        EXPECT_EQ(byEnum, c.After);

        std::array<std::uint8_t, 9> bySlot = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
        panel->SetData(bySlot.data(), 3, 3);
        QSignalSpy failures(panel, &TPanneau::errorOccurred);
        QMetaObject::invokeMethod(panel, "step", Q_ARG(TPanneau::ScrollDirection, c.Direction));
        EXPECT_EQ(bySlot, c.After);
        EXPECT_EQ(failures.count(), 0);
    }
    panel->SetData(nullptr, 0, 0);
}

namespace {

QStringList Warnings;

void KeepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        Warnings << message;
}

}

// What ScrollData raises, step reports instead: Qt's event loop, which
// drives it from a timer, cannot carry an exception.
TEST(PanelQtFace, StepReportsWhatScrollDataRaises)
{
    struct FailureCase
    {
        const char* Name;
        bool InAWindow;
        int AllowedHeapRequests;  // negative: the heap is not limited
        QString Message;
    };
    const FailureCase cases[] = {
        { "no row buffer for an up step", true, 0, "Out of memory" },
        { "no window to draw on", false, -1, "" },
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        HostWindow host;
        auto* panel = new TPanneau(c.InAWindow ? host.Widget() : nullptr);
        const std::unique_ptr<TPanneau> owned(c.InAWindow ? nullptr : panel);
        host.Settle();
        std::array<std::uint8_t, 4> dots = { 1, 2, 3, 4 };
        panel->SetData(dots.data(), 2, 2);
        QSignalSpy failures(panel, &TPanneau::errorOccurred);
        Warnings.clear();

        const QtMessageHandler previous = qInstallMessageHandler(KeepWarnings);
        std::optional<HeapFailureInjection> refusing;
        if (c.AllowedHeapRequests >= 0)
            refusing.emplace(c.AllowedHeapRequests);
        EXPECT_NO_THROW(panel->step(TPanneau::ScrollUp));
        EXPECT_THROW(panel->ScrollData(TPanneau::ScrollUp), Exception);
        refusing.reset();
        qInstallMessageHandler(previous);

        ASSERT_EQ(failures.count(), 1);
        const QString message = failures.at(0).at(0).toString();
        EXPECT_FALSE(message.isEmpty());
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(message, c.Message);
        }
        ASSERT_EQ(Warnings.size(), 1);
        EXPECT_TRUE(Warnings.at(0).contains(message)) << Warnings.at(0).toStdString();
        panel->SetData(nullptr, 0, 0);
    }
}

// The setters are slots of the panel itself: a signal connects to them by
// pointer and by name, and the panel takes the values it carries.
TEST(PanelQtFace, SettersAreSlotsOfThePanel)
{
    QWidget window;
    auto* panel = new TPanneau(&window);
    QSpinBox width;
    QObject::connect(&width, &QSpinBox::valueChanged, panel, &TPanneau::setColWidth);
    width.setValue(7);
    EXPECT_EQ(panel->ColWidth(), 7);

    QSpinBox count;
    ASSERT_TRUE(QObject::connect(&count, SIGNAL(valueChanged(int)), panel, SLOT(setColCount(int))));
    count.setValue(12);
    EXPECT_EQ(panel->ColCount(), 12);

    QCheckBox glow;
    QObject::connect(&glow, &QCheckBox::toggled, panel, &TPanneau::setGlow);
    glow.setChecked(true);
    EXPECT_TRUE(panel->glow());
    const QMetaObject* meta = panel->metaObject();
    for (const char* slot : { "setColCount(int)", "setSpotColor(QColor)", "setBrightness(int)", "setAccessibleText(QString)" })
        EXPECT_GE(meta->indexOfSlot(slot), 0) << slot;
}
