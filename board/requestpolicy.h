#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Who the board is on the network: the names and addresses that a
// request's Host may give, on the port it listens on. Any web page its
// owner opens can reach a board on the owner's machine; a page of the
// board's own comes from one of these origins, and a name that is none
// of them (DNS rebinding: evil.example made to point at 127.0.0.1) is
// another site.
class TBoardHosts
{
public:
    // `listen` is the listening address: a wildcard one adds `interfaces`
    // (the machine's addresses). `localhost` and `names` always count.
    TBoardHosts(const QHostAddress& listen, quint16 port, const QStringList& names, const QList<QHostAddress>& interfaces);

    quint16 port() const { return FPort; }
    // A Host header's value ("name", "name:port", "[v6]:port"), which
    // must name one of them and the board's port (80 when it gives none).
    bool hostAllowed(const QByteArray& host) const;
    // An Origin header's value, which must be http://, one of them and
    // the board's port, with nothing after.
    bool originAllowed(const QByteArray& origin) const;
    // Every origin of the board's own ("http://localhost:8480", …).
    QStringList origins() const;

private:
    bool names(const QString& host, int port) const;

    quint16 FPort;
    QStringList FNames;
    QList<QHostAddress> FAddresses;
};

namespace RequestPolicy {
// Whether a body's Content-Type is JSON ("application/json", with any
// parameters, in any case).
bool isJson(const QByteArray& contentType);
// The token of "Authorization: Bearer <token>", the scheme in any case;
// nothing for another scheme or none.
std::optional<QByteArray> bearerToken(const QByteArray& authorization);
// What the rate limit counts a client by: its address, or for IPv6 its
// /64, which one host usually holds whole.
QHostAddress rateKey(const QHostAddress& client);
}
