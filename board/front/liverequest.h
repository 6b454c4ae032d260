#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a live client may say after its handshake: a JSON object with
// "frames" (true: send the board's picture as binary messages, false:
// stop) and "token" (the token, taken by the board from a client's first
// message; a board without one lets it pass). Anything else is refused
// with why; the client is told and nothing changes.
struct TLiveRequest
{
    std::optional<bool> frames;
    bool hasToken { false };
    QString error;
    bool isValid() const { return error.isEmpty(); }
};

namespace LiveRequest {
TLiveRequest read(const QByteArray& message);
}
