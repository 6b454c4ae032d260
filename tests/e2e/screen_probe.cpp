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
//   screen_probe --count RRGGBB X Y W H SHOT.png
//                                  prints how many pixels of the rectangle
//                                  have that colour
//   screen_probe --grid SHOT.png   prints "grid G spot S" when every grid
//                                  line across and down the panel is G
//                                  pixels wide and every spot S, else
//                                  "unequal" with the widths found
// Exits with 2 when no panel is found.

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

// The widths of the alternating runs of grid and spot pixels along the
// line from (x, y) in steps of (dx, dy), from the first grid pixel on, as
// long as they alternate; grid runs at even places.
std::vector<int> Runs(const QImage& image, int x, int y, int dx, int dy)
{
    std::vector<int> runs;
    while (image.valid(x, y) && !IsGrid(image.pixel(x, y))) {
        x += dx;
        y += dy;
    }
    for (bool grid = true;; grid = !grid) {
        const int length = grid ? Run(image, x, y, dx, dy, IsGrid) : Run(image, x, y, dx, dy, IsSpot);
        if (length == 0)
            break;
        runs.push_back(length);
        x += dx * length;
        y += dy * length;
    }
    return runs;
}

// The panel at any display scale: the longest alternation of grid and
// spot runs in any pixel row, then down the column through its first spot.
int CheckGrid(const QImage& image)
{
    std::vector<int> across;
    QPoint at;
    for (int y = 0; y < image.height(); ++y) {
        std::vector<int> runs = Runs(image, 0, y, 1, 0);
        if (runs.size() > across.size()) {
            across = runs;
            int x = 0;
            while (!IsGrid(image.pixel(x, y)))
                ++x;
            at = QPoint(x + runs[0], y);
        }
    }
    if (across.size() < 9)
        return 2;
    // Up the spot column to the panel's top edge, then down across it.
    int top = at.y();
    while (top > 0 && (IsSpot(image.pixel(at.x(), top - 1)) || IsGrid(image.pixel(at.x(), top - 1))))
        --top;
    std::vector<int> down = Runs(image, at.x(), top, 0, 1);
    std::vector<int> grid;
    std::vector<int> spots;
    for (std::vector<int>* line : { &across, &down }) {
        // At a fractional scale the grid ends a little short of the
        // panel's far edge, where the background shows in a band wider
        // than any cell; the panel's cells end before it. The grid ends
        // with a line; what follows in the colours of spots (a swatch
        // below the panel) is not the panel's.
        for (std::size_t i = 1; i < line->size(); i += 2) {
            if ((*line)[i] > 2 * (*line)[1]) {
                line->resize(i);
                break;
            }
        }
        if (line->size() % 2 == 0)
            line->pop_back();
        for (std::size_t i = 0; i < line->size(); ++i)
            (i % 2 == 0 ? grid : spots).push_back((*line)[i]);
    }
    const auto equal = [](const std::vector<int>& widths) {
        return !widths.empty() && std::count(widths.begin(), widths.end(), widths[0]) == qsizetype(widths.size());
    };
    if (equal(grid) && equal(spots)) {
        std::printf("grid %d spot %d\n", grid[0], spots[0]);
    } else {
        std::printf("unequal: grid");
        for (int w : grid)
            std::printf(" %d", w);
        std::printf("; spots");
        for (int w : spots)
            std::printf(" %d", w);
        std::printf("\n");
    }
    return 0;
}

QImage Read(const char* path)
{
    const QImage image(QString::fromLocal8Bit(path));
    if (image.isNull())
        std::fprintf(stderr, "screen_probe: cannot read %s\n", path);
    return image.convertToFormat(QImage::Format_RGB32);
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
    if (argc == 3 && std::string(argv[1]) == "--grid") {
        const QImage image = Read(argv[2]);
        return image.isNull() ? 2 : CheckGrid(image);
    }
    if (argc == 8 && std::string(argv[1]) == "--count") {
        const QRgb color = 0xFF000000u | QRgb(std::stoul(argv[2], nullptr, 16));
        const QImage image = Read(argv[7]);
        if (image.isNull())
            return 2;
        const QRect area = QRect(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])) & image.rect();
        long count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += (image.pixel(x, y) | 0xFF000000u) == color;
        std::printf("%ld\n", count);
        return 0;
    }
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
