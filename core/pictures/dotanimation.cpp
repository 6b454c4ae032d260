/*
 * Turns a GIF into full-size frames of bytes, one byte per spot, with colours matched to a given
 * palette. The load and fromData calls run readFile or readData inside caught, which turns an
 * exception into an error text and an empty animation. Both ways lead to TGifReader, which walks
 * the records once: an extension may set the control block for the next frame, and a frame is
 * drawn onto a shared canvas whose state is then stored. What one frame leaves on the canvas and
 * how it asks to be disposed of shape the next, so records must be handled in file order.
 */
#include <panneau/dotanimation.h>

#include "bytematrix_p.h"

#include <panneau/exceptions.h>
#include <panneau/imagematrix.h>

#include <gif_lib.h>

#include <QFile>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

using namespace Panneau;

namespace {

// A file refused, its message beginning with the file's name; caught
// before it leaves the class.
class EDotAnimationError : public Panneau::Exception
{
public:
    EDotAnimationError(const QString& file, const std::string& cause)
        : Exception(file.toStdString() + ": " + cause)
    {
    }
};

// giflib reads through this from bytes in memory, a file's or not.
struct Input
{
    const char* Data;
    qsizetype Size;
    // Position of the next unread byte, between 0 and Size.
    qsizetype At;
};

// Hands out what is left when less than `wanted` remains, and 0 at the end, which giflib takes as
// a failed read. With 10 bytes, At at 8 and 5 wanted, it copies 2 and the next call returns 0.
int ReadInput(GifFileType* gif, GifByteType* into, int wanted)
{
    auto* input = static_cast<Input*>(gif->UserData);
    const qsizetype count = std::min<qsizetype>(wanted, input->Size - input->At);
    if (count <= 0)
        return 0;
    std::memcpy(into, input->Data + input->At, std::size_t(count));
    input->At += count;
    return int(count);
}

struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        // The error of closing is dropped, since a deleter has nobody to report it to.
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

std::string GiflibText(int code)
{
    // GifErrorString returns null for a code it doesn't know, and a std::string must not be built
    // from null.
    const char* text = GifErrorString(code);
    return text ? text : "unknown giflib error";
}

// The byte of each colour index of `map`; indices past its colours (which
// a broken file may use) are unlit.
using IndexBytes = std::array<std::uint8_t, 256>;

// Matching the colour map once up front makes decoding a pixel a plain table look-up.
IndexBytes BytesOf(const ColorMapObject& map, const QList<QColor>& palette)
{
    IndexBytes bytes {};
    const int count = std::clamp(map.ColorCount, 0, 256);
    if (count == 0 || !map.Colors)
        return bytes;
    // The colours as a one-row picture: each is picked as any pixel is.
    QImage colours(count, 1, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i)
        colours.setPixel(i, 0, qRgb(map.Colors[i].Red, map.Colors[i].Green, map.Colors[i].Blue));
    const TByteMatrix picked = ImageToMatrix(colours, palette);
    for (int i = 0; i < count; ++i)
        bytes[std::size_t(i)] = picked.at(i, 0);
    return bytes;
}

struct Rect
{
    int Left { 0 };
    int Top { 0 };
    int Width { 0 };
    int Height { 0 };
};

// Writes without a bounds check, so the rectangle must lie inside the canvas. ReadFrame refuses
// other rectangles before one can be remembered for disposal.
void Clear(TByteMatrix& canvas, const Rect& rect)
{
    for (int y = rect.Top; y < rect.Top + rect.Height; ++y)
        std::memset(canvas.data() + std::size_t(y) * std::size_t(canvas.width()) + std::size_t(rect.Left), 0, std::size_t(rect.Width));
}

// Stands in for a frame that has no control block. Transparency has to be switched off explicitly:
// a zeroed block would make colour index 0 transparent.
GraphicsControlBlock NoControl()
{
    GraphicsControlBlock control {};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.DelayTime = 0;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    return control;
}

// Reads one GIF record by record, so that every size is checked before
// anything is decoded or kept for it.
class TGifReader
{
public:
    // The bytes and the palette are referred to, not copied, so both must outlive the reader.
    TGifReader(QByteArrayView bytes, const QString& name, const QList<QColor>& palette)
        : FInput { bytes.data(), bytes.size(), 0 }
        , FName(name)
        , FPalette(palette)
    {
    }

