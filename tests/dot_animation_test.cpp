// Animated GIFs read into frames of spots: the pictures and delays that
// were written, the frames composed as viewers compose them, and broken or
// hostile files refused with their names.

#include "kept_warnings.h"

#include <panneau/dotanimation.h>
#include <panneau/gifwriter.h>

#include <gif_lib.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A colour's place in this list is the value of its spot: 0 unlit, 1 red, 2 green. Picture,
// Letters and the raw frames rely on that order.
const QList<QColor> Palette = { Qt::black, Qt::red, Qt::green };

// A picture as rows of '.' (black), 'R' and 'G'.
QImage Picture(const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and the others must not be
    // shorter.
    QImage image(int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const char c = rows[std::size_t(y)][std::size_t(x)];
            image.setPixel(x, y, c == 'R' ? qRgb(255, 0, 0) : c == 'G' ? qRgb(0, 255, 0) : qRgb(0, 0, 0));
        }
    }
    return image;
}

// The spots as the same letters, for messages that show the picture.
std::vector<std::string> Letters(const TByteMatrix& spots)
{
    std::vector<std::string> rows;
    for (int y = 0; y < spots.height(); ++y) {
        std::string row;
        // Values above 2, which this palette cannot give, show as a question mark instead of
        // reading past the letters.
        for (int x = 0; x < spots.width(); ++x)
            row += ".RG?"[std::min<int>(spots.at(x, y), 3)];
        rows.push_back(row);
    }
    return rows;
}

// A frame written straight through giflib, for what TGifWriter never
// writes: disposals, transparency, interlacing. Pixels index the colours
// black, red, green, blue.
struct RawFrame
{
    int Left;
    int Top;
    int Width;
    int Height;
    // Colour indexes row by row from the top, Width x Height of them, also for an interlaced
    // frame.
    std::vector<GifPixelType> Pixels;
    int Disposal { DISPOSE_DO_NOT };
    // In hundredths of a second, the unit of the GIF format, so 10 is 100 ms.
    int DelayCs { 10 };
    int Transparent { NO_TRANSPARENT_COLOR };
    bool Interlace { false };
};

// giflib's write callback: UserData is the byte array handed to EGifOpen, and any result other
// than the size asked for would count as a failed write.
int Append(GifFileType* gif, const GifByteType* data, int size)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size);
    return size;
}

// Writes a GIF into memory in the order the format needs: screen, then for each frame its control
// block, description and rows. Closing the file adds the trailer, so the bytes are complete only
// after that.
QByteArray RawGif(int width, int height, const std::vector<RawFrame>& frames)
{
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, Append, &error);
    EXPECT_NE(gif, nullptr);
    GifColorType colours[4] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } };
    // giflib makes colour maps only for sizes that are powers of two.
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Graphics control blocks belong to GIF89a. The version goes out with the screen description,
    // so it has to be set before that call.
    EGifSetGifVersion(gif, true);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    for (const RawFrame& frame : frames) {
        GraphicsControlBlock control {};
        control.DisposalMode = frame.Disposal;
        control.DelayTime = frame.DelayCs;
        control.TransparentColor = frame.Transparent;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        // The block applies to the image that follows it, so it must be written before the image's
        // description.
        EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
        EXPECT_EQ(EGifPutImageDesc(gif, frame.Left, frame.Top, frame.Width, frame.Height, frame.Interlace, nullptr), GIF_OK);
        // giflib writes rows in the order given; an interlaced frame's
        // rows go in its passes' order.
        std::vector<int> order;
        if (frame.Interlace) {
            // Each pair is a pass's first row and step. Ten rows go out as 0, 8, 4, 2, 6, 1, 3, 5,
            // 7, 9.
            for (const auto& [first, step] : { std::pair { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } })
                for (int y = first; y < frame.Height; y += step)
                    order.push_back(y);
        } else {
            for (int y = 0; y < frame.Height; ++y)
                order.push_back(y);
        }
        for (int y : order) {
            // EGifPutLine takes a pointer to pixels it may change, so it gets a copy of the row
            // and the const frame stays as it is.
            std::vector<GifPixelType> row(frame.Pixels.begin() + y * frame.Width, frame.Pixels.begin() + (y + 1) * frame.Width);
            EXPECT_EQ(EGifPutLine(gif, row.data(), frame.Width), GIF_OK);
        }
    }
    // giflib keeps its own copy of the map, so this one has to be freed here.
    GifFreeMapObject(map);
    EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    return bytes;
}

