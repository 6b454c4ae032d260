// Drives one panel in a shown window with a sequence of operations taken
// from the fuzzer's bytes: every setter with any value, binding matrices of
// any dimensions (each in an allocation of exactly its size, so that
// AddressSanitizer sees any byte touched outside it), scrolling by any
// code, repaint requests and paints. Every scroll step is checked against
// an independent rotation of the matrix, and a step followed by its
// opposite must give back the matrix it started from.
//
// Painting allocates a surface as large as the whole panel, so paints and
// spot drawing happen only while the panel, and the size its grid gives it,
// stay within PaintLimit pixels. Larger values are still set, up to and
// beyond a control's range, which drives the setters' rejection paths.

#include <panneau/dispatch.h>
#include <panneau/exceptions.h>
#include <panneau/heap.h>
#include <panneau/panelgeometry.h>
#include <panneau/panneau.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <vector>

using namespace Panneau;

namespace {

constexpr int PaintLimit = 2048;
constexpr std::int64_t PaintAreaLimit = 1 << 20;
constexpr std::int64_t MatrixLimit = 1 << 14;
constexpr int MaxOperations = 96;

QWidget* host = nullptr;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "panel_fuzzer: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

// A matrix the way an owner keeps one: a block of exactly width x height
// bytes (none when a dimension is 0 or less), or no block at all.
struct Matrix
{
    std::uint8_t* Bytes { nullptr };
    std::int32_t Width { 0 };
    std::int32_t Height { 0 };

    std::size_t Size() const { return Width > 0 && Height > 0 ? std::size_t(Width) * std::size_t(Height) : 0; }
    std::vector<std::uint8_t> Copy() const { return Bytes ? std::vector<std::uint8_t>(Bytes, Bytes + Size()) : std::vector<std::uint8_t>(); }
    void Release() { delete[] Bytes; Bytes = nullptr; }
};

// The matrix one step of `code` should give, worked out cell by cell.
std::vector<std::uint8_t> Rotated(const std::vector<std::uint8_t>& m, std::int32_t width, std::int32_t height, std::uint8_t code)
{
    std::vector<std::uint8_t> out = m;
    if (m.empty() || code > 3)
        return out;
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    for (std::size_t r = 0; r < h; ++r) {
        for (std::size_t c = 0; c < w; ++c) {
            std::size_t from = 0;
            switch (code) {
            case 0: from = r * w + (c + 1) % w; break;
            case 1: from = r * w + (c + w - 1) % w; break;
            case 2: from = ((r + 1) % h) * w + c; break;
            default: from = ((r + h - 1) % h) * w + c; break;
            }
            out[r * w + c] = m[from];
        }
    }
    return out;
}

class FuzzPanneau : public TPanneau
{
public:
    using TPanneau::TPanneau;
    int Paints { 0 };

protected:
    void Paint() override
    {
        TPanneau::Paint();
        ++Paints;
        Check(Width() == PanelGeometry::extent(ColCount(), ColWidth()), "paint left the width off the grid");
        Check(Height() == PanelGeometry::extent(RowCount(), RowHeight()), "paint left the height off the grid");
    }
};

int AnyValue(FuzzedDataProvider& in)
{
    static constexpr int edges[] = {
        0, -1, 1, 2, INT_MIN, INT_MAX, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX - 1,
        QWIDGETSIZE_MAX / 2, QWIDGETSIZE_MAX / 3 + 1, 1 << 20, 4096, PaintLimit,
    };
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return in.ConsumeIntegralInRange(-3, 40);
    case 1: return in.PickValueInArray(edges);
    case 2: return in.ConsumeIntegral<int>();
    default: return in.ConsumeIntegralInRange(-3, 700);
    }
}

class Session
{
public:
    Session() : FPanel(std::make_unique<FuzzPanneau>(nullptr))
    {
        FPanel->SetParent(host);
        FPanel->show();
    }

    ~Session()
    {
        FPanel.reset();
        FMatrix.Release();
    }

    void Run(FuzzedDataProvider& in)
    {
        for (int i = 0; i < MaxOperations && in.remaining_bytes() > 0; ++i) {
            Step(in);
            CheckVisibleArea();
        }
        if (CanDraw())
            FPanel->repaint();
    }

private:
    // Whether drawing now would take a surface of moderate size. A paint
    // first brings the size back onto the grid, so that size counts too.
    bool CanDraw() const
    {
        using PanelGeometry::extent;
        if (!FPanel->Parent())
            return true;
        const std::int64_t w = std::max<std::int64_t>(FPanel->Width() + 1, extent(FPanel->ColCount(), FPanel->ColWidth()));
        const std::int64_t h = std::max<std::int64_t>(FPanel->Height() + 1, extent(FPanel->RowCount(), FPanel->RowHeight()));
        return w <= PaintLimit && h <= PaintLimit && w * h <= PaintAreaLimit;
    }

