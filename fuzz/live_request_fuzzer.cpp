// Reads any bytes as what a live client sends after its handshake. None
// may crash; a message is taken only when it is a JSON object of
// "frames" and "token" alone, and then says what it held.

#include <front/liverequest.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray message(reinterpret_cast<const char*>(data), qsizetype(size));
    const TLiveRequest request = LiveRequest::read(message);
    if (!request.isValid())
        return 0;
    const QJsonObject object = QJsonDocument::fromJson(message).object();
    const bool frames = object.value(QStringLiteral("frames")).isBool();
    const bool token = object.value(QStringLiteral("token")).isString();
    if (object.size() != int(frames) + int(token) || request.frames.has_value() != frames || request.hasToken != token
        || (frames && *request.frames != object.value(QStringLiteral("frames")).toBool())) {
        std::fprintf(stderr, "live_request_fuzzer: a message was taken for what it does not say\n");
        std::abort();
    }
    return 0;
}
