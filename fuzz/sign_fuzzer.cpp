// Runs a sign on a board of any size with any zones, messages, effects
// and steps (clearing, queueing and reducing motion along the way), the
// messages dressed in spans, blinking, a speed, an icon or an animation
// and the sign's clock moving unevenly. No
// step may crash or read beyond a matrix (AddressSanitizer watches), and
// no step may change a byte that no zone covers: each zone writes its own
// spots alone. Then one frame of any effect is drawn straight onto a
// board, on a zone that may lie partly or wholly off it: only the zone's
// spots on the board may change.

#include <panneau/dotanimation.h>
#include <panneau/gifwriter.h>
#include <panneau/sign.h>
#include <panneau/signeffect.h>

#include <QImage>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Panneau;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "sign_fuzzer: %s\n", what);
    std::abort();
}

// A board of fixed visible size that shows nothing. Its step leaves the bound matrix alone, so a
// byte that changes was written by the sign itself.
class Board : public TMatrixBoard
{
public:
    Board(int cols, int rows) : FCols(cols), FRows(rows) {}
    void bindMatrix(std::uint8_t*, std::int32_t width, std::int32_t height) noexcept override
    {
        BoundWidth = width;
        BoundHeight = height;
    }
    void step(Panneau::ScrollDirection) override {}
    int visibleCols() const override { return FCols; }
    int visibleRows() const override { return FRows; }
    std::int32_t BoundWidth { 0 };
    std::int32_t BoundHeight { 0 };

private:
    int FCols;
    int FRows;
};

// Three frames of a few spots, made once.
const TDotAnimation& SmallAnimation()
{
    // The static makes the file once per process, not once per input. The inner block closes and
    // destroys the writer before load reads the file, and the directory is removed when the lambda
    // returns.
    static const TDotAnimation animation = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath("small.gif");
        {
            TGifWriter gif(path);
            for (int frame = 0; frame < 3; ++frame) {
                QImage image(5, 3, QImage::Format_RGB32);
                image.fill(Qt::black);
                image.setPixel(frame, frame % 3, qRgb(255, 255, 255));
                gif.addFrame(image, 20 + 30 * frame);
            }
            gif.close();
        }
        return TDotAnimation::load(path, { Qt::black, Qt::white });
    }();
    return animation;
}

void Dress(TSignMessage& m, FuzzedDataProvider& data)
{
    if (data.ConsumeBool()) {
        QList<TTextSpan> spans;
        const int count = data.ConsumeIntegralInRange(0, 4);
        for (int i = 0; i < count; ++i) {
            TTextSpan span;
            // The trip through c_str() ends the text at its first zero byte, so a span can be
            // shorter than what was drawn, or empty.
            span.text = QString::fromUtf8(data.ConsumeRandomLengthString(8).c_str());
            span.value = data.ConsumeIntegral<std::uint8_t>();
            span.blink = data.ConsumeBool();
            spans.append(span);
        }
        m.setSpans(spans);
    }
    m.setBlink(data.ConsumeIntegralInRange(-1, 300));
    // Half the draws take any finite double, negative and huge ones included; the others stay
    // within 0 to 500.
    m.setSpeed(data.ConsumeBool() ? data.ConsumeFloatingPoint<double>() : data.ConsumeFloatingPointInRange(0.0, 500.0));
    if (data.ConsumeBool()) {
        QImage icon(data.ConsumeIntegralInRange(1, 20), data.ConsumeIntegralInRange(1, 20), QImage::Format_ARGB32);
        icon.fill(QColor::fromRgba(data.ConsumeIntegral<std::uint32_t>()));
        m.setIcon(icon);
    }
    // One value in four adds the animation. Exhausted data gives the low end of a range, here 0,
    // so a message whose bytes run out on the way gets it as well.
    if (data.ConsumeIntegralInRange(0, 3) == 0)
        m.setAnimation(SmallAnimation());
}

TSignMessage MessageFrom(FuzzedDataProvider& data)
{
    TSignMessage m;
    m.setText(QString::fromUtf8(data.ConsumeRandomLengthString(24).c_str()));
    m.setEntry(TSignEffect::at(data.ConsumeIntegralInRange(0, TSignEffect::count - 1)));
    m.setExit(TSignEffect::at(data.ConsumeIntegralInRange(0, TSignEffect::count - 1)));
    m.setPause(data.ConsumeIntegralInRange(-5, 400));
    m.setInterval(data.ConsumeIntegralInRange(0, 120));
    m.setRepeat(data.ConsumeIntegralInRange(0, 3));
    m.setValue(data.ConsumeIntegral<std::uint8_t>());
    // Any byte becomes the flags, so contradictory ones such as left with right (0x01 | 0x02)
    // occur too.
    m.setAlignment(Qt::Alignment(data.ConsumeIntegral<std::uint8_t>()));
    if (data.ConsumeBool()) {
        TByteMatrix picture(data.ConsumeIntegralInRange(0, 90), data.ConsumeIntegralInRange(0, 12));
        for (int r = 0; r < picture.height(); ++r)
            for (int c = 0; c < picture.width(); ++c)
                picture.set(c, r, std::uint8_t((c + r) % 3));
        m.setMatrix(std::move(picture));
    }
    // Without bytes left, Dress would draw 0 for the animation and put it on every further
    // message.
    if (data.remaining_bytes() > 0)
        Dress(m, data);
    return m;
}

