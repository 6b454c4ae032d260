// Reads any bytes as what a board's sources meet: a JSON pointer, an
// answer read through a pointer (the first line the pointer, the rest the
// answer), a news feed, and the board file's "sources". None may crash; a
// pointer that parses is spelt back the same, and a feed gives at most
// the titles asked for, none empty or longer than the limit.

#include <sources/feedreader.h>
#include <sources/jsonpointer.h>
#include <sources/sourceconfig.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "board_source_fuzzer: %s\n", what);
    std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    const TBoardRead<QStringList> pointer = JsonPointer::parse(text);
    if (pointer.ok() && JsonPointer::text(pointer.value()) != text)
        fail("a pointer spelt back is not the pointer read");
    if (!pointer.ok() && pointer.error().message.isEmpty())
        fail("a pointer refused without a reason");

    const qsizetype newline = bytes.indexOf('\n');
    if (newline >= 0) {
        const TBoardRead<QStringList> tokens = JsonPointer::parse(QString::fromUtf8(bytes.left(newline)));
        if (tokens.ok()) {
            TSourceConfig source;
            source.pointer = tokens.value();
            source.decimals = newline % 8 - 1;
            const TBoardRead<QString> value = SourceConfig::valueOf(source, bytes.mid(newline + 1));
            if (value.ok())
                SourceConfig::shown(source, value.value(), true, false);
        }
    }

    const int count = size > 0 ? 1 + data[0] % FeedReader::maxTitles : 1;
    const TBoardRead<QStringList> titles = FeedReader::titles(bytes, count);
    if (titles.ok()) {
        if (titles.value().size() > count)
            fail("more titles than asked for");
        for (const QString& title : titles.value()) {
            if (title.isEmpty() || title.size() > FeedReader::maxTitleLength)
                fail("a title empty or beyond the limit");
        }
    }

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        SourceConfig::read(document.object());
    return 0;
}
