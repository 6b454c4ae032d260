// Reads any bytes as a board's message, playlist, interrupting message
// and look, power and preset, the readers of what clients send over HTTP and MQTT. None may
// crash; a message that is read must be written and read back to the
// same message, so that what the board stores is what it accepted.

#include <boardlook.h>
#include <boardmessage.h>
#include <boardpreset.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

using namespace Panneau;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "board_message_fuzzer: %s\n", what);
    std::abort();
}

// A font and a picture folder in the temporary folder, each with one
// file, so that names reach the paths that find a file.
const TBoardAssets& Assets()
{
    static const TBoardAssets assets = [] {
        TBoardAssets a;
        QDir root(QDir::temp().filePath(QStringLiteral("board_message_fuzzer")));
        root.mkpath(QStringLiteral("fonts"));
        root.mkpath(QStringLiteral("pictures"));
        for (const char* name : { "fonts/a", "pictures/b" }) {
            QFile file(root.filePath(QLatin1String(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
        }
        a.fonts = root.filePath(QStringLiteral("fonts"));
        a.pictures = root.filePath(QStringLiteral("pictures"));
        return a;
    }();
    return assets;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TBoardRead<TBoardMessage> message = BoardMessage::read(bytes, Assets());
    if (message.ok()) {
        const TBoardRead<TBoardMessage> again = BoardMessage::read(BoardMessage::write(message.value()), Assets(), QString());
        if (!again.ok() || again.value() != message.value())
            Fail("a message written back does not read as the same message");
    } else if (message.error().message.isEmpty()) {
        Fail("an error without a reason");
    }
    BoardMessage::readList(bytes, Assets());
    BoardMessage::readNotify(bytes, Assets());
    BoardPreset::readPower(bytes);
    BoardPreset::readPresetName(bytes);
    const TBoardRead<TBoardLook> look = BoardLook::read(bytes);
    if (look.ok()) {
        const TBoardRead<TBoardLook> again = BoardLook::read(BoardLook::write(look.value()), QString());
        if (!again.ok() || !(again.value() == look.value()))
            Fail("a look written back does not read as the same look");
    }
    return 0;
}