    struct TResult
    {
        int Width { 0 };
        int Height { 0 };
        std::vector<TDotAnimation::TFrame> Frames;
    };

    // Can be used once per reader, because the result is moved out at the end.
    TResult Read()
    {
        int error = 0;
        // giflib keeps the address of FInput for later reads, so the reader must stay where it is
        // while the handle is open.
        FGif.reset(DGifOpen(&FInput, ReadInput, &error));
        if (!FGif)
            Refuse(error == D_GIF_ERR_NOT_GIF_FILE ? "not a GIF picture" : "broken or cut short before its first frame (" + GiflibText(error) + ")");
        FResult.Width = FGif->SWidth;
        FResult.Height = FGif->SHeight;
        if (FResult.Width <= 0 || FResult.Height <= 0)
            Refuse("the picture has no spots");
        if (FResult.Width > TDotAnimation::MaxSide || FResult.Height > TDotAnimation::MaxSide)
            Refuse("the picture is " + Size(FResult.Width, FResult.Height) + " spots; at most " + Size(TDotAnimation::MaxSide, TDotAnimation::MaxSide)
                   + " are read");
        if (FGif->SColorMap)
            FGlobalBytes = BytesOf(*FGif->SColorMap, FPalette);
        FCanvas = AllocatedMatrix(FResult.Width, FResult.Height);
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            // Only the terminator record ends the loop normally. Data that stops without one is
            // refused, even when complete frames came before.
            if (DGifGetRecordType(FGif.get(), &type) == GIF_ERROR)
                Broken();
            if (type == TERMINATE_RECORD_TYPE)
                break;
            if (type == IMAGE_DESC_RECORD_TYPE)
                ReadFrame();
            else if (type == EXTENSION_RECORD_TYPE)
                ReadExtension();
        }
        if (FResult.Frames.empty())
            Refuse("holds no frame");
        return std::move(FResult);
    }

private:
    [[noreturn]] void Refuse(const std::string& cause) const { throw EDotAnimationError(FName, cause); }

    // Names the last frame that was completed, so a failure while decoding the third frame reads
    // "after frame 2".
    [[noreturn]] void Broken() const
    {
        Refuse("broken or cut short " + (FResult.Frames.empty() ? std::string("before its first frame") : "after frame " + std::to_string(FResult.Frames.size()))
               + " (" + GiflibText(FGif->Error) + ")");
    }

    static std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

