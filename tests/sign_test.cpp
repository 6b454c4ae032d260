#include <panneau/panelimage.h>
#include <panneau/panneau.h>
#include <panneau/sign.h>
#include <panneau/signeffect.h>
#include "kept_warnings.h"
#include "matrix_picture.h"

#include <QAccessible>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Panneau;

namespace {

using K = TSignEffect;

// A board that only keeps what it is given, as a host of real LEDs would.
class FakeBoard : public TMatrixBoard
{
public:
    FakeBoard(int cols, int rows, int* presents = nullptr) : FCols(cols), FRows(rows), FPresents(presents) {}
    void bindMatrix(std::uint8_t* data, std::int32_t, std::int32_t) noexcept override { Bound = data; }
    void step(Panneau::ScrollDirection) override {}
    int visibleCols() const override { return FCols; }
    int visibleRows() const override { return FRows; }
    void present() override
    {
        if (FPresents)
            ++*FPresents;
        if (ThrowOnPresent)
            throw std::runtime_error("the board is gone");
    }
    std::uint8_t* Bound { nullptr };
    bool ThrowOnPresent { false };

private:
    int FCols;
    int FRows;
    int* FPresents;
};

TByteMatrix MatrixOf(const Picture& picture)
{
    TByteMatrix matrix(std::int32_t(picture.front().size()), std::int32_t(picture.size()));
    for (int r = 0; r < matrix.height(); ++r) {
        for (int c = 0; c < matrix.width(); ++c) {
            const char ch = picture[std::size_t(r)][std::size_t(c)];
            matrix.set(c, r, ch == '.' ? 0 : std::uint8_t(ch - '0'));
        }
    }
    return matrix;
}

// The zone's spots of a board.
Picture ZoneOf(const TByteMatrix& board, const QRect& zone)
{
    TByteMatrix part(zone.width(), zone.height());
    for (int r = 0; r < zone.height(); ++r)
        for (int c = 0; c < zone.width(); ++c)
            part.set(c, r, board.at(zone.x() + c, zone.y() + r));
    return PictureOf(part, '1');
}

bool IsBlank(const TByteMatrix& board, const QRect& zone)
{
    for (int r = zone.top(); r <= zone.bottom(); ++r)
        for (int c = zone.left(); c <= zone.right(); ++c)
            if (board.at(c, r) != 0)
                return false;
    return true;
}

// The effects on a zone of 6 x 2 spots at (1, 1) of an 8 x 4 board whose
// other spots hold 9.
const Picture Face { "123456", "789123" };
const QRect EffectZone(1, 1, 6, 2);

TByteMatrix DrawEffect(K::Effect kind, K::Phase phase, int frame, std::uint32_t seed = 1)
{
    static const TByteMatrix face = MatrixOf(Face);
    TByteMatrix board = MatrixOf({ "99999999", "99999999", "99999999", "99999999" });
    TSignEffectFrame f;
    f.face = &face;
    f.board = &board;
    f.zone = EffectZone;
    f.frame = frame;
    f.seed = seed;
    SignEffects::draw(kind, phase, f);
    return board;
}

struct EffectCase
{
    K::Effect Kind;
    K::Phase Phase;
    int Frames;
    Picture First, Middle, Last;
};

void PrintTo(const EffectCase& c, std::ostream* os)
{
    *os << SignEffects::name(c.Kind) << (c.Phase == K::Entry ? " in" : " out");
}

class Effect : public ::testing::TestWithParam<EffectCase>
{
};

// Frames 1, (n + 1) / 2 and n of each effect, and no spot outside the zone
// touched by any frame.
TEST_P(Effect, DrawsItsFramesInsideTheZone)
{
    const EffectCase& c = GetParam();
    ASSERT_EQ(SignEffects::frames(c.Kind, 6, 2), c.Frames);
    EXPECT_EQ(ZoneOf(DrawEffect(c.Kind, c.Phase, 1), EffectZone), c.First);
    EXPECT_EQ(ZoneOf(DrawEffect(c.Kind, c.Phase, (c.Frames + 1) / 2), EffectZone), c.Middle);
    EXPECT_EQ(ZoneOf(DrawEffect(c.Kind, c.Phase, c.Frames), EffectZone), c.Last);
    for (int k = 0; k <= c.Frames; ++k) {
        const TByteMatrix board = DrawEffect(c.Kind, c.Phase, k);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 8; ++col)
                if (!EffectZone.contains(col, r)) {
                    ASSERT_EQ(board.at(col, r), 9) << "frame " << k << " wrote (" << col << ", " << r << ")";
                }
    }
}

const Picture Full = Face;
const Picture Blank { "......", "......" };

