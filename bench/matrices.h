#pragma once

#include <cstdint>
#include <vector>

// A data matrix owned by a benchmark, row by row.
struct Matrix
{
    std::int32_t Width { 0 };
    std::int32_t Height { 0 };
    std::vector<std::uint8_t> Bytes;
};

// The demo's banner, 6 columns per character and 7 rows.
Matrix DemoBanner();

// A width x height matrix that shows the banner's text, repeated across and
// down with a blank row between lines of text, as a large sign would.
Matrix TiledBanner(std::int32_t width, std::int32_t height);

// A width x height matrix with about a third of its spots lit in no
// pattern a branch predictor could learn; the same bytes on every call.
Matrix ScatteredMatrix(std::int32_t width, std::int32_t height);