void DrawOneFrame(FuzzedDataProvider& data)
{
    const int cols = data.ConsumeIntegralInRange(1, 70);
    const int rows = data.ConsumeIntegralInRange(1, 12);
    // Position and size can put the zone wholly off the board: x = -80 with width 80 ends at
    // column -1. Width and height are at least 1.
    const QRect zone(data.ConsumeIntegralInRange(-80, 80), data.ConsumeIntegralInRange(-14, 14),
        data.ConsumeIntegralInRange(1, 80), data.ConsumeIntegralInRange(1, 14));
    TByteMatrix face(zone.width(), zone.height());
    for (int r = 0; r < face.height(); ++r)
        for (int c = 0; c < face.width(); ++c)
            face.set(c, r, std::uint8_t(1 + (c * 7 + r) % 5));
    // Neither 0 nor a face value (1 to 5), so blank and lit dots both show when written outside
    // the zone.
    constexpr std::uint8_t Untouched = 0xAA;
    TByteMatrix board(cols, rows);
    std::memset(board.data(), Untouched, std::size_t(cols) * std::size_t(rows));
    TSignEffectFrame frame;
    frame.face = &face;
    frame.board = &board;
    frame.zone = zone;
    const auto kind = TSignEffect::at(data.ConsumeIntegralInRange(0, TSignEffect::count - 1));
    const auto phase = data.ConsumeBool() ? TSignEffect::Entry : TSignEffect::Exit;
    // Numbers run from -2 to two past the effect's count, so draw also meets frames outside the
    // effect's own.
    frame.frame = data.ConsumeIntegralInRange(-2, SignEffects::frames(kind, zone.width(), zone.height()) + 2);
    frame.seed = data.ConsumeIntegral<std::uint32_t>();
    SignEffects::draw(kind, phase, frame);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (!zone.contains(c, r) && board.at(c, r) != Untouched)
                Fail("an effect changed a spot outside its zone");
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider data(bytes, size);
    const int cols = data.ConsumeIntegralInRange(1, 80);
    const int rows = data.ConsumeIntegralInRange(1, 16);
    TSign sign(std::make_unique<Board>(cols, rows));
    sign.setSeed(data.ConsumeIntegral<std::uint32_t>());
    qint64 now = 0;
    sign.setClock([&now] { return now; });

    QList<QRect> zones;
    const int zoneCount = data.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < zoneCount; ++i) {
        // Zones may be empty, overlap or hang over an edge, so setZones can refuse them; a refusal
        // must leave the sign without zones.
        zones.append(QRect(data.ConsumeIntegralInRange(-2, cols), data.ConsumeIntegralInRange(-2, rows),
            data.ConsumeIntegralInRange(-1, cols), data.ConsumeIntegralInRange(-1, rows)));
    }
    if (!sign.setZones(zones) && !sign.zones().isEmpty())
        Fail("a refused set of zones was kept");
    // Which bytes some zone covers; a zone that leaves the board is cut
    // where the board ends.
    std::vector<bool> covered(std::size_t(cols) * std::size_t(rows), sign.zones().isEmpty());
    // QRect's right and bottom are inclusive: left -2 with width 5 ends at 2, and clipping leaves
    // columns 0 to 2. Without zones the loop does not run and every byte already counts as
    // covered.
    for (const QRect& zone : sign.zones())
        for (int r = std::max(zone.top(), 0); r <= std::min(zone.bottom(), rows - 1); ++r)
            for (int c = std::max(zone.left(), 0); c <= std::min(zone.right(), cols - 1); ++c)
                covered[std::size_t(r) * std::size_t(cols) + std::size_t(c)] = true;

    for (int z = 0; z < sign.zoneCount(); ++z) {
        sign.setLooping(z, data.ConsumeBool());
        const int messages = data.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < messages; ++i)
            sign.queue(z, MessageFrom(data));
    }

    std::vector<std::uint8_t> before;
    const int steps = data.ConsumeIntegralInRange(0, 1500);
    for (int step = 0; step < steps; ++step) {
        // About one step in 41 acts. The test for remaining bytes matters: exhausted data would
        // draw 0 here and again in the switch, clearing zone 0 at every step.
        if (data.remaining_bytes() > 0 && data.ConsumeIntegralInRange(0, 40) == 0) {
            // FuzzedDataProvider aborts when a range's minimum exceeds its maximum, so the sign
            // must report at least one zone even when none was set.
            const int zone = data.ConsumeIntegralInRange(0, sign.zoneCount() - 1);
            switch (data.ConsumeIntegralInRange(0, 3)) {
            case 0: sign.clear(zone); break;
            case 1: sign.queue(zone, MessageFrom(data)); break;
            case 2: sign.setReduceMotion(!sign.reduceMotion()); break;
            default: sign.restart(); break;
            }
        }
        const TByteMatrix& board = sign.frame();
        if (board.width() != cols || board.height() != rows)
            Fail("the board's matrix is not the board's size");
        // The copy is taken after the actions above, which may rewrite the board, so that only
        // step is judged.
        before.assign(board.data(), board.data() + std::size_t(cols) * std::size_t(rows));
        // Frames late, early and at the same moment.
        now += (step * 7919) % 97 - 5;
        // The clock has moved by -5 to 91: step 0 sets it to -5, and step 1 adds 7919 % 97 - 5 =
        // 57, giving 52.
        sign.step();
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (!covered[i] && board.data()[i] != before[i])
                Fail("a step changed a byte that no zone covers");
        }
    }
    // With nothing left each draw would give its minimum, so the same frame every time: a 1 x 1
    // board and a zone at (-80, -14).
    if (data.remaining_bytes() > 0)
        DrawOneFrame(data);
    return 0;
}
