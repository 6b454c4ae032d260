/*
 * Writes GIF files with TGifWriter into a temporary folder and reads them back with giflib, so
 * that the checks rest on the file itself and not only on what the writer reports. Read() decodes
 * a file into a ReadBack, which the tests compare with the frames they handed in. A writer has to
 * be closed before its file is read. The tests cover merged frames and their delays, refused
 * frames, and images with more colours than a palette holds.
 */
#include "kept_warnings.h"

#include <panneau/gifwriter.h>
#include <panneau/panelimage.h>
#include <panneau/panneau.h>

#include <gif_lib.h>

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Panneau;

namespace {

struct ReadBack
{
    int Frames { 0 };
    std::vector<int> Delays;
    QImage First;
};

// An unreadable file is recorded as a test failure and comes back with zero frames, so the
// caller's own comparisons still run. DGifSlurp decodes the whole file at once, which is why every
// frame can then be reached by index.
ReadBack Read(const QString& path)
{
    ReadBack out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return out;
    }
    out.Frames = gif->ImageCount;
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control;
        DGifSavedExtensionToGCB(gif, i, &control);
        out.Delays.push_back(control.DelayTime);
    }
    const SavedImage& first = gif->SavedImages[0];
    // A frame's own colour map takes precedence over the file's global one, which serves only
    // frames without their own.
    const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
    out.First = QImage(first.ImageDesc.Width, first.ImageDesc.Height, QImage::Format_RGB32);
    for (int y = 0; y < first.ImageDesc.Height; ++y) {
        for (int x = 0; x < first.ImageDesc.Width; ++x) {
            // The raster holds one palette index per pixel, row by row without padding: in a frame
            // 6 wide, pixel (2, 1) is at 1 * 6 + 2 = 8.
            const GifColorType c = map->Colors[first.RasterBits[y * first.ImageDesc.Width + x]];
            out.First.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
        }
    }
    DGifCloseFile(gif, &error);
    return out;
}

// A panel's frames, taken without a window, written and read back: the
// frames that differ, their delays in hundredths (never under 2, an equal
// frame's time added to the one before), and the first frame's pixels.
TEST(GifWriter, RecordsAPanelsFrames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("board.gif");
    QWidget host;
    TPanneau panel(&host);
    panel.SetColCount(6);
    panel.SetRowCount(3);
    // Three rows of six: value 1 is at column 0 of row 0, value 2 at column 2 of row 1. The second
    // value gets a colour of its own below, so the frame holds two lit colours.
    std::vector<std::uint8_t> dots { 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    panel.setValueColor(2, Panneau::ColorToQColor(0x00FFFF));
    panel.SetData(dots.data(), 6, 3);
    const QImage first = PanelImage::of(panel);
    {
        TGifWriter gif(path);
        gif.addFrame(first, 5);
        panel.ScrollData(TPanneau::ScrollLeft);
        gif.addFrame(PanelImage::of(panel), 120);
        // Nothing scrolled since the last frame, so this one is equal to it and only lengthens its
        // delay.
        gif.addFrame(PanelImage::of(panel), 300);
        panel.ScrollData(TPanneau::ScrollDown);
        gif.addFrame(PanelImage::of(panel), 1000);
        EXPECT_EQ(gif.frameCount(), 3);
        gif.close();
    }
    const ReadBack back = Read(path);
    EXPECT_EQ(back.Frames, 3);
    // addFrame takes milliseconds: 5 is raised to the minimum of 2 hundredths, 120 + 300 = 420
    // gives 42, and 1000 gives 100.
    EXPECT_EQ(back.Delays, (std::vector<int> { 2, 42, 100 }));
    EXPECT_EQ(back.First, first);
}

// A refusal is false, a warning and errorString(), never a throw.
TEST(GifWriter, RefusesWhatItCannotWrite)
{
    QTemporaryDir dir;
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    QImage other(5, 4, QImage::Format_RGB32);
    other.fill(Qt::blue);
    KeptWarnings warnings;

    TGifWriter missing(dir.filePath("missing/folder/x.gif"));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_TRUE(missing.errorString().contains("cannot write")) << qPrintable(missing.errorString());
    EXPECT_FALSE(missing.addFrame(small, 100));
    EXPECT_FALSE(missing.close());

    TGifWriter gif(dir.filePath("x.gif"));
    EXPECT_TRUE(gif.isOpen());
    // The first accepted frame fixes the size at 4 x 4, which makes the 5 x 4 one below a
    // mismatch.
    EXPECT_TRUE(gif.addFrame(small, 100));
    const struct
    {
        const char* Name;
        QImage Frame;
        const char* Says;
    } refused[] = {
        { "another size", other, "another size" },
        { "empty", QImage(), "an empty frame" },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        // Drops the warnings of the unopened writer and of the case before, so that the count of
        // one below belongs to this refusal alone.
        KeptWarnings::Lines().clear();
        EXPECT_FALSE(gif.addFrame(c.Frame, 100));
        EXPECT_TRUE(gif.errorString().contains(c.Says)) << qPrintable(gif.errorString());
        ASSERT_EQ(KeptWarnings::Lines().size(), 1);
        EXPECT_TRUE(KeptWarnings::Lines()[0].startsWith("TGifWriter::addFrame: ")) << qPrintable(KeptWarnings::Lines()[0]);
    }
    EXPECT_TRUE(gif.close());
    EXPECT_FALSE(gif.isOpen());
    EXPECT_FALSE(gif.addFrame(small, 100));
    EXPECT_TRUE(gif.errorString().contains("closed")) << qPrintable(gif.errorString());
    // Neither the two refused frames nor the one added after close() left anything in the file.
    EXPECT_EQ(Read(dir.filePath("x.gif")).Frames, 1);
}

// More colours than a frame's palette holds are reduced, not refused.
TEST(GifWriter, ReducesAFrameOfManyColours)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("many.gif");
    QImage image(32, 32, QImage::Format_RGB32);
    // Red and green each take 32 values, 0 to 248, which makes 32 * 32 = 1024 different colours
    // against the 256 a GIF palette can hold.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgb(x * 8, y * 8, 128));
    TGifWriter gif(path);
    gif.addFrame(image, 40);
    gif.close();
    const ReadBack back = Read(path);
    EXPECT_EQ(back.Frames, 1);
    EXPECT_EQ(back.First.size(), QSize(32, 32));
}

}
