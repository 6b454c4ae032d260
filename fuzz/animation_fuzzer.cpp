// Reads any bytes as an animated GIF. A refused file must be named at the
// start of its message; an accepted one must keep to the limits, every
// frame the picture's size with spots that index the palette and a delay
// of at least the shortest a GIF can ask for.

#include <panneau/dotanimation.h>

#include <QByteArrayView>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace Panneau;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "animation_fuzzer: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

const QList<QColor> Palette = { Qt::black, Qt::red, Qt::green, Qt::blue, Qt::white };

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QString name = QStringLiteral("fuzzed.gif");
    try {
        const TDotAnimation animation = TDotAnimation::FromData(QByteArrayView(bytes, qsizetype(size)), name, Palette);
        Check(!animation.IsEmpty(), "an accepted animation without frames");
        Check(animation.Frames().size() <= std::size_t(TDotAnimation::MaxFrames), "more frames than the limit");
        Check(animation.Width() >= 1 && animation.Width() <= TDotAnimation::MaxSide, "a width outside the limit");
        Check(animation.Height() >= 1 && animation.Height() <= TDotAnimation::MaxSide, "a height outside the limit");
        Check(std::int64_t(animation.Frames().size()) * animation.Width() * animation.Height() <= TDotAnimation::MaxSpots,
              "more spots than the limit");
        for (const TDotAnimation::TFrame& frame : animation.Frames()) {
            Check(frame.Spots.Width() == animation.Width() && frame.Spots.Height() == animation.Height(), "a frame of another size");
            Check(frame.DelayMs >= 20, "a delay shorter than two hundredths");
            const std::uint8_t* spots = frame.Spots.Data();
            for (std::size_t k = 0; k < std::size_t(frame.Spots.Width()) * std::size_t(frame.Spots.Height()); ++k)
                Check(spots[k] < Palette.size(), "a spot outside the palette");
        }
    } catch (const EDotAnimationError& error) {
        Check(error.File() == name, "an error naming another file");
        Check(std::string(error.what()).rfind("fuzzed.gif: ", 0) == 0, "an error message that does not begin with the file");
    }
    return 0;
}
