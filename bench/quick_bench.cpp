// One tick of the Qt Quick item against one tick of the widget, each with
// what it takes to reach the screen: the item rotates, redraws its spots
// and goes through one frame of Qt's software scene graph (polish, the
// synchronisation that uploads its surface, the render); the widget
// rotates, redraws its spots and presents them to its backing store.

#include "quick_bench.h"

#include "hostedpanel.h"
#include "matrices.h"
#include "summary.h"
#include "timing.h"

#include <panneau/dotmatrixitem.h>

#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>

using namespace Panneau;

namespace {

struct QuickConfig
{
    std::string Name;
    int ColCount;
    int RowCount;
    int SpotSize;
    Matrix (*MakeMatrix)(int colCount, int rowCount);
    std::string Key(const char* host) const { return std::string("quick/") + host + "/" + Name; }
};

const QuickConfig QuickConfigs[] = {
    { "form", 58, 7, 4, [](int, int) { return DemoBanner(); } },
    { "100k", 500, 200, 4, [](int cols, int rows) { return TiledBanner(cols, rows); } },
};

// Counts the frames in which the item handed the scene graph its surface.
class CountingItem : public TDotMatrixItem
{
public:
    long long Syncs { 0 };

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override
    {
        ++Syncs;
        return TDotMatrixItem::updatePaintNode(node, data);
    }
};

// The item in a window of Qt's software scene graph, whose frames are
// driven here one by one rather than by the platform's update timer, so
// that a frame costs what the scene graph spends on it and no waiting.
class QuickPanel
{
public:
    QuickPanel(const QuickConfig& config) : FMatrix(config.MakeMatrix(config.ColCount, config.RowCount))
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        FControl = std::make_unique<QQuickRenderControl>();
        FWindow = std::make_unique<QQuickWindow>(FControl.get());
        FItem = new CountingItem;
        FItem->setParentItem(FWindow->contentItem());
        FItem->setColWidth(config.SpotSize);
        FItem->setRowHeight(config.SpotSize);
        FItem->setColCount(config.ColCount);
        FItem->setRowCount(config.RowCount);
        FItem->setData(FMatrix.Bytes.data(), FMatrix.Width, FMatrix.Height);
        const QSize size(int(FItem->width()), int(FItem->height()));
        FWindow->resize(size);
        FWindow->contentItem()->setSize(size);
        // The format of the offscreen platform's window surfaces, which the
        // widget draws into.
        FTarget = QImage(size, QImage::Format_RGB32);
        FWindow->setRenderTarget(QQuickRenderTarget::fromPaintDevice(&FTarget));
        FControl->initialize();
        Frame();
    }
    ~QuickPanel() { FWindow.reset(); }

    void Tick(std::uint8_t direction) { FItem->step(direction); }
    void Frame()
    {
        FControl->polishItems();
        FControl->beginFrame();
        FControl->sync();
        FControl->render();
        FControl->endFrame();
    }
    long long Syncs() const { return FItem->Syncs; }
    const QImage& Target() const { return FTarget; }

private:
    Matrix FMatrix;
    QImage FTarget;
    std::unique_ptr<QQuickRenderControl> FControl;
    std::unique_ptr<QQuickWindow> FWindow;
    CountingItem* FItem { nullptr };
};

std::unique_ptr<QuickPanel> heldItem;
std::unique_ptr<HostedPanel> heldWidget;
std::string heldKey;

void Hold(const QuickConfig& config)
{
    if (heldKey == config.Name)
        return;
    heldItem.reset();
    heldWidget.reset();
    heldItem = std::make_unique<QuickPanel>(config);
    heldWidget = std::make_unique<HostedPanel>(config.ColCount, config.RowCount, config.SpotSize, config.MakeMatrix(config.ColCount, config.RowCount));
    heldKey = config.Name;
}

void WidgetTick(benchmark::State& state, QuickConfig config)
{
    Hold(config);
    HostedPanel& widget = *heldWidget;
    const long long presentsBefore = widget.TimerEvents();
    for (auto _ : state)
        state.SetIterationTime(SecondsOf([&] {
            widget.Tick(0);
            widget.Present();
        }));
    if (widget.TimerEvents() - presentsBefore != state.iterations())
        state.SkipWithError("the widget did not present once per tick");
}

void ItemTick(benchmark::State& state, QuickConfig config)
{
    Hold(config);
    QuickPanel& item = *heldItem;
    const long long syncsBefore = item.Syncs();
    double tick = 0;
    double frame = 0;
    for (auto _ : state) {
        const double tickSeconds = SecondsOf([&] { item.Tick(0); });
        const double frameSeconds = SecondsOf([&] { item.Frame(); });
        state.SetIterationTime(tickSeconds + frameSeconds);
        tick += tickSeconds;
        frame += frameSeconds;
    }
    if (item.Syncs() - syncsBefore != state.iterations()) {
        state.SkipWithError("the item did not hand over its surface once per frame");
        return;
    }
    const double iterations = double(state.iterations());
    state.counters["tick_us"] = tick / iterations * 1e6;
    state.counters["frame_us"] = frame / iterations * 1e6;
    if (const auto widget = FinishedResult(config.Key("widget")))
        state.counters["x_widget"] = (tick + frame) / iterations / widget->Seconds;
}

}

void RegisterQuickBenchmarks()
{
    constexpr double warmUp = 0.1;
    for (const QuickConfig& config : QuickConfigs) {
        // The widget first: the item's row states itself as a ratio to it.
        benchmark::RegisterBenchmark(config.Key("widget").c_str(), WidgetTick, config)
            ->MinWarmUpTime(warmUp)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(config.Key("item").c_str(), ItemTick, config)
            ->MinWarmUpTime(warmUp)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

void ReleaseQuickFixtures()
{
    heldItem.reset();
    heldWidget.reset();
    heldKey.clear();
}

void PrintQuickSummary(std::ostream& out)
{
    bool headed = false;
    for (const QuickConfig& config : QuickConfigs) {
        const auto widget = FinishedResult(config.Key("widget"));
        const auto item = FinishedResult(config.Key("item"));
        if (!widget || !item)
            continue;
        // A run that measured no item (a filter left them out) shows no table.
        if (!std::exchange(headed, true)) {
            out << "\n### The Qt Quick item's tick against the widget's\n\n"
                   "| panel | spots | widget tick + present µs | item tick µs | item frame µs | item tick + frame µs | item ÷ widget |\n"
                   "|---|---:|---:|---:|---:|---:|---:|\n";
        }
        out << "| " << config.Name << " (" << config.ColCount << " × " << config.RowCount << ", " << config.SpotSize << " × "
            << config.SpotSize << " px) | " << std::int64_t(config.ColCount) * config.RowCount << " | " << Micros(widget->Seconds)
            << " | " << Fixed(item->Counter("tick_us"), 1) << " | " << Fixed(item->Counter("frame_us"), 1) << " | "
            << Micros(item->Seconds) << " | " << Fixed(item->Counter("x_widget"), 2) << " |\n";
    }
}