INSTANTIATE_TEST_SUITE_P(Table, Effect, ::testing::Values(
    EffectCase { K::Print, K::Entry, 1, Full, Full, Full },
    EffectCase { K::Print, K::Exit, 1, Blank, Blank, Blank },
    EffectCase { K::ScrollLeft, K::Entry, 6, { ".....1", ".....7" }, { "...123", "...789" }, Full },
    EffectCase { K::ScrollLeft, K::Exit, 6, { "23456.", "89123." }, { "456...", "123..." }, Blank },
    EffectCase { K::ScrollRight, K::Entry, 6, { "6.....", "3....." }, { "456...", "123..." }, Full },
    EffectCase { K::ScrollUp, K::Entry, 2, { "......", "123456" }, { "......", "123456" }, Full },
    EffectCase { K::ScrollDown, K::Entry, 2, { "789123", "......" }, { "789123", "......" }, Full },
    EffectCase { K::WipeLeft, K::Entry, 6, { ".....6", ".....3" }, { "...456", "...123" }, Full },
    EffectCase { K::WipeLeft, K::Exit, 6, { "12345.", "78912." }, { "123...", "789..." }, Blank },
    EffectCase { K::WipeRight, K::Entry, 6, { "1.....", "7....." }, { "123...", "789..." }, Full },
    EffectCase { K::Opening, K::Entry, 3, { "..34..", "..91.." }, { ".2345.", ".8912." }, Full },
    EffectCase { K::Opening, K::Exit, 3, { "12..56", "78..23" }, { "1....6", "7....3" }, Blank },
    EffectCase { K::Closing, K::Entry, 3, { "1....6", "7....3" }, { "12..56", "78..23" }, Full },
    EffectCase { K::Closing, K::Exit, 3, { ".2345.", ".8912." }, { "..34..", "..91.." }, Blank },
    EffectCase { K::Blinds, K::Entry, 4, { "1...5.", "7...2." }, { "12..56", "78..23" }, Full },
    EffectCase { K::Slice, K::Entry, 15, { ".....1", ".....7" }, { "12...3", "78...9" }, Full },
    EffectCase { K::Slice, K::Exit, 15, { "12345.", "78912." }, { "12....", "78...." }, Blank },
    EffectCase { K::GrowUp, K::Entry, 2, { "......", "789123" }, { "......", "789123" }, Full },
    EffectCase { K::GrowUp, K::Exit, 2, { "123456", "......" }, { "123456", "......" }, Blank },
    EffectCase { K::GrowDown, K::Entry, 2, { "123456", "......" }, { "123456", "......" }, Full }));

// Dissolve's order is the seed's: the same seed draws the same frames,
// each frame keeps what the one before showed, and the last shows all.
// On a zone wide enough for the rows to be compared many spots at a time,
// the spots come in evenly: about k / n of them by frame k of n.
TEST(Dissolve, BringsInItsSpotsEvenlyOnAWideZone)
{
    const QRect zone(0, 0, 40, 7);
    const int n = SignEffects::frames(K::Dissolve, zone.width(), zone.height());
    TByteMatrix face(zone.width(), zone.height());
    std::fill(face.data(), face.data() + 40 * 7, std::uint8_t(1));
    const int total = 40 * 7;
    int lit = 0;
    for (int k = 0; k <= n; ++k) {
        TByteMatrix board(zone.width(), zone.height());
        TSignEffectFrame f;
        f.face = &face;
        f.board = &board;
        f.zone = zone;
        f.frame = k;
        f.seed = 3;
        SignEffects::draw(K::Dissolve, K::Entry, f);
        const int count = int(std::count(board.data(), board.data() + total, std::uint8_t(1)));
        EXPECT_GE(count, lit) << "frame " << k;
        EXPECT_NEAR(count, double(total) * k / n, 0.15 * total) << "frame " << k;
        lit = count;
    }
    EXPECT_EQ(lit, total);
}

TEST(Dissolve, FollowsItsSeedAndOnlyAddsSpots)
{
    const int n = SignEffects::frames(K::Dissolve, 6, 2);
    int lit = 0;
    bool seedsDiffer = false;
    for (int k = 1; k <= n; ++k) {
        const Picture now = ZoneOf(DrawEffect(K::Dissolve, K::Entry, k, 7), EffectZone);
        EXPECT_EQ(now, ZoneOf(DrawEffect(K::Dissolve, K::Entry, k, 7), EffectZone));
        seedsDiffer |= now != ZoneOf(DrawEffect(K::Dissolve, K::Entry, k, 8), EffectZone);
        const Picture before = ZoneOf(DrawEffect(K::Dissolve, K::Entry, k - 1, 7), EffectZone);
        int count = 0;
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 6; ++c) {
                if (before[std::size_t(r)][std::size_t(c)] != '.') {
                    EXPECT_EQ(now[std::size_t(r)][std::size_t(c)], Face[std::size_t(r)][std::size_t(c)]);
                }
                count += now[std::size_t(r)][std::size_t(c)] != '.';
            }
        }
        EXPECT_GE(count, lit);
        lit = count;
    }
    EXPECT_EQ(lit, 12);
    EXPECT_TRUE(seedsDiffer);
}

// One frame of an effect on a zone that is the whole board, one row
// high, whose face holds column c + 1 in column c.
std::vector<int> RowFrame(K::Effect kind, int width, int frame)
{
    TByteMatrix face(width, 1);
    for (int c = 0; c < width; ++c)
        face.set(c, 0, std::uint8_t(c + 1));
    TByteMatrix board(width, 1);
    TSignEffectFrame f;
    f.face = &face;
    f.board = &board;
    f.zone = QRect(0, 0, width, 1);
    f.frame = frame;
    SignEffects::draw(kind, K::Entry, f);
    return std::vector<int>(board.data(), board.data() + width);
}