    void ReadExtension()
    {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(FGif.get(), &code, &block) == GIF_ERROR)
            Broken();
        // A control block of another length than GIF's is left out, as
        // viewers leave it.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4)
            DGifExtensionToGCB(4, block + 1, &FControl);
        // The remaining blocks must be read to the end even if unused; otherwise the next record
        // type would be read from the middle of this extension.
        while (block) {
            if (DGifGetExtensionNext(FGif.get(), &block) == GIF_ERROR)
                Broken();
        }
    }

    // Checks the frame's limits, place and colours first, then applies the previous frame's
    // disposal, draws over the canvas and stores it.
    void ReadFrame()
    {
        if (DGifGetImageDesc(FGif.get()) == GIF_ERROR)
            Broken();
        const std::size_t number = FResult.Frames.size() + 1;
        if (number > std::size_t(TDotAnimation::MaxFrames))
            Refuse("more than " + std::to_string(TDotAnimation::MaxFrames) + " frames");
        // A stored frame covers the whole picture however small its own area, so the total is
        // frames times picture size: the third frame of a 100 x 50 picture brings it to 15000.
        // Starting from a 64-bit factor keeps the product from overflowing int.
        if (std::int64_t(number) * FResult.Width * FResult.Height > TDotAnimation::MaxSpots)
            Refuse("frames of more than " + std::to_string(TDotAnimation::MaxSpots) + " spots in all");
        const GifImageDesc& desc = FGif->Image;
        const Rect rect { desc.Left, desc.Top, desc.Width, desc.Height };
        // An area may touch the edge: in a picture 10 wide, a width of 4 fits at 6 but not at 7.
        // GIF stores these numbers in 16 bits, so the sums fit in an int.
        if (rect.Width <= 0 || rect.Height <= 0 || rect.Left < 0 || rect.Top < 0 || rect.Left + rect.Width > FResult.Width
            || rect.Top + rect.Height > FResult.Height)
            Refuse("frame " + std::to_string(number) + " (" + Size(rect.Width, rect.Height) + " at " + std::to_string(rect.Left) + ", "
                   + std::to_string(rect.Top) + ") does not lie inside the " + Size(FResult.Width, FResult.Height) + " picture");
        // A frame's own colour map takes precedence over the picture's shared one. With neither,
        // its indices would have no meaning.
        std::optional<IndexBytes> localBytes;
        if (desc.ColorMap)
            localBytes = BytesOf(*desc.ColorMap, FPalette);
        else if (!FGif->SColorMap)
            Refuse("frame " + std::to_string(number) + " has no colours");
        const IndexBytes& bytes = localBytes ? *localBytes : FGlobalBytes;

        // What the frame before asked to be done with its area once shown.
        if (FDisposal == DISPOSE_BACKGROUND)
            Clear(FCanvas, FDisposed);
        else if (FDisposal == DISPOSE_PREVIOUS)
            FCanvas = FBeforeDisposed;
        // Saved after the previous disposal and before this frame is drawn. Earlier, the copy
        // would still hold what the previous frame wanted removed; later, it would hold this
        // frame.
        if (FControl.DisposalMode == DISPOSE_PREVIOUS)
            FBeforeDisposed = FCanvas;

        std::vector<GifPixelType> line(std::size_t(rect.Width));
        // Kept as an int so that the value for no transparency, which is negative, matches no
        // pixel.
        const int transparent = FControl.TransparentColor;
        // giflib delivers rows in the order they are stored, so `y` only says where the next one
        // belongs. Transparent pixels leave the canvas as it was, which lets earlier frames show
        // through.
        const auto readRow = [&](int y) {
            if (DGifGetLine(FGif.get(), line.data(), rect.Width) == GIF_ERROR)
                Broken();
            std::uint8_t* row = FCanvas.data() + std::size_t(rect.Top + y) * std::size_t(FResult.Width) + std::size_t(rect.Left);
            for (int x = 0; x < rect.Width; ++x) {
                if (line[std::size_t(x)] != transparent)
                    row[x] = bytes[line[std::size_t(x)]];
            }
        };
        if (desc.Interlace) {
            // Rows 0, 8, 16, ..., then 4, 12, ..., then 2, 6, ..., then the odd ones.
            static constexpr int First[] = { 0, 4, 2, 1 };
            static constexpr int Step[] = { 8, 8, 4, 2 };
            // For a height of 10 the passes place rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7,
            // 9, so ten reads fill ten rows.
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = First[pass]; y < rect.Height; y += Step[pass])
                    readRow(y);
            }
        } else {
            for (int y = 0; y < rect.Height; ++y)
                readRow(y);
        }

        const int centiseconds = FControl.DelayTime;
        // Delays are in hundredths of a second: 10 becomes 100 ms, while 0 and 1 are replaced by
        // ShortDelayMs. The whole canvas is stored, so a frame can be shown without replaying
        // those before it.
        FResult.Frames.push_back({ FCanvas, centiseconds < 2 ? TDotAnimation::ShortDelayMs : centiseconds * 10 });
        FDisposal = FControl.DisposalMode;
        FDisposed = rect;
        // A control block applies to one frame only; without this reset its delay and transparency
        // would carry over to the next.
        FControl = NoControl();
    }

    Input FInput;
    QString FName;
    const QList<QColor>& FPalette;
    // Declared after FInput so that it is destroyed first, and giflib is closed while its input
    // still exists.
    GifHandle FGif;
    TResult FResult;
    IndexBytes FGlobalBytes {};
    // The picture as it stands, and as it stood before a frame that will
    // bring it back.
    TByteMatrix FCanvas;
    TByteMatrix FBeforeDisposed;
    // The control block that applies to the next frame.
    GraphicsControlBlock FControl { NoControl() };
    // The last frame's disposal and area.
    int FDisposal { DISPOSAL_UNSPECIFIED };
    Rect FDisposed;
};