    // A count (or spot size) takes a value only when the grid stays valid.
    void SetGrid(void (TPanneau::*setter)(int), int (TPanneau::*getter)() const, int value, std::int64_t count, std::int64_t spot)
    {
        const int before = (FPanel.get()->*getter)();
        (FPanel.get()->*setter)(value);
        const bool valid = PanelGeometry::isValidGrid(count, spot, PanelGeometry::MaxPanelExtent);
        Check((FPanel.get()->*getter)() == (valid ? value : before), "a count or size setter took a value it must ignore");
        FVisibleAreaComputed |= valid && value != before;
    }

    // A new panel computes its visible area at the first setter that
    // changes an input of it, or at the first binding.
    void SetOffset(void (TPanneau::*setter)(int), int (TPanneau::*getter)() const, int value)
    {
        FVisibleAreaComputed |= (FPanel.get()->*getter)() != value;
        (FPanel.get()->*setter)(value);
        Check((FPanel.get()->*getter)() == value, "an offset setter ignored its value");
    }

    void CheckVisibleArea() const
    {
        if (!FVisibleAreaComputed)
            return;
        using PanelGeometry::lastVisible;
        Check(FPanel->LastVisibleCol() == lastVisible(FPanel->ColCount(), FPanel->OffsetX(), FPanel->DataWidth()), "visible columns out of date");
        Check(FPanel->LastVisibleRow() == lastVisible(FPanel->RowCount(), FPanel->OffsetY(), FPanel->DataHeight()), "visible rows out of date");
    }

    void Bind(FuzzedDataProvider& in)
    {
        const bool small = in.ConsumeBool();
        const std::int32_t width = small ? in.ConsumeIntegralInRange(-2, 70) : AnyValue(in);
        const std::int32_t height = small ? in.ConsumeIntegralInRange(-2, 12) : AnyValue(in);
        const bool positive = width > 0 && height > 0;
        Matrix next { nullptr, width, height };
        if (!positive)
            next.Bytes = in.ConsumeBool() ? new std::uint8_t[0] : nullptr;
        else if (std::int64_t(width) * height <= MatrixLimit) {
            next.Bytes = new std::uint8_t[next.Size()];
            const std::vector<std::uint8_t> fill = in.ConsumeBytes<std::uint8_t>(next.Size());
            for (std::size_t k = 0; k < next.Size(); ++k)
                next.Bytes[k] = k < fill.size() ? fill[k] : std::uint8_t(k % 3);
        }
        FPanel->SetData(next.Bytes, next.Width, next.Height);
        FMatrix.Release();
        FMatrix = next;
        FVisibleAreaComputed = true;
        Check(FPanel->LastDataCol() == std::int64_t(width) - 1 || width == INT_MIN, "last data column");
        CheckVisibleArea();
    }

    // One step of `code`, checked against the expected rotation. Returns
    // false when the step could not be made.
    bool Scroll(std::uint8_t code, bool heapRefuses)
    {
        const std::vector<std::uint8_t> before = FMatrix.Copy();
        using PanelGeometry::dataSpan;
        const bool drawsSpots = FMatrix.Bytes && FPanel->LastVisibleRow() >= 0
            && !dataSpan(FPanel->LastVisibleCol(), FPanel->OffsetX(), FPanel->DataWidth()).isEmpty()
            && !dataSpan(FPanel->LastVisibleRow(), FPanel->OffsetY(), FPanel->DataHeight()).isEmpty();
        const bool needsRow = FMatrix.Bytes && FMatrix.Size() > 0 && (code == 2 || code == 3);
        bool outOfMemory = false;
        bool noWindow = false;
        try {
            std::unique_ptr<HeapFailureInjection> refuse;
            if (heapRefuses)
                refuse = std::make_unique<HeapFailureInjection>(0);
            FPanel->ScrollData(code);
        } catch (const EOutOfMemory&) {
            outOfMemory = true;
        } catch (const EInvalidOperation&) {
            noWindow = true;
        }
        if (outOfMemory) {
            Check(heapRefuses && needsRow, "out of memory where no buffer was needed");
            Check(FMatrix.Copy() == before, "a failed step moved bytes");
            return false;
        }
        Check(!(heapRefuses && needsRow), "an up or down step went on without its row buffer");
        Check(!noWindow || (!FPanel->Parent() && drawsSpots), "drawing failed in a window");
        Check(FMatrix.Copy() == Rotated(before, FMatrix.Width, FMatrix.Height, code), "the step is not the expected rotation");
        return true;
    }