// Odd and even widths, narrower and wider than a slat: entering, the
// effects that uncover columns in place start blank, only ever add
// columns, add at least one each frame and end with the whole face; the
// two that work from the centre stay mirror images.
TEST(Effects, UncoversColumnsInPlaceFrameByFrame)
{
    for (const K::Effect kind : { K::WipeLeft, K::WipeRight, K::Opening, K::Closing, K::Blinds }) {
        for (const int width : { 1, 2, 3, 5, 7, 8, 13, 58 }) {
            SCOPED_TRACE(std::string(SignEffects::name(kind)) + " on " + std::to_string(width));
            const int n = SignEffects::frames(kind, width, 1);
            std::vector<int> before = RowFrame(kind, width, 0);
            EXPECT_EQ(std::count(before.begin(), before.end(), 0), width);
            for (int k = 1; k <= n; ++k) {
                const std::vector<int> now = RowFrame(kind, width, k);
                int added = 0;
                for (int c = 0; c < width; ++c) {
                    ASSERT_TRUE(now[std::size_t(c)] == 0 || now[std::size_t(c)] == c + 1) << "frame " << k << " column " << c;
                    ASSERT_FALSE(before[std::size_t(c)] != 0 && now[std::size_t(c)] == 0) << "frame " << k << " hid column " << c;
                    added += before[std::size_t(c)] == 0 && now[std::size_t(c)] != 0;
                }
                EXPECT_GT(added, 0) << "frame " << k;
                if (kind == K::Opening || kind == K::Closing) {
                    for (int c = 0; c < width; ++c)
                        EXPECT_EQ(now[std::size_t(c)] != 0, now[std::size_t(width - 1 - c)] != 0) << "frame " << k;
                }
                before = now;
            }
            EXPECT_EQ(std::count(before.begin(), before.end(), 0), 0);
        }
    }
}

// Entering, ScrollLeft brings the face in over the right edge a spot a
// frame and ScrollRight over the left edge, at widths whose runs of spots
// are copied in each of their ways.
TEST(Effects, ScrollsMoveTheFaceASpotAFrame)
{
    for (const K::Effect kind : { K::ScrollLeft, K::ScrollRight }) {
        for (const int width : { 3, 5, 13, 58 }) {
            SCOPED_TRACE(std::string(SignEffects::name(kind)) + " on " + std::to_string(width));
            const int n = SignEffects::frames(kind, width, 1);
            ASSERT_EQ(n, width);
            for (int k = 0; k <= n; ++k) {
                const int offset = kind == K::ScrollLeft ? n - k : k - n;
                const std::vector<int> now = RowFrame(kind, width, k);
                for (int c = 0; c < width; ++c) {
                    const int from = c - offset;
                    ASSERT_EQ(now[std::size_t(c)], from >= 0 && from < width ? from + 1 : 0) << "frame " << k << " column " << c;
                }
            }
        }
    }
}

// Slice at widths where a column flies several spots a frame: the columns
// land left to right, each flown in from the right edge towards its place
// one frame after another, and the last frame shows them all.
TEST(Effects, SliceLandsEveryColumnInTurn)
{
    for (const int width : { 1, 2, 9, 58, 101 }) {
        SCOPED_TRACE("width " + std::to_string(width));
        const int n = SignEffects::frames(K::Slice, width, 1);
        int landed = 0;
        int flyingAt = width;
        for (int k = 1; k <= n; ++k) {
            const std::vector<int> now = RowFrame(K::Slice, width, k);
            int prefix = 0;
            while (prefix < width && now[std::size_t(prefix)] == prefix + 1)
                ++prefix;
            ASSERT_GE(prefix, landed) << "frame " << k;
            std::vector<int> others;
            int at = -1;
            for (int c = prefix; c < width; ++c) {
                if (now[std::size_t(c)] != 0) {
                    others.push_back(now[std::size_t(c)]);
                    at = c;
                }
            }
            ASSERT_LE(others.size(), 1u) << "frame " << k;
            if (prefix > landed) {
                ASSERT_EQ(prefix, landed + 1) << "frame " << k << ": more than one column landed";
                flyingAt = width;
            }
            landed = prefix;
            if (!others.empty()) {
                ASSERT_EQ(others.front(), landed + 1) << "frame " << k << ": not the next column in flight";
                ASSERT_LT(at, flyingAt) << "frame " << k;
                if (flyingAt == width) {
                    EXPECT_EQ(at, width - 1) << "frame " << k << ": a flight starts off the right edge";
                }
                flyingAt = at;
            }
        }
        EXPECT_EQ(landed, width);
    }
}

TSignMessage Message(const QString& text, K::Effect entry = K::Print, int pause = 0, K::Effect exit = K::Print)
{
    TSignMessage m;
    m.setText(text);
    m.setEntry(entry);
    m.setPause(pause);
    m.setExit(exit);
    return m;
}

struct ZoneCase
{
    const char* Name;
    QList<QRect> Zones;
    const char* Says;
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.Name; }

class RefusedZones : public ::testing::TestWithParam<ZoneCase>
{
};

TEST_P(RefusedZones, NameTheZonesAndKeepThoseInForce)
{
    const ZoneCase& c = GetParam();
    TSign sign(std::make_unique<FakeBoard>(20, 7));
    QStringList errors;
    QObject::connect(&sign, &TSign::errorOccurred, [&](const QString& message) { errors << message; });
    const QList<QRect> before { QRect(0, 0, 10, 7), QRect(10, 0, 10, 7) };
    ASSERT_TRUE(sign.setZones(before));
    {
        KeptWarnings warnings;
        EXPECT_FALSE(sign.setZones(c.Zones));
    }
    ASSERT_EQ(KeptWarnings::Lines().size(), 1);
    EXPECT_TRUE(KeptWarnings::Lines()[0].contains(c.Says)) << qPrintable(KeptWarnings::Lines()[0]);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(c.Says)) << qPrintable(errors[0]);
    EXPECT_EQ(sign.zones(), before);
    EXPECT_EQ(sign.zoneCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedZones, ::testing::Values(
    ZoneCase { "overlap", { QRect(0, 0, 10, 7), QRect(5, 5, 10, 2) }, "zone 0 (0,0 10x7) and zone 1 (5,5 10x2) overlap" },
    ZoneCase { "third overlaps first", { QRect(0, 0, 5, 7), QRect(5, 0, 5, 7), QRect(4, 6, 1, 1) }, "zone 0 (0,0 5x7) and zone 2 (4,6 1x1) overlap" },
    ZoneCase { "empty", { QRect(0, 0, 0, 7) }, "zone 0 (0,0 0x7) is empty" }));

