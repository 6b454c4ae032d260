// Reads any bytes as a board file. No input may crash the reader, and a
// board it accepts must hold what the program relies on: zones on the
// board, none overlapping, none named by digits alone, playlists only for
// zones that exist.

#include <boardfile.h>

#include <QByteArray>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Panneau;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "board_file_fuzzer: %s\n", what);
    std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TBoardRead<TBoardFile> read = BoardFile::Read(bytes, QDir::tempPath());
    if (!read.Ok()) {
        if (read.Error().Message.isEmpty())
            Fail("an error without a reason");
        return 0;
    }
    const TBoardFile& board = read.Value();
    const QRect whole(0, 0, board.Cols, board.Rows);
    if (board.Zones.isEmpty())
        Fail("a board without a zone");
    for (qsizetype i = 0; i < board.Zones.size(); ++i) {
        const TBoardZone& zone = board.Zones[i];
        if (zone.Rect.isEmpty() || !whole.contains(zone.Rect))
            Fail("a zone off the board");
        if (!BoardFile::IsZoneName(zone.Name))
            Fail("a zone with a name that could be an index");
        for (qsizetype j = 0; j < i; ++j) {
            if (board.Zones[j].Rect.intersects(zone.Rect) || board.Zones[j].Name == zone.Name)
                Fail("two zones overlap or share a name");
        }
    }
    for (auto it = board.Playlists.begin(); it != board.Playlists.end(); ++it) {
        if (!std::any_of(board.Zones.begin(), board.Zones.end(), [&](const TBoardZone& z) { return z.Name == it.key(); }))
            Fail("a playlist for no zone");
    }
    return 0;
}
