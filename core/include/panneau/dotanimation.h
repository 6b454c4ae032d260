#pragma once

#include <panneau/bytematrix.h>

#include <QByteArrayView>
#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// An animated picture as frames of spots, read from a GIF file through
// giflib: each frame the whole picture as it shows at that moment, with
// how long it stands.
//
// Each pixel becomes the index of the nearest palette colour, as
// ImageToMatrix picks it (index 0 unlit), so a board's value colours give
// the picture back in its own colours. Frames are composed as a viewer
// shows them: a frame may cover part of the picture and leave the rest as
// it was, its transparent pixels let what lies beneath show, and its
// disposal clears its area (to unlit spots, as browsers show the
// background) or brings back what was there before it. A delay under 2
// hundredths of a second (most often 0, "as fast as you can") shows for
// ShortDelayMs, as browsers show it: such files were made to be seen
// there.
//
// A file that is not a GIF, is cut short or broken, or goes past the
// limits below is refused as a whole, with an error that begins with the
// file's name; nothing is kept from it.
class TDotAnimation
{
public:
    // The largest picture, the most frames, and the most spots of all
    // frames together (their bytes in memory) that a file may have.
    static constexpr int MaxSide = 1024;
    static constexpr int MaxFrames = 1000;
    static constexpr std::int64_t MaxSpots = std::int64_t(1) << 24;
    // The largest file that load reads.
    static constexpr std::int64_t MaxFileBytes = std::int64_t(16) << 20;
    // How long a frame with a delay under 2 hundredths stands.
    static constexpr int ShortDelayMs = 100;

    struct TFrame
    {
        TByteMatrix spots;
        int delayMs { 0 };
    };

    // No frames.
    TDotAnimation() = default;

    // Reads the GIF file at `path`, its colours picked from `palette` (1 to
    // 256 colours). A file that cannot be read or is refused, or a palette
    // of no colours or more than 256, gives an animation without frames
    // (isValid() false) whose errorString() says why, also in `error` when
    // given, and a warning.
    static TDotAnimation load(const QString& path, const QList<QColor>& palette, QString* error = nullptr);
    // The same by brightness: a pixel nearer white than black lights its
    // spot with 1, for a board of one colour.
    static TDotAnimation load(const QString& path, QString* error = nullptr);
    // The same from the bytes of a file; `name` stands for the file in
    // messages.
    static TDotAnimation fromData(QByteArrayView bytes, const QString& name, const QList<QColor>& palette,
                                  QString* error = nullptr);

    int width() const { return FWidth; }
    int height() const { return FHeight; }
    const std::vector<TFrame>& frames() const { return FFrames; }
    bool isEmpty() const { return FFrames.empty(); }
    // All frames' delays together.
    std::int64_t durationMs() const;
    bool isValid() const { return !isEmpty(); }
    QString errorString() const { return FError; }

private:
    // The reading, which throws what it refuses; load and fromData catch it.
    static TDotAnimation readFile(const QString& path, const QList<QColor>& palette);
    static TDotAnimation readData(QByteArrayView bytes, const QString& name, const QList<QColor>& palette);
    template <class Read>
    static TDotAnimation caught(Read read, QString* error);

    int FWidth { 0 };
    int FHeight { 0 };
    std::vector<TFrame> FFrames;
    QString FError;
};
