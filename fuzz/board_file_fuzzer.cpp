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
    const TBoardRead<TBoardFile> read = BoardFile::read(bytes, QDir::tempPath());
    if (!read.ok()) {
        if (read.error().message.isEmpty())
            Fail("an error without a reason");
        return 0;
    }
    const TBoardFile& board = read.value();
    const QRect whole(0, 0, board.cols, board.rows);
    if (board.zones.isEmpty())
        Fail("a board without a zone");
    for (qsizetype i = 0; i < board.zones.size(); ++i) {
        const TBoardZone& zone = board.zones[i];
        if (zone.rect.isEmpty() || !whole.contains(zone.rect))
            Fail("a zone off the board");
        if (!BoardFile::isZoneName(zone.name))
            Fail("a zone with a name that could be an index");
        for (qsizetype j = 0; j < i; ++j) {
            if (board.zones[j].rect.intersects(zone.rect) || board.zones[j].name == zone.name)
                Fail("two zones overlap or share a name");
        }
    }
    for (auto it = board.playlists.begin(); it != board.playlists.end(); ++it) {
        if (!std::any_of(board.zones.begin(), board.zones.end(), [&](const TBoardZone& z) { return z.name == it.key(); }))
            Fail("a playlist for no zone");
    }
    return 0;
}
