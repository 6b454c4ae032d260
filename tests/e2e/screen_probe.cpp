// Reads the dot-matrix panel off a screenshot of the test window, for the
// end-to-end test. The panel is found as the first pixel of its black grid
// frame; spots are told apart by colour: lime is lit, green is unlit.
//
//   screen_probe SHOT.png          prints "panel X Y W H", then one line
//                                  per spot row ('#' lit, '.' unlit)
//   screen_probe BEFORE.png AFTER.png
//                                  prints how the picture moved between the
//                                  two: "same", "left K", "right K", "up K",
//                                  "down K" or "unknown"
// Exits with 2 when no panel is found.

#include <QImage>
#include <QRect>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

const QRgb Grid = qRgb(0, 0, 0);
const QRgb Lit = qRgb(0, 255, 0);
const QRgb Unlit = qRgb(0, 128, 0);

struct Panel {
    QRect frame;
    std::vector<std::string> rows;
};

bool IsSpot(QRgb pixel)
{
    pixel |= 0xFF000000u;
    return pixel == Lit || pixel == Unlit;
}

bool IsGrid(QRgb pixel)
{
    return (pixel | 0xFF000000u) == Grid;
}

// The length of the run of pixels from (x, y) on that satisfy `test`,
// going in steps of (dx, dy).
template <class Test>
int Run(const QImage& image, int x, int y, int dx, int dy, Test test)
{
    int length = 0;
    while (image.valid(x, y) && test(image.pixel(x, y))) {
        ++length;
        x += dx;
        y += dy;
    }
    return length;
}

std::optional<Panel> FindPanel(const QImage& image)
{
    for (int y = 0; y + 1 < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); ++x) {
            if (!IsGrid(image.pixel(x, y)) || !IsSpot(image.pixel(x + 1, y + 1)))
                continue;
            const int width = Run(image, x, y, 1, 0, IsGrid);
            const int height = Run(image, x, y, 0, 1, IsGrid);
            const int colWidth = Run(image, x + 1, y + 1, 1, 0, IsSpot);
            const int rowHeight = Run(image, x + 1, y + 1, 0, 1, IsSpot);
            if (width < 3 || height < 3 || colWidth < 1 || rowHeight < 1)
                continue;
            Panel panel { QRect(x, y, width, height), {} };
            for (int top = y + 1; top + rowHeight <= y + height; top += rowHeight + 1) {
                std::string row;
                for (int left = x + 1; left + colWidth <= x + width; left += colWidth + 1) {
                    const QRgb pixel = image.pixel(left, top) | 0xFF000000u;
                    row += pixel == Lit ? '#' : pixel == Unlit ? '.' : '?';
                }
                panel.rows.push_back(row);
            }
            return panel;
        }
    return std::nullopt;
}

bool Matches(const std::vector<std::string>& before, const std::vector<std::string>& after, int dx, int dy)
{
    const int rows = int(before.size());
    const int cols = int(before[0].size());
    bool overlap = false;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Rows rotate within the panel; columns come from beyond its edge.
            const int fromRow = ((r + dy) % rows + rows) % rows;
            const int fromCol = c + dx;
            if (fromCol < 0 || fromCol >= cols)
                continue;
            overlap = true;
            if (after[std::size_t(r)][std::size_t(c)] != before[std::size_t(fromRow)][std::size_t(fromCol)])
                return false;
        }
    return overlap;
}

std::string Motion(const Panel& before, const Panel& after)
{
    if (before.rows.empty() || before.rows.size() != after.rows.size() || before.rows[0].size() != after.rows[0].size())
        return "unknown";
    if (before.rows == after.rows)
        return "same";
    // A loaded machine may take many ticks between two screenshots; a shift
    // is still told apart while enough columns overlap.
    const int widest = int(before.rows[0].size()) - 8;
    for (int k = 1; k <= widest; ++k) {
        if (Matches(before.rows, after.rows, k, 0))
            return "left " + std::to_string(k);
        if (Matches(before.rows, after.rows, -k, 0))
            return "right " + std::to_string(k);
    }
    for (int k = 1; k < int(before.rows.size()); ++k) {
        if (Matches(before.rows, after.rows, 0, k))
            return "up " + std::to_string(k);
        if (Matches(before.rows, after.rows, 0, -k))
            return "down " + std::to_string(k);
    }
    return "unknown";
}

std::optional<Panel> Load(const char* path)
{
    const QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::fprintf(stderr, "screen_probe: cannot read %s\n", path);
        return std::nullopt;
    }
    auto panel = FindPanel(image.convertToFormat(QImage::Format_RGB32));
    if (!panel)
        std::fprintf(stderr, "screen_probe: no panel in %s\n", path);
    return panel;
}

}

int main(int argc, char** argv)
{
    if (argc == 2) {
        const auto panel = Load(argv[1]);
        if (!panel)
            return 2;
        const QRect f = panel->frame;
        std::printf("panel %d %d %d %d\n", f.x(), f.y(), f.width(), f.height());
        for (const std::string& row : panel->rows)
            std::printf("%s\n", row.c_str());
        return 0;
    }
    if (argc == 3) {
        const auto before = Load(argv[1]);
        const auto after = Load(argv[2]);
        if (!before || !after)
            return 2;
        std::printf("%s\n", Motion(*before, *after).c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: screen_probe SHOT.png | screen_probe BEFORE.png AFTER.png\n");
    return 1;
}