// The logical screen's size, as the header's bytes 6 to 9 hold it.
QByteArray WithScreen(QByteArray gif, int width, int height)
{
    // Low byte first: 2000 is 0x07D0 and goes in as D0 07. Only the header changes, so a tiny
    // frame can claim a huge screen; the array is passed by value and the caller's bytes stay as
    // they were.
    gif[6] = char(width & 0xFF);
    gif[7] = char(width >> 8);
    gif[8] = char(height & 0xFF);
    gif[9] = char(height >> 8);
    return gif;
}

}

TEST(DotAnimation, TwoFramesWrittenAsAGifComeBackAsTheirSpotsAndDelays)
{
    const std::vector<std::string> first = { "R..R....", ".RR.....", "........" };
    const std::vector<std::string> second = { "R..R....", ".RR..GG.", "..G....." };
    QTemporaryDir dir;
    const QString path = dir.filePath("two.gif");
    {
        // The writer is closed and gone at the end of this block, so the file is whole before it
        // is read.
        TGifWriter gif(path);
        // GIF delays are hundredths of a second, so only multiples of 10 ms, such as 120 and 300,
        // come back exactly.
        gif.addFrame(Picture(first), 120);
        gif.addFrame(Picture(second), 300);
        gif.close();
    }
    const TDotAnimation animation = TDotAnimation::load(path, Palette);
    EXPECT_EQ(animation.width(), 8);
    EXPECT_EQ(animation.height(), 3);
    ASSERT_EQ(animation.frames().size(), 2u);
    EXPECT_EQ(Letters(animation.frames()[0].spots), first);
    EXPECT_EQ(Letters(animation.frames()[1].spots), second);
    EXPECT_EQ(animation.frames()[0].delayMs, 120);
    EXPECT_EQ(animation.frames()[1].delayMs, 300);
    EXPECT_EQ(animation.durationMs(), 420);

    // The same from the bytes, and read by brightness.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const TDotAnimation fromBytes = TDotAnimation::fromData(bytes, "two", Palette);
    ASSERT_EQ(fromBytes.frames().size(), 2u);
    EXPECT_EQ(fromBytes.frames()[1].spots, animation.frames()[1].spots);
    // Filled beforehand to check that a successful load clears the old message.
    QString error = QStringLiteral("left from before");
    // Without a palette the spots are only unlit or lit, so the values checked below are at most
    // 1.
    const TDotAnimation byBrightness = TDotAnimation::load(path, &error);
    EXPECT_TRUE(byBrightness.isValid());
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    ASSERT_EQ(byBrightness.frames().size(), 2u);
    for (const TDotAnimation::TFrame& frame : byBrightness.frames()) {
        const TByteMatrix& spots = frame.spots;
        ASSERT_EQ(spots.width(), animation.width());
        for (std::int32_t k = 0; k < spots.width() * spots.height(); ++k)
            EXPECT_LE(spots.data()[k], 1) << k;
    }
}

// Describes the second of three one-row frames; the first lights all four spots red, and the third
// puts green on the last.
struct ComposeCase
{
    const char* Name;
    // The second frame covers spots 1 and 2 of four; the third lights spot 3.
    int SecondDisposal;
    std::vector<GifPixelType> SecondPixels;
    int SecondTransparent;
    std::string SecondShows;
    std::string ThirdShows;
};

