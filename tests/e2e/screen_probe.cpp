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
//   screen_probe --grid W H SHOT.png
//                                  prints "grid G spot S-T" when the grid of
//                                  a panel of W x H device pixels reaches
//                                  its far edges within a pixel, every line
//                                  across and down it is G pixels wide and
//                                  the spots S to T, neighbours at most one
//                                  apart; else "unequal" with what was found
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

// The panel at any display scale, `width` x `height` device pixels on the
// screen: the longest alternation of grid and spot runs in any pixel row,
// then down the column through its first spot. The panel's runs are those
// up to the grid line that ends within a device pixel of its far edge;
// what follows (the panel's last device pixel, a swatch below it) is not
// its grid. Every line must be as wide as the first, and neighbouring
// spots no more than one device pixel apart.
int CheckGrid(const QImage& image, int width, int height)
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
    std::string problems;
    const std::pair<std::vector<int>*, int> lines[] = { { &across, width }, { &down, height } };
    for (const auto& [line, frame] : lines) {
        int end = 0;
        int lastLine = 0;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < line->size() && kept == 0; ++i) {
            end += (*line)[i];
            if (i % 2 == 0)
                lastLine = end;
            if (i % 2 == 0 && (end == frame || end == frame - 1))
                kept = i + 1;
        }
        if (kept == 0) {
            problems += " the grid " + std::string(line == &across ? "across" : "down") + " ends at " + std::to_string(lastLine) + " of "
                + std::to_string(frame) + ";";
            continue;
        }
        line->resize(kept);
        for (std::size_t i = 0; i < line->size(); ++i)
            (i % 2 == 0 ? grid : spots).push_back((*line)[i]);
        for (std::size_t i = 3; i < line->size(); i += 2) {
            if (std::abs((*line)[i] - (*line)[i - 2]) > 1)
                problems += " spots of " + std::to_string((*line)[i - 2]) + " and " + std::to_string((*line)[i]) + " side by side;";
        }
    }
    if (!grid.empty() && std::count(grid.begin(), grid.end(), grid[0]) != qsizetype(grid.size()))
        problems += " grid lines of unequal widths;";
    if (problems.empty() && !spots.empty()) {
        std::printf("grid %d spot %d-%d\n", grid[0], *std::min_element(spots.begin(), spots.end()), *std::max_element(spots.begin(), spots.end()));
    } else {
        std::printf("unequal:%s grid", problems.c_str());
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
    if (argc == 5 && std::string(argv[1]) == "--grid") {
        const QImage image = Read(argv[4]);
        return image.isNull() ? 2 : CheckGrid(image, std::atoi(argv[2]), std::atoi(argv[3]));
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
