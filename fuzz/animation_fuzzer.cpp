// Reads any bytes as an animated GIF. A refused file must be named at the
// start of its message; an accepted one must keep to the limits, every
// frame the picture's size with spots that index the palette and a delay
// of at least the shortest a GIF can ask for.

#include <panneau/dotanimation.h>

#include <QByteArrayView>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    // A refusal warns as well; the fuzzer reads what it returns instead.
    static const QtMessageHandler quiet = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Q_UNUSED(quiet);
    QString error;
    const TDotAnimation animation = TDotAnimation::fromData(QByteArrayView(bytes, qsizetype(size)), name, Palette, &error);
    if (!animation.isValid()) {
        Check(error.startsWith(QStringLiteral("fuzzed.gif: ")), "an error message that does not begin with the file");
        Check(error == animation.errorString(), "an error string that differs from the error told");
        return 0;
    }
    Check(animation.frames().size() <= std::size_t(TDotAnimation::MaxFrames), "more frames than the limit");
    Check(animation.width() >= 1 && animation.width() <= TDotAnimation::MaxSide, "a width outside the limit");
    Check(animation.height() >= 1 && animation.height() <= TDotAnimation::MaxSide, "a height outside the limit");
    Check(std::int64_t(animation.frames().size()) * animation.width() * animation.height() <= TDotAnimation::MaxSpots,
          "more spots than the limit");
    for (const TDotAnimation::TFrame& frame : animation.frames()) {
        Check(frame.spots.width() == animation.width() && frame.spots.height() == animation.height(), "a frame of another size");
        Check(frame.delayMs >= 20, "a delay shorter than two hundredths");
        const std::uint8_t* spots = frame.spots.data();
        for (std::size_t k = 0; k < std::size_t(frame.spots.width()) * std::size_t(frame.spots.height()); ++k)
            Check(spots[k] < Palette.size(), "a spot outside the palette");
    }
    return 0;
}