// The upper limit follows from the matrix, whose bytes can tell 256 colours apart. A wrong palette
// is the caller's mistake, hence a different exception from that of a refused file.
void CheckPalette(const QList<QColor>& palette)
{
    if (palette.isEmpty() || palette.size() > 256)
        throw std::invalid_argument("a palette holds 1 to 256 colours");
}

}

TDotAnimation TDotAnimation::readFile(const QString& path, const QList<QColor>& palette)
{
    CheckPalette(palette);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDotAnimationError(path, "cannot be read: " + file.errorString().toStdString());
    // Asking for one byte more than the limit shows that a file is too large without reading all
    // of it.
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes)
        throw EDotAnimationError(path, "larger than " + std::to_string(MaxFileBytes) + " bytes");
    // A failed read can return only part of the data, which would otherwise be reported as a
    // broken GIF.
    if (file.error() != QFileDevice::NoError)
        throw EDotAnimationError(path, "cannot be read: " + file.errorString().toStdString());
    return readData(bytes, path, palette);
}

TDotAnimation TDotAnimation::readData(QByteArrayView bytes, const QString& name, const QList<QColor>& palette)
{
    CheckPalette(palette);
    TGifReader::TResult read;
    try {
        read = TGifReader(bytes, name, palette).Read();
    } catch (const EOutOfMemory&) {
        // Running out of memory is reported as a refusal of this picture, under its name, like
        // other causes.
        throw EDotAnimationError(name, "too large for the memory left");
    } catch (const std::bad_alloc&) {
        throw EDotAnimationError(name, "too large for the memory left");
    }
    TDotAnimation animation;
    animation.FWidth = read.Width;
    animation.FHeight = read.Height;
    animation.FFrames = std::move(read.Frames);
    return animation;
}

// Summed in 64 bits; an animation without frames lasts 0.
std::int64_t TDotAnimation::durationMs() const
{
    std::int64_t total = 0;
    for (const TFrame& frame : FFrames)
        total += frame.delayMs;
    return total;
}

// Runs `read` and returns its animation with `error` cleared, or logs the cause and returns an
// empty animation that carries it. `error` may be null. Only exceptions derived from
// std::exception are stopped here.
template <class Read>
TDotAnimation TDotAnimation::caught(Read read, QString* error)
{
    QString why;
    try {
        TDotAnimation animation = read();
        if (error)
            error->clear();
        return animation;
    } catch (const std::exception& refused) {
        // Copied out because the exception is gone once the handler ends.
        why = QString::fromStdString(refused.what());
    }
    qWarning("TDotAnimation: %s", qUtf8Printable(why));
    if (error)
        *error = why;
    TDotAnimation none;
    none.FError = why;
    return none;
}

TDotAnimation TDotAnimation::load(const QString& path, const QList<QColor>& palette, QString* error)
{
    return caught([&] { return readFile(path, palette); }, error);
}

TDotAnimation TDotAnimation::load(const QString& path, QString* error)
{
    // Black comes first and white second, so the picture is matched to two colours.
    return load(path, { Qt::black, Qt::white }, error);
}

TDotAnimation TDotAnimation::fromData(QByteArrayView bytes, const QString& name, const QList<QColor>& palette, QString* error)
{
    return caught([&] { return readData(bytes, name, palette); }, error);
}
