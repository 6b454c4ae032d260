/*
 * Encodes a run of images as an animated GIF through giflib. A frame given to addFrame waits in
 * FPending, where equal frames after it only lengthen its delay, and reaches the file when a
 * different frame or close() comes. write then stores just the rectangle that changed since
 * FWritten, with a palette of its own. Errors travel inside as exceptions, which the constructor,
 * addFrame and close catch and keep as text in FError. The caller has to end with close(), because
 * the destructor does not write the pending frame.
 */
#include <panneau/gifwriter.h>

#include <panneau/exceptions.h>

#include <gif_lib.h>

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>

using namespace Panneau;

namespace {

// A file that cannot be written, or a frame it cannot take; caught before
// it leaves the writer.
class EGifError : public Panneau::Exception
{
public:
    using Panneau::Exception::Exception;
};

// GIF keeps a delay in 16 bits of hundredths of a second.
constexpr int LongestDelay = 65535;

std::string Reason(const char* what, int code)
{
    // giflib gives a null text for a code it does not know.
    const char* text = GifErrorString(code);
    return std::string(what) + ": " + (text ? text : "unknown giflib error");
}

// The smallest rectangle that holds every pixel where a and b differ;
// empty when they are equal.
QRect Difference(const QImage& a, const QImage& b)
{
    int left = a.width(), right = -1, top = a.height(), bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        int first = 0;
        while (first < a.width() && pa[first] == pb[first])
            ++first;
        if (first == a.width())
            continue;
        int last = a.width() - 1;
        // Needs no bounds check: the row differs at first, so the scan stops there at the latest.
        while (pa[last] == pb[last])
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The rectangle of `image` as palette indices, with a palette of at most
// 256 colours: exact when the rectangle has that few, Qt's reduction
// otherwise.
struct Indexed
{
    std::vector<GifByteType> Pixels;
    std::vector<GifColorType> Colors;
};

// Numbers the colours in the order they are met; a 257th ends the exact attempt and Qt reduces the
// rectangle instead. The image must have 32 bits a pixel, and rect must be non-empty and lie
// inside it.
Indexed IndexRect(const QImage& image, const QRect& rect)
{
    Indexed out;
    out.Pixels.resize(std::size_t(rect.width()) * std::size_t(rect.height()));
    QHash<QRgb, int> palette;
    std::size_t at = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb rgb = line[x] | 0xFF000000u;
            auto found = palette.constFind(rgb);
            if (found == palette.constEnd()) {
                if (palette.size() == 256) {
                    // An emptied palette tells the outer loop and the code after it that the exact
                    // attempt failed; a finished one holds at least one colour.
                    palette.clear();
                    break;
                }
                found = palette.insert(rgb, int(palette.size()));
                out.Colors.push_back({ GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)), GifByteType(qBlue(rgb)) });
            }
            out.Pixels[at++] = GifByteType(*found);
        }
        if (palette.isEmpty())
            break;
    }
    if (!palette.isEmpty())
        return out;
    const QImage reduced = image.copy(rect).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    out.Colors.clear();
    for (QRgb rgb : reduced.colorTable())
        out.Colors.push_back({ GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)), GifByteType(qBlue(rgb)) });
    at = 0;
    for (int y = 0; y < reduced.height(); ++y) {
        const uchar* line = reduced.constScanLine(y);
        // QImage pads its rows to a multiple of four bytes while Pixels is packed, so rows are
        // copied one by one: a width of 5 takes 5 bytes out of 8.
        std::copy(line, line + reduced.width(), out.Pixels.begin() + std::ptrdiff_t(at));
        at += std::size_t(reduced.width());
    }
    return out;
}

}

TGifWriter::TGifWriter(const QString& path)
{
    try {
        open(path);
    } catch (const std::exception& error) {
        refuse("TGifWriter", error);
    }
}

bool TGifWriter::refuse(const char* call, const std::exception& error)
{
    FError = QString::fromUtf8(error.what());
    qWarning("TGifWriter::%s: %s", call, qUtf8Printable(FError));
    return false;
}

bool TGifWriter::addFrame(const QImage& image, int delayMs)
{
    try {
        takeFrame(image, delayMs);
        return true;
    } catch (const std::exception& error) {
        return refuse("addFrame", error);
    }
}

bool TGifWriter::close()
{
    // A writer that never opened has nothing to close, and says so again.
    if (!FFile)
        return FError.isEmpty();
    try {
        finish();
        return true;
    } catch (const std::exception& error) {
        return refuse("close", error);
    }
}

void TGifWriter::open(const QString& path)
{
    // Opened here rather than by giflib, which would make the file
    // readable by its owner alone: a recording is made to be shown.
    const int handle = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle < 0)
        throw EGifError("cannot write " + path.toStdString() + ": " + std::strerror(errno));
    int error = 0;
    FFile = EGifOpenFileHandle(handle, &error);
    // A failed open leaves the handle with us to close; after a good one, closing FFile closes it
    // too.
    if (!FFile) {
        ::close(handle);
        throw EGifError(Reason(("cannot write " + path.toStdString()).c_str(), error));
    }
}

