// What a message shows besides plain text: spans of their own values,
// blinking, motion at a speed in spots per second, an icon and an
// animation, each read off the board the sign composes.
#include <panneau/dotanimation.h>
#include <panneau/gifwriter.h>
#include <panneau/sign.h>
#include "matrix_picture.h"

#include <QFont>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Panneau;

namespace {

using K = TSignEffect;

// A board that keeps what it is given, in black and red.
class FakeBoard : public TMatrixBoard
{
public:
    FakeBoard(int cols, int rows) : FCols(cols), FRows(rows) {}
    void bindMatrix(std::uint8_t*, std::int32_t, std::int32_t) noexcept override {}
    void step(Panneau::ScrollDirection) override {}
    int visibleCols() const override { return FCols; }
    int visibleRows() const override { return FRows; }
    QList<QColor> palette() const override { return { Qt::black, Qt::red }; }

private:
    int FCols;
    int FRows;
};

// A sign on a board of its own whose clock the test sets.
struct ClockedSign
{
    ClockedSign(int cols, int rows) : Sign(std::make_unique<FakeBoard>(cols, rows))
    {
        Sign.setClock([this] { return Now; });
        Sign.setLooping(0, false);
    }
    void StepAt(qint64 ms)
    {
        Now = ms;
        Sign.step();
    }
    Picture Shown() const { return PictureOf(Sign.frame(), '1'); }