// A refusal is false, a warning and errorOccurred(), and nothing changes.
TEST(Sign, RefusesWithoutThrowing)
{
    TSign sign(std::make_unique<FakeBoard>(20, 7));
    QStringList errors;
    QObject::connect(&sign, &TSign::errorOccurred, [&](const QString& message) { errors << message; });
    const QList<QRect> before { QRect(0, 0, 10, 7), QRect(10, 0, 10, 7) };
    sign.setZones(before);
        {
        KeptWarnings warnings;
        EXPECT_FALSE(sign.setZones({ QRect(0, 0, 10, 7), QRect(5, 0, 10, 7) }));
        EXPECT_FALSE(sign.queue(2, Message("A")));
        EXPECT_FALSE(sign.clear(-1));
        EXPECT_FALSE(sign.setLooping(3, false));
    }
    const QStringList& warned = KeptWarnings::Lines();
    ASSERT_EQ(warned.size(), 4) << qPrintable(warned.join('\n'));
    EXPECT_TRUE(warned[0].startsWith("TSign::setZones refused: ") && warned[0].contains("overlap")) << qPrintable(warned[0]);
    EXPECT_TRUE(warned[1].startsWith("TSign::queue refused: there is no zone 2")) << qPrintable(warned[1]);
    EXPECT_TRUE(warned[2].startsWith("TSign::clear refused: ")) << qPrintable(warned[2]);
    EXPECT_EQ(sign.zones(), before);
    EXPECT_TRUE(warned[3].startsWith("TSign::setLooping refused: there is no zone 3")) << qPrintable(warned[3]);
    ASSERT_EQ(errors.size(), 4);
    EXPECT_TRUE(errors[1].contains("there is no zone 2")) << qPrintable(errors[1]);
    EXPECT_TRUE(sign.messages(2).isEmpty());
    EXPECT_FALSE(sign.looping(5));
}

// Run by the event loop from a signal, a refused queue warns and reports,
// and the loop goes on to what comes next.
TEST(Sign, ARefusedQueueFromASlotLeavesTheLoopRunning)
{
    TSign sign(std::make_unique<FakeBoard>(20, 7));
    QTimer source;
    source.setSingleShot(true);
    QObject::connect(&source, &QTimer::timeout, &sign, [&] { sign.queue(3, Message("A")); });
    QSignalSpy errors(&sign, &TSign::errorOccurred);
    bool later = false;
    {
        KeptWarnings warnings;
        source.start(0);
        QTimer::singleShot(20, [&] { later = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return later; }, 5000));
    }
    EXPECT_EQ(errors.size(), 1);
    ASSERT_EQ(KeptWarnings::Lines().size(), 1);
    EXPECT_TRUE(KeptWarnings::Lines()[0].startsWith("TSign::queue refused: there is no zone 3"));
}

// A message is a value: out of range, its setters take the nearest valid
// value and warn.
TEST(Sign, MessageTakesTheNearestValidValue)
{
    TSignMessage m;
    {
        KeptWarnings warnings;
        m.setValue(300);
        m.setPause(-5);
        m.setInterval(0);
        m.setRepeat(-1);
        m.setValue(2);
    }
    EXPECT_EQ(KeptWarnings::Lines().size(), 4);
    EXPECT_EQ(m.pause(), 0);
    EXPECT_EQ(m.interval(), 1);
    EXPECT_EQ(m.repeat(), 1);
    EXPECT_EQ(m.value(), 2);
    m.setValue(0);
    EXPECT_EQ(m.value(), 1);
}

// A board whose size its program sets after the sign's zones.
class ResizableBoard : public TMatrixBoard
{
public:
    void bindMatrix(std::uint8_t* data, std::int32_t, std::int32_t) noexcept override { Bound = data; }
    void step(Panneau::ScrollDirection) override {}
    int visibleCols() const override { return Cols; }
    int visibleRows() const override { return Rows; }
    void Resize(int cols, int rows)
    {
        Cols = cols;
        Rows = rows;
        tellResized();
    }
    std::uint8_t* Bound { nullptr };
    int Cols { 5 };
    int Rows { 5 };
};