TGifWriter::~TGifWriter()
{
    if (FFile) {
        int error = 0;
        EGifCloseFile(FFile, &error);
    }
}

// Rounds milliseconds to the nearest hundredth of a second, within 2 to LongestDelay: 25 ms gives
// 30 / 10 = 3, while 0 ms gives 0 and is raised to 2.
int TGifWriter::delayOf(int ms)
{
    return std::clamp((std::max(ms, 0) + 5) / 10, 2, LongestDelay);
}

void TGifWriter::takeFrame(const QImage& image, int delayMs)
{
    if (!FFile)
        throw EGifError("the GIF file is closed");
    if (image.isNull())
        throw EGifError("an empty frame");
    const QImage frame = image.convertToFormat(QImage::Format_RGB32);
    if (!FPending.isNull() && frame.size() != FPending.size())
        throw EGifError("a frame of another size than the first");
    if (!FPending.isNull() && frame == FPending) {
        // The sum stays in milliseconds, so short delays are rounded once and not frame by frame;
        // the cap of 655350 ms is what delayOf turns into 65535.
        FPendingDelay = std::min(FPendingDelay + std::max(delayMs, 0), LongestDelay * 10);
        return;
    }
    if (!FPending.isNull())
        write(FPending, delayOf(FPendingDelay));
    FPending = frame;
    FPendingDelay = std::max(delayMs, 0);
    ++FFrames;
}

void TGifWriter::write(const QImage& image, int centiseconds)
{
    // A null FWritten also means that nothing is in the file yet, so the header and the loop
    // extension go out once, ahead of the first frame.
    if (FWritten.isNull()) {
        EGifSetGifVersion(FFile, true);
        if (EGifPutScreenDesc(FFile, image.width(), image.height(), 8, 0, nullptr) == GIF_ERROR)
            throw EGifError(Reason("writing the screen", FFile->Error));
        // The application extension that makes browsers loop for ever.
        static const GifByteType netscape[] = "NETSCAPE2.0";
        static const GifByteType loop[] = { 1, 0, 0 };
        if (EGifPutExtensionLeader(FFile, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
            || EGifPutExtensionBlock(FFile, 11, netscape) == GIF_ERROR
            || EGifPutExtensionBlock(FFile, 3, loop) == GIF_ERROR
            || EGifPutExtensionTrailer(FFile) == GIF_ERROR)
            throw EGifError(Reason("writing the loop", FFile->Error));
    }
    // The first frame must cover the whole screen. A later one without any difference still needs
    // an image to carry its delay, so one pixel is drawn again.
    QRect rect = FWritten.isNull() ? image.rect() : Difference(image, FWritten);
    if (rect.isEmpty())
        rect = QRect(0, 0, 1, 1);

    GraphicsControlBlock control {};
    // Each picture has to stay on screen, since the next frame brings only the part that changed.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = centiseconds;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(FFile, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR)
        throw EGifError(Reason("writing a frame's delay", FFile->Error));

    Indexed indexed = IndexRect(image, rect);
    // A colour map holds a power of two colours, at least two.
    int size = 2;
    while (size < int(indexed.Colors.size()))
        size *= 2;
    // The padding goes behind the real colours, so the indices in Pixels still hold: 5 colours
    // become 8 entries.
    indexed.Colors.resize(std::size_t(size), GifColorType { 0, 0, 0 });
    ColorMapObject* map = GifMakeMapObject(size, indexed.Colors.data());
    if (!map)
        throw EOutOfMemory();
    const int status = EGifPutImageDesc(FFile, rect.x(), rect.y(), rect.width(), rect.height(), false, map);
    // giflib keeps its own copy of the map, so ours is freed before the status is looked at, and
    // no path leaks it.
    GifFreeMapObject(map);
    if (status == GIF_ERROR)
        throw EGifError(Reason("writing a frame", FFile->Error));
    for (int y = 0; y < rect.height(); ++y) {
        if (EGifPutLine(FFile, indexed.Pixels.data() + std::size_t(y) * std::size_t(rect.width()), rect.width()) == GIF_ERROR)
            throw EGifError(Reason("writing a frame", FFile->Error));
    }
    FWritten = image;
}

void TGifWriter::finish()
{
    if (!FFile)
        return;
    // Without any frame, a single black pixel is written so that the file is still a complete GIF.
    if (FPending.isNull()) {
        QImage blank(1, 1, QImage::Format_RGB32);
        blank.fill(Qt::black);
        FPending = blank;
        FFrames = 1;
    }
    write(FPending, delayOf(FPendingDelay));
    FPending = QImage();
    GifFileType* file = FFile;
    // Cleared before the close that may throw, so that the destructor cannot close the same file
    // twice.
    FFile = nullptr;
    int error = 0;
    if (EGifCloseFile(file, &error) == GIF_ERROR)
        throw EGifError(Reason("closing the file", error));
}
