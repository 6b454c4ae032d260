// Reads any bytes as a board's state file, which may be left cut off or
// edited by hand. None may crash or reach undefined behaviour; a state
// that is read must be written and read back to the same state, leaving
// nothing out the second time, so that a restart keeps what it loaded.

#include <boardstate.h>

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "board_state_fuzzer: %s\n", what);
    std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList dropped;
    const TBoardRead<TBoardState> state = BoardState::read(bytes, TBoardAssets(), &dropped);
    if (!state.ok()) {
        if (state.error().message.isEmpty())
            Fail("an error without a reason");
        return 0;
    }
    for (const QString& reason : std::as_const(dropped)) {
        if (reason.endsWith(QLatin1String(": ")))
            Fail("a message left out without a reason");
    }
    const QByteArray written = BoardState::write(state.value());
    QStringList droppedAgain;
    const TBoardRead<TBoardState> again = BoardState::read(written, TBoardAssets(), &droppedAgain);
    if (!again.ok() || !droppedAgain.isEmpty())
        Fail("a state written back does not read whole");
    if (BoardState::write(again.value()) != written)
        Fail("a state written back does not read as the same state");
    return 0;
}
