#pragma once

#include <QImage>
#include <QString>

#include <exception>

struct GifFileType;

// Writes an animated GIF that loops for ever, frame by frame, through
// giflib:
//   TGifWriter gif(path);
//   gif.addFrame(image, delayMs);
//   if (!gif.close())
//       qWarning() << gif.errorString();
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
    // Opens (creates or empties) the file; when it cannot, the writer is
    // not open (isOpen() false) and errorString() says why, with a warning.
    explicit TGifWriter(const QString& path);
    // Closes the file if close was not called, without reporting errors.
    ~TGifWriter();
    TGifWriter(const TGifWriter&) = delete;
    TGifWriter& operator=(const TGifWriter&) = delete;

    bool isOpen() const { return FFile != nullptr; }
    // Why the last call that failed did, empty while none has.
    QString errorString() const { return FError; }

    // False, with a warning and errorString(), for an empty image, an image
    // of another size than the first, a writer that is not open, or when
    // writing fails.
    bool addFrame(const QImage& image, int delayMs);
    // Writes the last frame and closes the file; false, as addFrame, when
    // that fails. A file given no frame holds one blank frame.
    bool close();
    // Frames written or waiting to be, after equal ones were merged.
    int frameCount() const { return FFrames; }

    // The delay stored for `ms`, in hundredths of a second.
    static int delayOf(int ms);

private:
    // The work of the calls above, which throws what fails; they catch it.
    void open(const QString& path);
    void takeFrame(const QImage& image, int delayMs);
    void finish();
    void write(const QImage& image, int centiseconds);
    bool refuse(const char* call, const std::exception& error);

    GifFileType* FFile { nullptr };
    QImage FWritten;
    QImage FPending;
    int FPendingDelay { 0 };
    int FFrames { 0 };
    QString FError;
};