// Zones are not held against the board's size when they are set: one that
// does not fit is cut where the board ends and reported once, at the next
// frame, whatever the order of setup.
TEST(Sign, ZonesMayBeSetBeforeTheBoardIsSized)
{
    auto owned = std::make_unique<ResizableBoard>();
    ResizableBoard& board = *owned;
    TSign sign(std::move(owned));
    QStringList errors;
    QObject::connect(&sign, &TSign::errorOccurred, [&](const QString& message) { errors << message; });
    const QList<QRect> zones { QRect(0, 0, 40, 7), QRect(40, 0, 18, 7) };
    sign.setZones(zones);
    sign.queue(1, Message("AB", K::Print, 0, K::Print));
    board.Resize(58, 7);
    sign.step();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_FALSE(IsBlank(sign.frame(), zones[1]));

    // Shrunk: both zones named in one report, and only once.
        {
        KeptWarnings warnings;
        board.Resize(30, 7);
        sign.step();
        sign.step();
    }
    EXPECT_EQ(KeptWarnings::Lines().size(), 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("zone 0 (0,0 40x7), zone 1 (40,0 18x7) leave the board of 30x7 spots and are cut where they end"))
        << qPrintable(errors[0]);

    // One zone alone is named in the singular.
    board.Resize(50, 7);
    sign.step();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].endsWith("zone 1 (40,0 18x7) leaves the board of 50x7 spots and is cut where it ends"))
        << qPrintable(errors[1]);
}

// A zone's spots are its own: what zone 0 shows frame by frame is the same
// whether zone 1 beside it plays or stays empty, and no zone writes the
// spots between them.
TEST(Sign, ZonesWriteOnlyTheirOwnSpots)
{
    const QList<QRect> zones { QRect(0, 0, 12, 7), QRect(13, 0, 12, 7) };
    TSign alone(std::make_unique<FakeBoard>(26, 7));
    TSign both(std::make_unique<FakeBoard>(26, 7));
    alone.setZones(zones);
    both.setZones(zones);
    for (int kind = 0; kind < K::count; ++kind) {
        const TSignMessage m = Message("HELLO WORLD", K::at(kind), 50, K::at((kind + 5) % K::count));
        alone.queue(0, m);
        both.queue(0, m);
        both.queue(1, Message("ZONE 1 RUNS LONG", K::at((kind + 3) % K::count), 100, K::at(kind)));
    }
    for (int frame = 0; frame < 3000; ++frame) {
        alone.step();
        both.step();
        ASSERT_EQ(ZoneOf(both.frame(), zones[0]), ZoneOf(alone.frame(), zones[0])) << "frame " << frame;
        ASSERT_TRUE(IsBlank(both.frame(), QRect(12, 0, 1, 7))) << "frame " << frame;
        ASSERT_TRUE(IsBlank(alone.frame(), zones[1]));
    }
}

// A text wider than its zone comes in showing its first zone-width
// columns, runs to its last ones, stands, and leaves: the zone is blank
// only before the text comes in and once it has left.
TEST(Sign, ALongTextRunsThroughWithNoBlankFrame)
{
    for (K::Effect entry : { K::ScrollLeft, K::Print, K::WipeRight, K::ScrollUp, K::Dissolve }) {
        TSign sign(std::make_unique<FakeBoard>(10, 7));
        TSignMessage m = Message("A LONG TEXT", entry, 100, K::ScrollLeft);
        sign.queue(0, m);
        sign.setLooping(0, false);
        QSignalSpy done(&sign, &TSign::messageDone);
        const TByteMatrix text = TDotFont::standard().render("A LONG TEXT");
        const int ink = text.width() - TDotFont::standard().spacing();
        const QRect zone(0, 0, 10, 7);
        std::vector<Picture> frames;
        while (done.isEmpty() && frames.size() < 1000) {
            sign.step();
            frames.push_back(ZoneOf(sign.frame(), zone));
        }
        ASSERT_EQ(done.size(), 1) << SignEffects::name(entry);
        std::size_t first = 0;
        while (first < frames.size() && frames[first] == ZoneOf(TByteMatrix(10, 7), zone))
            ++first;
        const Picture blank = ZoneOf(TByteMatrix(10, 7), zone);
        for (std::size_t i = first; i + 1 < frames.size(); ++i)
            ASSERT_NE(frames[i], blank) << SignEffects::name(entry) << ": frame " << i;
        EXPECT_EQ(frames.back(), blank);
        // The first and the last zone-width columns of the text both show.
        TByteMatrix head(10, 7), tail(10, 7);
        head.paste(text, 0, 0);
        tail.paste(text, 10 - ink, 0);
        EXPECT_NE(std::find(frames.begin(), frames.end(), PictureOf(head, '1')), frames.end()) << SignEffects::name(entry);
        EXPECT_NE(std::find(frames.begin(), frames.end(), PictureOf(tail, '1')), frames.end()) << SignEffects::name(entry);
    }
}

// A text that reads right to left begins at its right end: it comes in
// showing its last columns and runs towards the right to its first ones.
TEST(Sign, ARightToLeftTextRunsTowardsTheRight)
{
    const TDotFont font = TDotFont::fromFont(QFont("DejaVu Sans", 7));
    const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd");
    const TByteMatrix text = font.render(hebrew);
    const int ink = text.width() - font.spacing();
    ASSERT_GT(ink, 10);
    // A board as high as the line, so that the text stands at its top.
    const int rows = text.height();
    TSign sign(std::make_unique<FakeBoard>(10, rows));
    TSignMessage m = Message(hebrew, K::Print, 0);
    m.setFont(font);
    sign.queue(0, m);
    sign.setLooping(0, false);
    const QRect zone(0, 0, 10, rows);
    TByteMatrix lastColumns(10, rows), firstColumns(10, rows);
    lastColumns.paste(text, 10 - ink, 0);
    firstColumns.paste(text, 0, 0);
    std::vector<Picture> frames;
    QSignalSpy done(&sign, &TSign::messageDone);
    while (done.isEmpty() && frames.size() < 1000) {
        sign.step();
        frames.push_back(ZoneOf(sign.frame(), zone));
    }
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.front(), PictureOf(lastColumns, '1'));
    const auto first = std::find(frames.begin(), frames.end(), PictureOf(firstColumns, '1'));
    EXPECT_NE(first, frames.end());
    EXPECT_GT(first - frames.begin(), 0);
}

