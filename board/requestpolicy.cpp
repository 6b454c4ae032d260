/*
 * Decides whether a request's Host and Origin name this board, and reads the headers and client
 * address that access rules depend on. `hostAllowed` and `originAllowed` each parse their header
 * as a URL and leave the verdict to `names`, which compares host and port with the lists the
 * constructor made. `origins` writes the same lists out as URLs.
 */
#include "requestpolicy.h"

#include <QUrl>

namespace {

// A host as given in Host or an origin: an IPv6 literal without its
// brackets, a name in lower case.
QString plainHost(QString host)
{
    // QHostAddress parses an IPv6 address only without its brackets.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return host.toLower();
}

}

TBoardHosts::TBoardHosts(const QHostAddress& listen, quint16 port, const QStringList& names, const QList<QHostAddress>& interfaces)
    : FPort(port)
{
    FNames.append(QStringLiteral("localhost"));
    for (const QString& name : names)
        FNames.append(name.toLower());
    // A wildcard is no address a client could name, so the interfaces' addresses take its place.
    // With a specific address, `interfaces` is ignored.
    const bool wildcard = listen == QHostAddress(QHostAddress::AnyIPv4) || listen == QHostAddress(QHostAddress::AnyIPv6)
        || listen == QHostAddress(QHostAddress::Any);
    if (wildcard)
        FAddresses = interfaces;
    else
        FAddresses.append(listen);
    // localhost is the loopback address too.
    FAddresses.append(QHostAddress(QHostAddress::LocalHost));
    FAddresses.append(QHostAddress(QHostAddress::LocalHostIPv6));
}

bool TBoardHosts::names(const QString& host, int port) const
{
    // The port must match as well. On port 8080 a plain "localhost" is refused, since the callers
    // take a missing port as 80.
    if (port != FPort || host.isEmpty())
        return false;
    const QString plain = plainHost(host);
    if (FNames.contains(plain))
        return true;
    const QHostAddress address(plain);
    if (address.isNull())
        return false;
    for (const QHostAddress& own : FAddresses) {
        // Strict, so an IPv4 address and its IPv6-mapped form don't count as equal.
        if (own.isEqual(address, QHostAddress::StrictConversion))
            return true;
    }
    return false;
}

bool TBoardHosts::hostAllowed(const QByteArray& host) const
{
    // Parsed as an authority, which is what Host holds.
    const QUrl url(QStringLiteral("http://") + QString::fromLatin1(host) + QLatin1Char('/'), QUrl::StrictMode);
    // The slash added above must be the whole path: "board/x" parses to the path "/x/" and is
    // refused.
    if (!url.isValid() || !url.userInfo().isEmpty() || url.path() != QLatin1String("/") || url.hasQuery() || url.hasFragment())
        return false;
    return names(url.host(), url.port(80));
}

bool TBoardHosts::originAllowed(const QByteArray& origin) const
{
    const QUrl url(QString::fromLatin1(origin), QUrl::StrictMode);
    // An origin has no path, so even a final slash is refused, as are "null" and https.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || !url.userInfo().isEmpty() || !url.path().isEmpty()
        || url.hasQuery() || url.hasFragment())
        return false;
    return names(url.host(), url.port(80));
}

QStringList TBoardHosts::origins() const
{
    QStringList origins;
    for (const QString& name : FNames)
        origins.append(QStringLiteral("http://%1:%2").arg(name).arg(FPort));
    for (const QHostAddress& address : FAddresses) {
        // IPv6 addresses need their brackets back before a port can follow.
        const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                                                                                 : address.toString();
        origins.append(QStringLiteral("http://%1:%2").arg(host).arg(FPort));
    }
    // Listening on loopback puts the same address in the list twice.
    origins.removeDuplicates();
    return origins;
}

namespace RequestPolicy {

bool isJson(const QByteArray& contentType)
{
    // Parameters are cut off, so "application/json; charset=utf-8" passes. A missing type doesn't.
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    return type == "application/json";
}

std::optional<QByteArray> bearerToken(const QByteArray& authorization)
{
    // Trimmed first, so "Bearer" with nothing but spaces after it has no space left and gives
    // none; a token returned is never empty. It is only extracted here, not compared.
    const QByteArray value = authorization.trimmed();
    const qsizetype space = value.indexOf(' ');
    if (space < 0 || value.left(space).toLower() != "bearer")
        return std::nullopt;
    return value.mid(space + 1).trimmed();
}

// An IPv4 client gets the same key whether it arrives as IPv4 or mapped into IPv6. Other IPv6
// addresses keep their first 64 bits, usually one network, so changing the rest doesn't give a
// client a new key.
QHostAddress rateKey(const QHostAddress& client)
{
    bool isV4 = false;
    const quint32 v4 = client.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4);
    if (client.protocol() != QAbstractSocket::IPv6Protocol)
        return client;
    Q_IPV6ADDR bytes = client.toIPv6Address();
    for (int i = 8; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes);
}

}