// What each frame shows once the frames before it are disposed of.
TEST(DotAnimation, FramesAreComposedAsTheirDisposalsAndTransparencyAsk)
{
    // After RGGR, clearing spots 1 and 2 leaves R..R, and the third frame makes it R..G; bringing
    // back the picture before gives RRRR and then RRRG. Index 3 is blue, which the palette lacks:
    // unless it is marked transparent, it becomes black, the nearest of the three.
    const ComposeCase cases[] = {
        { "left in place", DISPOSE_DO_NOT, { 2, 2 }, NO_TRANSPARENT_COLOR, "RGGR", "RGGG" },
        { "unspecified, left in place", DISPOSAL_UNSPECIFIED, { 2, 2 }, NO_TRANSPARENT_COLOR, "RGGR", "RGGG" },
        { "cleared to unlit", DISPOSE_BACKGROUND, { 2, 2 }, NO_TRANSPARENT_COLOR, "RGGR", "R..G" },
        { "the picture before brought back", DISPOSE_PREVIOUS, { 2, 2 }, NO_TRANSPARENT_COLOR, "RGGR", "RRRG" },
        { "a transparent pixel shows what lies beneath", DISPOSE_DO_NOT, { 3, 2 }, 3, "RRGR", "RRGG" },
        { "a colour the palette lacks picks the nearest", DISPOSE_DO_NOT, { 3, 0 }, NO_TRANSPARENT_COLOR, "R..R", "R..G" },
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The frames have delays of 0, 5 and 1 hundredths, so the same file also covers the delay
        // rule checked below.
        const QByteArray gif = RawGif(4, 1,
            { { 0, 0, 4, 1, { 1, 1, 1, 1 }, DISPOSE_DO_NOT, 0 },
              { 1, 0, 2, 1, c.SecondPixels, c.SecondDisposal, 5, c.SecondTransparent },
              { 3, 0, 1, 1, { 2 }, DISPOSE_DO_NOT, 1 } });
        const TDotAnimation animation = TDotAnimation::fromData(gif, "composed", Palette);
        ASSERT_EQ(animation.frames().size(), 3u);
        EXPECT_EQ(Letters(animation.frames()[0].spots), std::vector<std::string> { "RRRR" });
        EXPECT_EQ(Letters(animation.frames()[1].spots), std::vector<std::string> { c.SecondShows });
        EXPECT_EQ(Letters(animation.frames()[2].spots), std::vector<std::string> { c.ThirdShows });
        // Delays of 0 and 1 hundredth stand for the short delay.
        EXPECT_EQ(animation.frames()[0].delayMs, TDotAnimation::ShortDelayMs);
        EXPECT_EQ(animation.frames()[1].delayMs, 50);
        EXPECT_EQ(animation.frames()[2].delayMs, TDotAnimation::ShortDelayMs);
    }
}

TEST(DotAnimation, InterlacedRowsComeBackInTheirPlaces)
{
    // Indexes 0 to 2 mean the same colours in RawGif's map and in Palette, so pixels compare
    // directly with spots. Ten rows reach all four passes; read in file order, row 2 would hold
    // row 4's 0 instead of its own 2.
    const std::vector<GifPixelType> pixels = { 1, 0, 2, 2, 0, 1, 1, 2, 0, 2 };
    const QByteArray gif = RawGif(1, 10, { { 0, 0, 1, 10, pixels, DISPOSE_DO_NOT, 10, NO_TRANSPARENT_COLOR, true } });
    const TDotAnimation animation = TDotAnimation::fromData(gif, "interlaced", Palette);
    ASSERT_EQ(animation.frames().size(), 1u);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(animation.frames()[0].spots.at(0, y), pixels[std::size_t(y)]) << "row " << y;
}

struct RefusedCase
{
    const char* Name;
    QByteArray Bytes;
    // A part of the expected message, without the file's name, which is checked separately.
    const char* Cause;
};