TEST(Sign, PlaysItsPlaylistInOrderAndLoops)
{
    TSign sign(std::make_unique<FakeBoard>(20, 7));
    sign.queue(0, Message("A"));
    TSignMessage twice = Message("B");
    twice.setRepeat(2);
    sign.queue(0, twice);
    sign.queue(0, Message("C"));
    QSignalSpy done(&sign, &TSign::messageDone);
    QSignalSpy ended(&sign, &TSign::playlistEnded);
    QSignalSpy shown(&sign, &TSign::textShown);
    QSignalSpy started(&sign, &TSign::messageStarted);
    // Print in, no pause, Print out: two frames a showing.
    for (int i = 0; i < 10; ++i)
        sign.step();
    std::vector<int> order;
    for (const auto& args : done)
        order.push_back(args.at(1).toInt());
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 1, 2, 0 }));
    // Every showing starts, a repeat too, whose text does not change.
    std::vector<int> starts;
    for (const auto& args : started)
        starts.push_back(args.at(1).toInt());
    EXPECT_EQ(starts, (std::vector<int> { 0, 1, 1, 2, 0 }));
    EXPECT_EQ(started.at(2).at(2).toString(), "B");
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 0);
    QStringList texts;
    for (const auto& args : shown)
        texts << args.at(1).toString();
    EXPECT_EQ(texts, (QStringList { "A", "B", "C", "A" }));
    EXPECT_EQ(sign.currentText(0), "A");
}

TEST(Sign, APlaylistThatDoesNotLoopEndsBlankAndTellsIt)
{
    int presents = 0;
    TSign sign(std::make_unique<FakeBoard>(20, 7, &presents));
    sign.setLooping(0, false);
    sign.queue(0, Message("A", K::Print, 0, K::WipeLeft));
    QSignalSpy done(&sign, &TSign::messageDone);
    QSignalSpy ended(&sign, &TSign::playlistEnded);
    QSignalSpy shown(&sign, &TSign::textShown);
    for (int i = 0; i < 60; ++i)
        sign.step();
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(sign.currentText(0), "");
    EXPECT_TRUE(IsBlank(sign.frame(), QRect(0, 0, 20, 7)));
    // Frames that change nothing present nothing.
    EXPECT_EQ(presents, 1 + SignEffects::frames(K::WipeLeft, 20, 7));
    // A message queued later plays.
    sign.queue(0, Message("B"));
    sign.step();
    EXPECT_EQ(sign.currentText(0), "B");
    sign.clear(0);
    sign.step();
    EXPECT_TRUE(IsBlank(sign.frame(), QRect(0, 0, 20, 7)));
    EXPECT_EQ(sign.currentText(0), "");
}

// A zone's picture as the standard font prints `text` at its left.
Picture Printed(const QString& text, const QRect& zone)
{
    TByteMatrix expected(zone.width(), zone.height());
    expected.paste(TDotFont::standard().render(text), 0, 0);
    return PictureOf(expected, '1');
}

// A message replaced while it shows shows its new text at the next frame,
// where its showing has got to, and keeps its place; one inserted or
// removed leaves the message showing and the other zone as they were.
TEST(Sign, ChangesAPlaylistInPlaceWhileItPlays)
{
    const QRect left(0, 0, 20, 7), right(20, 0, 20, 7);
    TSign sign(std::make_unique<FakeBoard>(40, 7));
    ASSERT_TRUE(sign.setZones({ left, right }));
    for (const char* text : { "A", "B", "C" })
        sign.queue(0, Message(text, K::Print, 500, K::Print));
    sign.queue(1, Message("R", K::Print, 1000, K::Print));
    QSignalSpy done(&sign, &TSign::messageDone);
    QSignalSpy shown(&sign, &TSign::textShown);
    for (int i = 0; i < 3; ++i)
        sign.step();
    ASSERT_EQ(sign.currentText(0), "A");

    ASSERT_TRUE(sign.replace(0, 0, Message("X", K::Print, 500, K::Print)));
    sign.step();
    EXPECT_EQ(sign.currentText(0), "X");
    EXPECT_EQ(ZoneOf(sign.frame(), left), Printed("X", left));
    // Put before it and after it: X goes on, now at index 1.
    ASSERT_TRUE(sign.insert(0, 0, Message("P", K::Print, 0, K::Print)));
    ASSERT_TRUE(sign.insert(0, 2, Message("Q", K::Print, 0, K::Print)));
    while (done.isEmpty())
        sign.step();
    EXPECT_EQ(done.at(0).at(0).toInt(), 0);
    EXPECT_EQ(done.at(0).at(1).toInt(), 1);
    sign.step();
    EXPECT_EQ(sign.currentText(0), "Q");
    // The one showing taken out: the next begins at the next frame.
    ASSERT_TRUE(sign.remove(0, 2));
    sign.step();
    EXPECT_EQ(sign.currentText(0), "B");
    EXPECT_EQ(ZoneOf(sign.frame(), left), Printed("B", left));
    // The other zone never started again: R told once, and done once
    // after its own 1000 ms (20 frames of 50 ms, and one frame each way).
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const QList<QVariant>& a) { return a.at(0).toInt() == 1; }), 1);
    while (std::none_of(done.begin(), done.end(), [](const QList<QVariant>& a) { return a.at(0).toInt() == 1; }))
        sign.step();
    EXPECT_EQ(sign.messages(0).size(), 4);
    QStringList texts;
    for (const TSignMessage& m : sign.messages(0))
        texts << m.text();
    EXPECT_EQ(texts, (QStringList { "P", "X", "B", "C" }));

    KeptWarnings warnings;
    EXPECT_FALSE(sign.insert(0, 5, Message("Z")));
    EXPECT_FALSE(sign.remove(0, 4));
    EXPECT_FALSE(sign.replace(1, 1, Message("Z")));
    EXPECT_EQ(KeptWarnings::Lines().size(), 3);
}

