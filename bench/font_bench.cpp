// A line of 100 characters rendered with the standard font, with a font
// read from a BDF file and with an outline font, all three 7 rows high,
// once every glyph the line needs has been made. The BDF font is written
// here from the standard font's own shapes, each glyph cut to its inked
// box with the offsets that put it back in place, so that the two rows
// differ in the font's path alone and not in the number of dots drawn. The
// outline font is DejaVu Sans at the largest size whose line fits 7 rows.

#include "font_bench.h"
#include "summary.h"

#include <panneau/dotfont.h>

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

const char* const StandardName = "render/standard100";
const char* const BdfName = "render/bdf100";
const char* const OutlineName = "render/outline100";

// 100 characters that the standard font has.
const QString Line = QStringLiteral("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG; 0123456789 ")
                     + QStringLiteral("PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS 100%");

// The standard font's glyphs as a BDF font, 7 rows on a baseline 6 rows
// down.
std::string StandardAsBdf()
{
    const TDotFont& standard = TDotFont::standard();
    std::string glyphs;
    int count = 0;
    for (const char32_t code : standard.characters()) {
        const TByteMatrix cell = standard.render(QString::fromUcs4(&code, 1));
        int left = cell.width(), right = -1, top = cell.height(), bottom = -1;
        for (int r = 0; r < cell.height(); ++r) {
            for (int c = 0; c < cell.width(); ++c) {
                if (cell.at(c, r)) {
                    left = std::min(left, c);
                    right = std::max(right, c);
                    top = std::min(top, r);
                    bottom = std::max(bottom, r);
                }
            }
        }
        if (right < 0)
            left = right = top = bottom = 0;
        char head[160];
        std::snprintf(head, sizeof head, "STARTCHAR U%04X\nENCODING %u\nSWIDTH 600 0\nDWIDTH %d 0\nBBX %d %d %d %d\nBITMAP\n",
                      unsigned(code), unsigned(code), cell.width() - 1, right - left + 1, bottom - top + 1, left,
                      6 - (bottom + 1));
        glyphs += head;
        for (int r = top; r <= bottom; ++r) {
            unsigned bits = 0;
            for (int c = left; c <= right; ++c)
                bits = bits << 1 | (cell.at(c, r) ? 1u : 0u);
            char row[8];
            std::snprintf(row, sizeof row, "%02X\n", bits << (8 - (right - left + 1)));
            glyphs += row;
        }
        glyphs += "ENDCHAR\n";
        ++count;
    }
    return "STARTFONT 2.1\nFONT -bench-standard-medium-r-normal--7-70-75-75-c-60-ISO10646-1\nSIZE 7 75 75\n"
           "FONTBOUNDINGBOX 5 7 0 -1\nSTARTPROPERTIES 4\nFONT_ASCENT 6\nFONT_DESCENT 1\n"
           "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS "
        + std::to_string(count) + "\n" + glyphs + "ENDFONT\n";
}

struct Fonts
{
    Fonts()
    {
        bdf.emplace(TDotFont::fromData(StandardAsBdf()));
        bdf->setSpacing(1);
        const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (id >= 0) {
            QFont font(QFontDatabase::applicationFontFamilies(id).front());
            font.setPixelSize(TDotFont::pixelSizeForRows(font, 7));
            outline.emplace(TDotFont::fromFont(font));
            outline->setSpacing(1);
        }
    }

    std::optional<TDotFont> bdf;
    std::optional<TDotFont> outline;
};

std::unique_ptr<Fonts>& Held()
{
    static std::unique_ptr<Fonts> fonts;
    return fonts;
}

const TDotFont* FontFor(int which)
{
    if (!Held())
        Held() = std::make_unique<Fonts>();
    switch (which) {
    case 0:
        return &TDotFont::standard();
    case 1:
        return &*Held()->bdf;
    default:
        return Held()->outline ? &*Held()->outline : nullptr;
    }
}

void RenderLine(benchmark::State& state, int which)
{
    const TDotFont* font = FontFor(which);
    if (!font) {
        state.SkipWithError("DejaVu Sans is not installed (scripts/install-deps installs fonts-dejavu-core)");
        return;
    }
    // Every glyph of the line made before the clock starts.
    font->render(Line);
    for (auto _ : state) {
        TByteMatrix line = font->render(Line);
        benchmark::DoNotOptimize(line.data());
    }
    state.counters["columns"] = double(font->textWidth(Line));
    state.counters["rows"] = font->height();
}

}

void RegisterFontBenchmarks()
{
    benchmark::RegisterBenchmark(StandardName, [](benchmark::State& state) { RenderLine(state, 0); })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(BdfName, [](benchmark::State& state) { RenderLine(state, 1); })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(OutlineName, [](benchmark::State& state) { RenderLine(state, 2); })->Unit(benchmark::kMicrosecond);
}

void ReleaseFontFixtures()
{
    Held().reset();
}

void PrintFontSummary(std::ostream& out)
{
    const auto standard = FinishedResult(StandardName);
    if (!standard)
        return;
    out << "\n### A line of 100 characters, glyphs made\n\n"
           "| font | line (columns × rows) | µs | ÷ standard | target | met |\n"
           "|---|---:|---:|---:|---|---|\n"
        << "| standard 6 × 7 | " << Fixed(standard->Counter("columns"), 0) << " × " << Fixed(standard->Counter("rows"), 0)
        << " | " << Micros(standard->Seconds) << " | 1 | | |\n";
    for (const auto& [name, label] : { std::pair { BdfName, "BDF (the standard shapes)" }, std::pair { OutlineName, "outline (DejaVu Sans)" } }) {
        const auto result = FinishedResult(name);
        if (!result)
            continue;
        const double ratio = result->Seconds / standard->Seconds;
        out << "| " << label << " | " << Fixed(result->Counter("columns"), 0) << " × " << Fixed(result->Counter("rows"), 0) << " | "
            << Micros(result->Seconds) << " | " << Fixed(ratio, 2) << " | ≤ 2 | " << (ratio <= 2 ? "met" : "**missed**") << " |\n";
    }
}
