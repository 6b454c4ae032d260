#pragma once

#include <panneau/exceptions.h>

#include <QImage>
#include <QString>

struct GifFileType;

// A GIF file that cannot be written, or a frame it cannot take.
class EGifError : public Panneau::Exception
{
public:
    using Panneau::Exception::Exception;
};

// Writes an animated GIF that loops for ever, frame by frame, through
// giflib:
//   TGifWriter gif(path);
//   gif.addFrame(image, delayMs);
//   gif.close();
// Each frame's delay is kept in hundredths of a second and never under 2
// (browsers show shorter delays as 10). A frame equal to the one before
// lengthens that one instead of adding another, and a frame is stored as
// the rectangle where it differs from the one before, so that a board
// whose picture changes little makes a small file. Every frame must have
// the size of the first. Frames of up to 256 colours (every board) keep
// their colours exactly; others are reduced to 256.
class TGifWriter
{
public:
    // Opens (creates or empties) the file; throws EGifError when it cannot.
    explicit TGifWriter(const QString& path);
    // Closes the file if close was not called, without reporting errors.
    ~TGifWriter();
    TGifWriter(const TGifWriter&) = delete;
    TGifWriter& operator=(const TGifWriter&) = delete;

    // Throws EGifError for an empty image, an image of another size than
    // the first, after close, or when writing fails.
    void addFrame(const QImage& image, int delayMs);
    // Writes the last frame and closes the file; throws EGifError when
    // that fails. A file given no frame holds one blank frame.
    void close();
    // Frames written or waiting to be, after equal ones were merged.
    int frameCount() const { return FFrames; }

    // The delay stored for `ms`, in hundredths of a second.
    static int delayOf(int ms);

private:
    void write(const QImage& image, int centiseconds);

    GifFileType* FFile { nullptr };
    QImage FWritten;
    QImage FPending;
    int FPendingDelay { 0 };
    int FFrames { 0 };
};