// A long text replaced while it runs through goes on from the column it
// reached, in the new text.
TEST(Sign, AReplacedRunningTextGoesOnFromWhereItWas)
{
    const QRect zone(0, 0, 12, 7);
    TSign sign(std::make_unique<FakeBoard>(12, 7));
    sign.queue(0, Message("ABCDEFGHIJ", K::Print, 0, K::Print));
    for (int i = 0; i < 6; ++i)
        sign.step();
    sign.replace(0, 0, Message("KLMNOPQRST", K::Print, 0, K::Print));
    sign.step();
    EXPECT_EQ(sign.currentText(0), "KLMNOPQRST");
    const TByteMatrix text = TDotFont::standard().render("KLMNOPQRST");
    TByteMatrix expected(12, 7);
    expected.paste(text, -6, 0);
    EXPECT_EQ(ZoneOf(sign.frame(), zone), PictureOf(expected, '1'));
}

// The source is read at each showing and each second while the message
// stands; each new text shows and is told once.
TEST(Sign, ReadsItsTextSourceAgainWhileTheMessageStands)
{
    TSign sign(std::make_unique<FakeBoard>(20, 7));
    int reads = 0;
    TSignMessage clock = Message("", K::Print, 3000, K::Print);
    clock.setInterval(100);
    clock.setTextSource([&] { return QString::number(++reads / 2); });
    sign.queue(0, clock);
    QSignalSpy shown(&sign, &TSign::textShown);
    sign.step();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(sign.currentText(0), "0");
    for (int i = 0; i < 30; ++i)
        sign.step();
    EXPECT_EQ(reads, 4);
    QStringList texts;
    for (const auto& args : shown)
        texts << args.at(1).toString();
    EXPECT_EQ(texts, (QStringList { "0", "1", "2" }));
    const TByteMatrix two = TDotFont::standard().render("2");
    TByteMatrix expected(20, 7);
    expected.paste(two, 0, 0);
    EXPECT_EQ(ZoneOf(sign.frame(), QRect(0, 0, 20, 7)), PictureOf(expected, '1'));
}

TEST(Sign, ATextSourceThatThrowsKeepsTheTextAndTheSignRuns)
{
    TSign sign(std::make_unique<FakeBoard>(20, 7));
    TSignMessage m = Message("KEPT", K::Print, 0);
    m.setTextSource([]() -> QString { throw std::runtime_error("no clock"); });
    sign.queue(0, m);
    QSignalSpy errors(&sign, &TSign::errorOccurred);
    sign.step();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "no clock");
    EXPECT_EQ(sign.currentText(0), "KEPT");
}

// With motion reduced the text stands: effects print, and a long text
// shows a zone-width page at a time, each for its pause.
TEST(Sign, ReducedMotionPagesALongText)
{
    TSign sign(std::make_unique<FakeBoard>(12, 7));
    sign.setReduceMotion(true);
    TSignMessage m = Message("PAGE BY PAGE", K::ScrollLeft, 1000, K::Dissolve);
    m.setInterval(100);
    sign.queue(0, m);
    QSignalSpy done(&sign, &TSign::messageDone);
    const TByteMatrix text = TDotFont::standard().render("PAGE BY PAGE");
    std::vector<Picture> pictures;
    int frames = 0;
    while (done.isEmpty() && frames < 500) {
        sign.step();
        ++frames;
        const Picture now = ZoneOf(sign.frame(), QRect(0, 0, 12, 7));
        if (pictures.empty() || pictures.back() != now)
            pictures.push_back(now);
    }
    std::vector<Picture> pages;
    for (int offset = 0; offset < text.width() - 1; offset += 12) {
        TByteMatrix page(12, 7);
        page.paste(text, -offset, 0);
        pages.push_back(PictureOf(page, '1'));
    }
    pages.push_back(PictureOf(TByteMatrix(12, 7), '1'));
    EXPECT_EQ(pictures, pages);
    // Six pages: the first stands ten frames from its entry on, the next
    // four ten each, the last one frame and then its pause; one frame
    // leaves.
    EXPECT_EQ(frames, 1 + 5 * 10 + 10 + 1);
}

TEST(Sign, RunsOnItsTimerAndStopsWhenAFrameFails)
{
    auto board = std::make_unique<FakeBoard>(20, 7);
    FakeBoard* fake = board.get();
    TSign sign(std::move(board));
    TSignMessage m = Message("A", K::Print, 0);
    m.setInterval(5);
    sign.queue(0, m);
    QSignalSpy done(&sign, &TSign::messageDone);
    sign.start();
    EXPECT_TRUE(sign.isRunning());
    EXPECT_TRUE(done.wait(2000));
    fake->ThrowOnPresent = true;
    QSignalSpy errors(&sign, &TSign::errorOccurred);
    EXPECT_TRUE(errors.wait(2000));
    EXPECT_EQ(errors.at(0).at(0).toString(), "the board is gone");
    EXPECT_FALSE(sign.isRunning());
}

