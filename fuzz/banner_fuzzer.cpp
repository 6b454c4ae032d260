// Renders any bytes as a banner. The matrix must be 6 columns per byte and
// 7 rows of nothing but 0 and 1, every cell must be the one its character
// gives on its own, and a refused allocation must leave the caller's
// pointer alone. AddressSanitizer watches the reads from the font table.

#include "banner.h"
#include <panneau/exceptions.h>
#include <panneau/heap.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace Panneau;

namespace {

constexpr int CellWidth = 6;
constexpr int CellHeight = 7;
using Cell = std::array<std::uint8_t, CellWidth * CellHeight>;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "banner_fuzzer: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

// The cell of every character code, each rendered alone.
std::array<Cell, 256> cells;

Cell CellOf(const std::uint8_t* matrix, std::int32_t width, std::size_t index)
{
    Cell cell;
    for (int r = 0; r < CellHeight; ++r)
        std::memcpy(cell.data() + r * CellWidth, matrix + std::size_t(r) * std::size_t(width) + index * CellWidth, CellWidth);
    return cell;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (int code = 0; code < 256; ++code) {
        std::uint8_t* data = nullptr;
        std::int32_t width = 0, height = 0;
        BuildBanner(std::string(1, char(code)), data, width, height);
        Check(data && width == CellWidth && height == CellHeight, "one character gives one cell");
        cells[std::size_t(code)] = CellOf(data, width, 0);
        // Top and bottom rows and the last column stay blank, so that
        // neighbouring letters never touch.
        for (int k = 0; k < CellWidth * CellHeight; ++k) {
            const int r = k / CellWidth, c = k % CellWidth;
            if (r == 0 || r == CellHeight - 1 || c == CellWidth - 1)
                Check(cells[std::size_t(code)][std::size_t(k)] == 0, "a lit dot on a cell's border");
        }
        HeapRelease(data);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    std::uint8_t* data = nullptr;
    std::int32_t width = -1, height = -1;
    BuildBanner(text, data, width, height);
    Check(std::size_t(width) == CellWidth * size && height == CellHeight, "dimensions");
    Check((data == nullptr) == (size == 0), "a matrix exactly when there is text");
    for (std::size_t k = 0; k < std::size_t(width) * CellHeight; ++k)
        Check(data[k] <= 1, "a byte other than 0 and 1");
    for (std::size_t i = 0; i < size; ++i)
        Check(CellOf(data, width, i) == cells[bytes[i]], "a cell differs from its character's own");
    HeapRelease(data);

    if (size > 0) {
        std::uint8_t sentinel = 0;
        std::uint8_t* kept = &sentinel;
        bool refused = false;
        try {
            HeapFailureInjection refuse(0);
            BuildBanner(text, kept, width, height);
        } catch (const EOutOfMemory&) {
            refused = true;
        }
        Check(refused && kept == &sentinel, "a refused matrix must leave the pointer alone");
    }
    return 0;
}