    void Step(FuzzedDataProvider& in)
    {
        const int op = in.ConsumeIntegralInRange(0, 22);
        // PANEL_FUZZER_TRACE=1 shows what an input does, to follow a finding.
        static const bool trace = qEnvironmentVariableIntValue("PANEL_FUZZER_TRACE") != 0;
        if (trace)
            std::fprintf(stderr, "op %2d on %dx%d panel, %dx%d spots of %dx%d, matrix %dx%d\n", op, FPanel->Width(), FPanel->Height(),
                FPanel->ColCount(), FPanel->RowCount(), FPanel->ColWidth(), FPanel->RowHeight(), FMatrix.Width, FMatrix.Height);
        switch (op) {
        case 0: { const int v = AnyValue(in); SetGrid(&TPanneau::SetColCount, &TPanneau::ColCount, v, v, FPanel->ColWidth()); break; }
        case 1: { const int v = AnyValue(in); SetGrid(&TPanneau::SetRowCount, &TPanneau::RowCount, v, v, FPanel->RowHeight()); break; }
        case 2: { const int v = AnyValue(in); SetGrid(&TPanneau::SetColWidth, &TPanneau::ColWidth, v, FPanel->ColCount(), v); break; }
        case 3: { const int v = AnyValue(in); SetGrid(&TPanneau::SetRowHeight, &TPanneau::RowHeight, v, FPanel->RowCount(), v); break; }
        case 4: SetOffset(&TPanneau::SetOffsetX, &TPanneau::OffsetX, AnyValue(in)); break;
        case 5: SetOffset(&TPanneau::SetOffsetY, &TPanneau::OffsetY, AnyValue(in)); break;
        case 6: FPanel->SetBackGroundColor(in.ConsumeIntegral<TColor>()); break;
        case 7: FPanel->SetGridColor(in.ConsumeIntegral<TColor>()); break;
        case 8: FPanel->SetSpotColor(in.ConsumeIntegral<TColor>()); break;
        // The size set from outside, which the next paint snaps back.
        case 9: FPanel->SetWidth(AnyValue(in)); break;
        case 10: FPanel->SetHeight(AnyValue(in)); break;
        case 11: Bind(in); break;
        case 12: {
            // The owner changes bytes of its matrix directly.
            if (FMatrix.Bytes && FMatrix.Size() > 0)
                FMatrix.Bytes[in.ConsumeIntegralInRange<std::size_t>(0, FMatrix.Size() - 1)] = in.ConsumeIntegral<std::uint8_t>();
            break;
        }
        case 13:
        case 14: {
            const std::uint8_t code = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint8_t>(0, 4) : in.ConsumeIntegral<std::uint8_t>();
            if (CanDraw())
                Scroll(code, op == 14 && in.ConsumeBool());
            break;
        }
        case 15: {
            // A step and its opposite give the matrix back.
            const std::uint8_t code = in.ConsumeIntegralInRange<std::uint8_t>(0, 3);
            if (!CanDraw())
                break;
            const std::vector<std::uint8_t> start = FMatrix.Copy();
            if (Scroll(code, false) && Scroll(code ^ 1, false))
                Check(FMatrix.Copy() == start, "a step and its opposite did not restore the matrix");
            break;
        }
        case 16: FPanel->Invalidate(); break;
        case 17: {
            if (!CanDraw())
                break;
            const int x = in.ConsumeIntegralInRange(-8, FPanel->Width() + 8);
            const int y = in.ConsumeIntegralInRange(-8, FPanel->Height() + 8);
            if (in.ConsumeBool())
                FPanel->repaint();
            else
                FPanel->repaint(QRect(x, y, in.ConsumeIntegralInRange(0, 64), in.ConsumeIntegralInRange(0, 64)));
            break;
        }
        case 18:
            if (CanDraw())
                QCoreApplication::processEvents();
            break;
        case 19:
            // Out of its window and back: drawing outside a paint request
            // then has no surface to take.
            FPanel->SetParent(FPanel->Parent() ? nullptr : host);
            break;
        case 20: FPanel->SetLeft(AnyValue(in)); break;
        case 21: FPanel->SetTop(AnyValue(in)); break;
        case 22: FPanel->SetVisible(!FPanel->Visible()); break;
        }
    }

    std::unique_ptr<FuzzPanneau> FPanel;
    Matrix FMatrix;
    bool FVisibleAreaComputed { false };
};

void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    static int argc = 1;
    static char name[] = "panel_fuzzer";
    static char* argv[] = { name, nullptr };
    new QApplication(argc, argv);
    // Paints run inside paint requests, where nothing may throw.
    SetExceptionHandler([](const std::exception& error) { Fail(error.what()); });
    host = new QWidget;
    host->resize(320, 200);
    host->show();
    while (!host->windowHandle()->isExposed())
        QCoreApplication::processEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    Session session;
    session.Run(in);
    return 0;
}
