#pragma once

#include <panneau/bytematrix.h>

#include <string>
#include <vector>

// A matrix as rows of text, for comparing it with the picture a test
// expects: '.' for 0, `one` for 1 and the last digit of larger bytes.
using Picture = std::vector<std::string>;

inline Picture PictureOf(const TByteMatrix& matrix, char one = '#')
{
    Picture rows;
    for (int r = 0; r < matrix.height(); ++r) {
        std::string row;
        for (int c = 0; c < matrix.width(); ++c) {
            const int value = matrix.at(c, r);
            row += value == 0 ? '.' : value == 1 ? one : char('0' + value % 10);
        }
        rows.push_back(row);
    }
    return rows;
}