    qint64 Now { 0 };
    TSign Sign;
};

TSignMessage Standing(const QString& text = QString())
{
    TSignMessage m;
    m.setText(text);
    m.setEntry(K::Print);
    m.setExit(K::Print);
    m.setPause(100000);
    return m;
}

// The text drawn as one line in value 1, placed at `col` of a board.
Picture TextAt(const QString& text, int col, int cols, int rows, const TDotFont& font = TDotFont::standard())
{
    TByteMatrix board(cols, rows);
    const TByteMatrix line = font.render(text);
    board.paste(line, col, (rows - line.height()) / 2);
    return PictureOf(board, '1');
}

struct SpanCase
{
    const char* Name;
    QString First, Second;
    bool RightToLeft;
};

void PrintTo(const SpanCase& c, std::ostream* os)
{
    *os << c.Name;
}

class Spans : public ::testing::TestWithParam<SpanCase>
{
};

// Each span lights its own value, the line laid out as one text: its lit
// dots are those of the whole line, and the second span stands after the
// first in reading order (to its left in a right-to-left line).
TEST_P(Spans, LightTheirValuesInOneLine)
{
    const SpanCase& c = GetParam();
    const TDotFont font = c.RightToLeft ? TDotFont::fromFont(QFont("DejaVu Sans", 7)) : TDotFont::standard();
    const TByteMatrix whole = font.render(c.First + c.Second);
    const int cols = whole.width() + 2;
    ClockedSign s(cols, whole.height());
    TSignMessage m = Standing();
    m.setFont(font);
    m.setSpans({ { c.First, 3, false }, { c.Second, 5, false } });
    EXPECT_EQ(m.text(), c.First + c.Second);
    s.Sign.queue(0, m);
    s.StepAt(0);

    int firstLeft = cols, firstRight = -1, secondLeft = cols, secondRight = -1;
    for (int r = 0; r < whole.height(); ++r) {
        for (int col = 0; col < cols; ++col) {
            const int value = s.Sign.frame().at(col, r);
            const int drawn = col < whole.width() ? whole.at(col, r) : 0;
            ASSERT_EQ(value != 0, drawn != 0) << "spot " << col << "," << r;
            if (value == 3) {
                firstLeft = std::min(firstLeft, col);
                firstRight = std::max(firstRight, col);
            } else if (value == 5) {
                secondLeft = std::min(secondLeft, col);
                secondRight = std::max(secondRight, col);
            } else {
                ASSERT_EQ(value, 0);
            }
        }
    }
    ASSERT_GE(firstRight, 0);
    ASSERT_GE(secondRight, 0);
    if (c.RightToLeft)
        EXPECT_LT(secondRight, firstLeft);
    else
        EXPECT_LT(firstRight, secondLeft);
}

INSTANTIATE_TEST_SUITE_P(Lines, Spans,
                         ::testing::Values(SpanCase { "LeftToRight", "PLATFORM ", "2", false },
                                           SpanCase { "RightToLeft", QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd "),
                                                      QString::fromUtf8("\u05e2\u05d5\u05dc\u05dd"), true }),
                         [](const auto& info) { return std::string(info.param.Name); });

int CountOf(const TByteMatrix& board, int value)
{
    int count = 0;
    for (int r = 0; r < board.height(); ++r)
        for (int c = 0; c < board.width(); ++c)
            count += board.at(c, r) == value;
    return count;
}

// A span that blinks is off for the second half of each period while the
// rest stands; the whole message blinks when no span does; reduced motion
// keeps both steady.
TEST(Blink, ASpanBlinksAloneAtItsPeriodAndTheWholeMessageWithout)
{
    ClockedSign s(30, 7);
    TSignMessage m = Standing();
    m.setSpans({ { "AB", 1, false }, { "C", 2, true } });
    m.setBlink(400);
    s.Sign.queue(0, m);
    s.StepAt(0);
    const int steady = CountOf(s.Sign.frame(), 1);
    const int blinking = CountOf(s.Sign.frame(), 2);
    ASSERT_GT(steady, 0);
    ASSERT_GT(blinking, 0);
    struct Moment
    {
        qint64 Ms;
        bool On;
    };
    for (const Moment& at : { Moment { 150, true }, Moment { 250, false }, Moment { 399, false }, Moment { 400, true },
                              Moment { 650, false }, Moment { 1210, true } }) {
        s.StepAt(at.Ms);
        EXPECT_EQ(CountOf(s.Sign.frame(), 1), steady) << at.Ms << " ms";
        EXPECT_EQ(CountOf(s.Sign.frame(), 2), at.On ? blinking : 0) << at.Ms << " ms";
    }

    ClockedSign whole(30, 7);
    TSignMessage plain = Standing("AB");
    plain.setBlink(400);
    whole.Sign.queue(0, plain);
    whole.StepAt(0);
    const Picture lit = whole.Shown();
    whole.StepAt(250);
    EXPECT_EQ(whole.Shown(), PictureOf(TByteMatrix(30, 7), '1'));
    whole.StepAt(410);
    EXPECT_EQ(whole.Shown(), lit);

    ClockedSign still(30, 7);
    still.Sign.setReduceMotion(true);
    still.Sign.queue(0, m);
    still.StepAt(0);
    still.StepAt(250);
    EXPECT_EQ(CountOf(still.Sign.frame(), 2), blinking);
}

// A message that leaves while its text is off leaves whole.
TEST(Blink, AMessageLeavesWhole)
{
    ClockedSign s(20, 7);
    TSignMessage m = Standing("AB");
    m.setBlink(400);
    m.setExit(K::ScrollLeft);
    m.setPause(250);
    m.setInterval(250);
    s.Sign.queue(0, m);
    s.StepAt(0);
    s.StepAt(250);  // the pause ends off
    ASSERT_EQ(s.Shown(), PictureOf(TByteMatrix(20, 7), '1'));
    s.StepAt(260);  // the exit's first frame: the whole text one spot on
    EXPECT_EQ(s.Shown(), TextAt("AB", -1, 20, 7));
}

struct SpeedCase
{
    const char* Name;
    K::Effect Entry;
    int Frames;
    // Where the text's first column stands after 500 ms at 100 spots/s.
    int Column;
};

void PrintTo(const SpeedCase& c, std::ostream* os)
{
    *os << c.Name;
}

class Speed : public ::testing::TestWithParam<SpeedCase>
{
};

// 100 spots a second have moved the text 50 spots after 500 ms, however
// many frames were made in between: a scroll entry takes its zone's width
// of them, the run through the rest.
TEST_P(Speed, MovesWithTheClockNotTheFrames)
{
    const SpeedCase& c = GetParam();
    const QString text = "A TEXT FAR WIDER THAN ITS ZONE";
    ClockedSign s(20, 7);
    TSignMessage m = Standing(text);
    m.setEntry(c.Entry);
    m.setSpeed(100);
    s.Sign.queue(0, m);
    for (int frame = 0; frame <= c.Frames; ++frame)
        s.StepAt(500LL * frame / c.Frames);
    EXPECT_EQ(s.Shown(), TextAt(text, c.Column, 20, 7));
}

INSTANTIATE_TEST_SUITE_P(Frames, Speed,
                         ::testing::Values(SpeedCase { "PrintThenRunInTwoFrames", K::Print, 2, -50 },
                                           SpeedCase { "PrintThenRunInFiftyFrames", K::Print, 50, -50 },
                                           SpeedCase { "ScrollInThenRunInOneLateFrame", K::ScrollLeft, 1, -30 },
                                           SpeedCase { "ScrollInThenRunInFiftyFrames", K::ScrollLeft, 50, -30 }),
                         [](const auto& info) { return std::string(info.param.Name); });

// Without a speed, a text moves a spot a frame whatever the clock says.
TEST(Speed, NoneMovesASpotAFrame)
{
    const QString text = "A TEXT FAR WIDER THAN ITS ZONE";
    ClockedSign s(20, 7);
    s.Sign.queue(0, Standing(text));
    s.StepAt(0);
    for (int frame = 1; frame <= 3; ++frame)
        s.StepAt(10000 * frame);
    EXPECT_EQ(s.Shown(), TextAt(text, -3, 20, 7));
}

QImage Square(int side)
{
    QImage icon(side, side, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    return icon;
}

// The icon stands at the start of the zone, a blank column from the text,
// while the text beside it runs; in a right-to-left line at its right end.
TEST(Icon, StandsWhileItsTextRuns)
{
    const QString text = "A TEXT WIDER THAN ITS ZONE";
    ClockedSign s(20, 7);
    TSignMessage m = Standing(text);
    m.setIcon(Square(3));
    s.Sign.queue(0, m);
    for (int frame = 0; frame < 6; ++frame) {
        s.StepAt(frame);
        Picture expected = TextAt(text, 4 - frame, 20, 7);
        for (int r = 0; r < 7; ++r)
            expected[std::size_t(r)].replace(0, 4, r >= 2 && r < 5 ? "111." : "....");
        ASSERT_EQ(s.Shown(), expected) << "frame " << frame;
    }

    const TDotFont font = TDotFont::fromFont(QFont("DejaVu Sans", 7));
    const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd");
    const TByteMatrix line = font.render(hebrew);
    ClockedSign rtl(line.width() + 10, line.height());
    TSignMessage r = Standing(hebrew);
    r.setFont(font);
    r.setIcon(Square(3));
    rtl.Sign.queue(0, r);
    rtl.StepAt(0);
    const TByteMatrix& board = rtl.Sign.frame();
    const int right = board.width() - 1;
    EXPECT_EQ(board.at(right, line.height() / 2), 1);
    EXPECT_EQ(board.at(right - 2, line.height() / 2), 1);
    for (int row = 0; row < board.height(); ++row)
        EXPECT_EQ(board.at(right - 3, row), 0) << "the gap, row " << row;
}

// A two-frame GIF shows each frame for its own delay, between its entry
// and its exit, and then the message is done.
TEST(Animation, ShowsEachFrameForItsDelay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("two.gif");
    QImage left(4, 2, QImage::Format_RGB32), right(4, 2, QImage::Format_RGB32);
    left.fill(Qt::black);
    right.fill(Qt::black);
    left.setPixel(0, 0, qRgb(255, 0, 0));
    right.setPixel(3, 1, qRgb(255, 0, 0));
    {
        TGifWriter gif(path);
        gif.addFrame(left, 100);
        gif.addFrame(right, 200);
        gif.close();
    }
    const TDotAnimation animation = TDotAnimation::load(path, { Qt::black, Qt::red });
    ASSERT_EQ(animation.frames().size(), 2u);

    ClockedSign s(4, 2);
    TSignMessage m = Standing();
    m.setAnimation(animation);
    m.setPause(0);
    s.Sign.queue(0, m);
    QSignalSpy done(&s.Sign, &TSign::messageDone);
    const Picture first { "1...", "...." };
    const Picture second { "....", "...1" };
    s.StepAt(0);
    EXPECT_EQ(s.Shown(), first);
    s.StepAt(99);
    EXPECT_EQ(s.Shown(), first);
    s.StepAt(100);
    EXPECT_EQ(s.Shown(), second);
    s.StepAt(299);
    EXPECT_EQ(s.Shown(), second);
    EXPECT_TRUE(done.isEmpty());
    // The stand is over: Print's exit leaves the zone blank.
    s.StepAt(300);
    s.StepAt(301);
    EXPECT_EQ(s.Shown(), (Picture { "....", "...." }));
    EXPECT_EQ(done.size(), 1);

    // A pause longer than the animation: it loops for the pause.
    ClockedSign looped(4, 2);
    m.setPause(700);
    looped.Sign.queue(0, m);
    QSignalSpy loopedDone(&looped.Sign, &TSign::messageDone);
    const struct
    {
        qint64 At;
        Picture Shows;
    } moments[] = { { 0, first }, { 100, second }, { 300, first }, { 450, second }, { 600, first }, { 699, first } };
    for (const auto& moment : moments) {
        looped.StepAt(moment.At);
        EXPECT_EQ(looped.Shown(), moment.Shows) << "at " << moment.At << " ms";
    }
    EXPECT_TRUE(loopedDone.isEmpty());
    looped.StepAt(700);
    looped.StepAt(701);
    EXPECT_EQ(loopedDone.size(), 1);
}

}
