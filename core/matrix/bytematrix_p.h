#pragma once

#include <panneau/bytematrix.h>
#include <panneau/exceptions.h>

#include <QtGlobal>

#include <cstdint>
#include <exception>
#include <limits>

namespace Panneau {

// Whether width x height bytes keep within the 32-bit offsets a panel
// addresses a matrix with; sizes of 0 or less always fit.
inline bool FitsMatrix(std::int64_t width, std::int64_t height)
{
    return width <= 0 || height <= 0 || width * height <= std::numeric_limits<std::int32_t>::max();
}

// A matrix of width x height unlit bytes for code that writes into it
// unchecked: throws EOutOfMemory rather than give a null matrix, so that
// the caller's own error path reports it.
TByteMatrix AllocatedMatrix(std::int32_t width, std::int32_t height);

// What `make` gives, or a null matrix with a warning naming `call` when it
// throws: the public face of code that renders with AllocatedMatrix.
template <class Make>
TByteMatrix MatrixOrNull(const char* call, Make make) noexcept
{
    try {
        return make();
    } catch (const EOutOfMemory&) {
        qWarning("%s: the text is too large for a matrix", call);
    } catch (const std::exception& error) {
        qWarning("%s: %s", call, error.what());
    }
    return {};
}

}