// On the widget: the sign binds its board matrix, each frame shows at
// once, and the matrix follows the panel's size.
// A screen reader hears the texts of the board's zones when a message
// comes, never on a frame that only moves it.
TEST(Sign, TellsAssistiveTechnologyTheBoardsText)
{
    QWidget host;
    TPanneau panel(&host);
    panel.SetColCount(40);
    panel.SetRowCount(7);
    TSign sign(&panel);
    sign.setZones({ QRect(0, 0, 20, 7), QRect(20, 0, 20, 7) });
    QSignalSpy changes(&panel, &TPanneau::accessibleTextChanged);
    sign.queue(0, Message("PLATFORM 2", K::ScrollLeft, 1000));
    sign.queue(1, Message("12:05", K::Print, 1000));
    sign.step();
    QAccessibleInterface* const accessible = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "PLATFORM 2  12:05");
    const int told = int(changes.count());
    EXPECT_GE(told, 1);
    for (int i = 0; i < 10; ++i)
        sign.step();
    EXPECT_EQ(changes.count(), told);
}

TEST(Sign, DrivesAPanel)
{
    QWidget host;
    TPanneau panel(&host);
    panel.SetColCount(20);
    panel.SetRowCount(7);
    panel.setValueColor(3, Panneau::ColorToQColor(0x0000FF));
    TSign sign(&panel);
    QSignalSpy errors(&sign, &TSign::errorOccurred);
    EXPECT_EQ(panel.Data(), sign.frame().data());
    TSignMessage m = Message("I", K::Print, 1000);
    m.setValue(3);
    sign.queue(0, m);
    sign.step();
    const QImage image = PanelImage::of(panel);
    ASSERT_EQ(image.size(), QSize(20 * 3 + 1, 7 * 3 + 1));
    // The I's stem: column 2 of the glyph, from row 1 down.
    EXPECT_EQ(image.pixel(2 * 3 + 1, 2 * 3 + 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0 * 3 + 1, 2 * 3 + 1), QColor(panel.backGroundColor()).rgb());
    panel.SetColCount(30);
    // A zone set before the panel's resize event has come fits at the
    // next frame, without a word.
    sign.setZones({ QRect(20, 0, 10, 7) });
    sign.step();
    EXPECT_EQ(sign.frame().width(), 30);
    EXPECT_EQ(panel.Data(), sign.frame().data());
    EXPECT_TRUE(errors.isEmpty());
}

}

// A picture holds the zones under it: they show the picture and wait,
// the zone beside them plays on as if nothing happened, and once the
// picture goes each held zone goes on from the frame it waited at, on the
// frame count and on the clock alike.
TEST(Sign, APictureHoldsItsZonesWhereTheyAre)
{
    const QList<QRect> zones { QRect(0, 0, 12, 7), QRect(13, 0, 12, 7) };
    qint64 clock = 0;
    for (const double speed : { 0.0, 40.0 }) {
        TSign held(std::make_unique<FakeBoard>(26, 7));
        TSign reference(std::make_unique<FakeBoard>(26, 7));
        for (TSign* sign : { &held, &reference }) {
            sign->setClock([&clock] { return clock; });
            sign->setZones(zones);
            TSignMessage running = Message("A TEXT THAT RUNS THROUGH", K::ScrollLeft, 400, K::ScrollUp);
            running.setSpeed(speed);
            sign->queue(0, running);
            sign->queue(1, Message("ZONE 1 RUNS LONG", K::ScrollLeft, 100, K::Dissolve));
        }
        const auto stepBoth = [&] {
            clock += 25;
            held.step();
            reference.step();
        };
        std::vector<Picture> shown;
        for (int frame = 0; frame < 20; ++frame) {
            stepBoth();
            shown.push_back(ZoneOf(reference.frame(), zones[0]));
        }
        TByteMatrix picture(12, 7);
        for (int c = 0; c < 12; ++c)
            picture.set(c, c % 7, std::uint8_t(c + 1));
        ASSERT_TRUE(held.showPicture(zones[0], picture));
        EXPECT_TRUE(held.isHeld(0));
        EXPECT_FALSE(held.isHeld(1));
        for (int frame = 0; frame < 40; ++frame) {
            stepBoth();
            shown.push_back(ZoneOf(reference.frame(), zones[0]));
            ASSERT_EQ(ZoneOf(held.frame(), zones[0]), ZoneOf(picture, QRect(0, 0, 12, 7))) << "frame " << frame;
            ASSERT_EQ(ZoneOf(held.frame(), zones[1]), ZoneOf(reference.frame(), zones[1])) << "frame " << frame;
        }
        ASSERT_TRUE(held.releasePicture(zones[0]));
        EXPECT_FALSE(held.releasePicture(zones[0]));
        EXPECT_FALSE(held.isHeld(0));
        for (int frame = 0; frame < 40; ++frame) {
            stepBoth();
            shown.push_back(ZoneOf(reference.frame(), zones[0]));
            ASSERT_EQ(ZoneOf(held.frame(), zones[0]), shown[std::size_t(20 + frame)]) << "speed " << speed << ", frame " << frame;
        }
    }
}