// Each refusal names the file and says why, keeps nothing, and reaches Qt
// code as an error string rather than an exception.
TEST(DotAnimation, BrokenAndHostileFilesAreRefusedWithTheirNames)
{
    QTemporaryDir dir;
    const QString written = dir.filePath("whole.gif");
    {
        // Two frames, so that a cut near the end falls in the second while the first can still be
        // read.
        TGifWriter gif(written);
        gif.addFrame(Picture({ "R.R.", ".G.G" }), 100);
        gif.addFrame(Picture({ ".R.R", "G.G." }), 100);
        gif.close();
    }
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const QByteArray dot = RawGif(1, 1, { { 0, 0, 1, 1, { 1 } } });
    // The signature and the screen description take 13 bytes, so 12 end inside the header. The
    // frame at 3, 0 is 2 wide and reaches column 5 of 4. Seventeen one-spot frames on a 1024 x
    // 1024 screen make 17,825,792 spots from a small file, because every frame is counted at the
    // size of the whole picture.
    const RefusedCase cases[] = {
        { "cut short in a frame", whole.left(whole.size() - 8), "broken or cut short after frame 1" },
        { "cut short in the header", whole.left(12), "broken or cut short before its first frame" },
        { "not a GIF", QByteArray("PNG and not GIF"), "not a GIF picture" },
        { "no frame", RawGif(4, 4, {}), "holds no frame" },
        { "no spots", WithScreen(dot, 0, 0), "the picture has no spots" },
        { "too wide", WithScreen(dot, 2000, 1), "the picture is 2000 x 1 spots; at most 1024 x 1024 are read" },
        { "too high", WithScreen(dot, 1, 65535), "the picture is 1 x 65535 spots" },
        { "a frame outside the picture", RawGif(4, 1, { { 3, 0, 2, 1, { 1, 1 } } }), "frame 1 (2 x 1 at 3, 0) does not lie inside the 4 x 1 picture" },
        { "too many frames", RawGif(1, 1, std::vector<RawFrame>(TDotAnimation::MaxFrames + 1, { 0, 0, 1, 1, { 1 } })), "more than 1000 frames" },
        { "too many spots", WithScreen(RawGif(1, 1, std::vector<RawFrame>(17, { 0, 0, 1, 1, { 1 } })), 1024, 1024), "spots in all" },
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a file named after itself, such as too-wide.gif, in the temporary
        // directory that is removed with dir.
        const QString path = dir.filePath(QString(c.Name).replace(' ', '-') + ".gif");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.Bytes);
        // Closing writes out what is still buffered, so the load sees all the bytes.
        out.close();
        QString error;
        QStringList warned;
        {
            // The block limits the keeping of warnings to this one load, so the single line
            // counted below belongs to it.
            KeptWarnings warnings;
            EXPECT_FALSE(TDotAnimation::load(path, Palette, &error).isValid());
            warned = KeptWarnings::Lines();
        }
        EXPECT_TRUE(error.startsWith(path + ": ")) << qPrintable(error);
        EXPECT_TRUE(error.contains(c.Cause)) << qPrintable(error);
        // A refusal warns exactly once, with the same text that the caller gets in error.
        ASSERT_EQ(warned.size(), 1);
        EXPECT_TRUE(warned[0].contains(error)) << qPrintable(warned[0]);
        // No error string is passed here, so the message is read from the returned animation. The
        // name given with the bytes stands where the path would.
        const TDotAnimation viaQt = TDotAnimation::fromData(c.Bytes, "board.gif", Palette);
        EXPECT_FALSE(viaQt.isValid());
        EXPECT_TRUE(viaQt.frames().empty());
        EXPECT_TRUE(viaQt.errorString().startsWith("board.gif: ")) << viaQt.errorString().toStdString();
    }

    // A file that does not exist is refused in the same way, with an invalid animation and its
    // path in the message, not with an exception.
    const TDotAnimation missing = TDotAnimation::load(dir.filePath("missing.gif"), Palette);
    EXPECT_FALSE(missing.isValid());
    EXPECT_TRUE(missing.errorString().startsWith(dir.filePath("missing.gif") + ": cannot be read")) << missing.errorString().toStdString();
}
