// Who may ask the board what: the Host and Origin a request gives against
// the board's own names and addresses, the body's type, the bearer token's
// scheme and what the rate limit counts a client by.

#include <requestpolicy.h>

#include <gtest/gtest.h>

namespace {

// Stands in for the machine's interfaces, so the results do not depend on where the test runs.
const QList<QHostAddress> Interfaces { QHostAddress(QStringLiteral("192.168.1.20")), QHostAddress(QStringLiteral("fd00::20")),
                                       QHostAddress(QHostAddress::LocalHost) };

TEST(BoardHosts, HostAndOriginNameTheBoard)
{
    // Bound to loopback, so the LAN addresses in Interfaces are refused although the machine has
    // them. The extra name is given in mixed case and must match in lower case.
    const TBoardHosts loopback(QHostAddress(QHostAddress::LocalHost), 8480, { QStringLiteral("Sign.Lan") }, Interfaces);
    const TBoardHosts wildcard(QHostAddress(QHostAddress::AnyIPv4), 8480, {}, Interfaces);
    // Port 80 is HTTP's default, which a client may leave out of Host; both "localhost" and
    // "localhost:80" must pass. On 8480 the port has to be there.
    const TBoardHosts web(QHostAddress(QHostAddress::LocalHost), 80, {}, Interfaces);
    const struct
    {
        // A reference, so the three boards above must outlive the table.
        const TBoardHosts& Hosts;
        // The header's value, compared as an address and not as text: 2130706433 is 127 * 16777216
        // + 1, the 32-bit form of 127.0.0.1.
        const char* Host;
        bool Allowed;
    } hosts[] = {
        { loopback, "127.0.0.1:8480", true },
        { loopback, "localhost:8480", true },
        { loopback, "LOCALHOST:8480", true },
        { loopback, "[::1]:8480", true },
        { loopback, "sign.lan:8480", true },
        { loopback, "127.0.0.1:8481", false },
        { loopback, "127.0.0.1", false },
        { loopback, "evil.example:8480", false },
        { loopback, "localhost.evil.example:8480", false },
        { loopback, "192.168.1.20:8480", false },
        // The same address spelt otherwise, as a browser would read it.
        { loopback, "127.1:8480", true },
        { loopback, "2130706433:8480", true },
        { loopback, "user@localhost:8480", false },
        { loopback, "localhost:8480/x", false },
        { loopback, "", false },
        { wildcard, "192.168.1.20:8480", true },
        { wildcard, "[fd00::20]:8480", true },
        { wildcard, "10.0.0.1:8480", false },
        { web, "localhost", true },
        { web, "localhost:80", true },
    };
    for (const auto& c : hosts)
        EXPECT_EQ(c.Hosts.hostAllowed(c.Host), c.Allowed) << c.Host;

    const struct
    {
        // An origin is scheme, host and port with nothing after them, so a path rules it out, as
        // does https. "null" is what a sandboxed page sends.
        const char* Origin;
        bool Allowed;
    } origins[] = {
        { "http://127.0.0.1:8480", true },
        { "http://localhost:8480", true },
        { "http://[::1]:8480", true },
        { "http://sign.lan:8480", true },
        { "http://localhost:3000", false },
        { "https://localhost:8480", false },
        { "http://evil.example", false },
        { "http://localhost:8480/page", false },
        { "null", false },
        { "", false },
    };
    for (const auto& c : origins)
        EXPECT_EQ(loopback.originAllowed(c.Origin), c.Allowed) << c.Origin;
    // Every origin it lists is one it takes.
    for (const QString& origin : wildcard.origins())
        EXPECT_TRUE(wildcard.originAllowed(origin.toLatin1())) << origin.toStdString();
    // Keeps the loop above from passing on an empty list, and pins the brackets an IPv6 address
    // needs in an origin.
    EXPECT_TRUE(wildcard.origins().contains(QStringLiteral("http://[fd00::20]:8480")));
}

TEST(RequestPolicy, BodyTypeTokenAndRateKey)
{
    // Only the media type before the semicolon counts, without regard to case or outer spaces. It
    // must match whole: application/jsonx is refused.
    for (const char* json : { "application/json", "Application/JSON; charset=utf-8", " application/json ;x=y" })
        EXPECT_TRUE(RequestPolicy::isJson(json)) << json;
    for (const char* other : { "text/plain", "application/x-www-form-urlencoded", "multipart/form-data; boundary=x", "", "application/jsonx" })
        EXPECT_FALSE(RequestPolicy::isJson(other)) << other;

    // The scheme's case and the spaces around the token are ignored, but a space must part the
    // two. Another scheme or an empty header gives no value, not an empty token.
    EXPECT_EQ(RequestPolicy::bearerToken("Bearer abc"), QByteArray("abc"));
    EXPECT_EQ(RequestPolicy::bearerToken("bearer abc"), QByteArray("abc"));
    EXPECT_EQ(RequestPolicy::bearerToken("BEARER  abc "), QByteArray("abc"));
    EXPECT_FALSE(RequestPolicy::bearerToken("Basic YTpi").has_value());
    EXPECT_FALSE(RequestPolicy::bearerToken("Bearerabc").has_value());
    EXPECT_FALSE(RequestPolicy::bearerToken("").has_value());

    // IPv6 clients are counted by their first 64 bits, here 2001:db8:1:2, since one host can use
    // many addresses within such a network.
    EXPECT_EQ(RequestPolicy::rateKey(QHostAddress(QStringLiteral("2001:db8:1:2:aaaa::1"))),
              RequestPolicy::rateKey(QHostAddress(QStringLiteral("2001:db8:1:2:bbbb::9"))));
    EXPECT_NE(RequestPolicy::rateKey(QHostAddress(QStringLiteral("2001:db8:1:2::1"))),
              RequestPolicy::rateKey(QHostAddress(QStringLiteral("2001:db8:1:3::1"))));
    // An IPv4 client seen through an IPv6 socket shares its count with the plain IPv4 form. IPv4
    // addresses are otherwise counted singly.
    EXPECT_EQ(RequestPolicy::rateKey(QHostAddress(QStringLiteral("::ffff:10.0.0.7"))), QHostAddress(QStringLiteral("10.0.0.7")));
    EXPECT_NE(RequestPolicy::rateKey(QHostAddress(QStringLiteral("10.0.0.7"))), RequestPolicy::rateKey(QHostAddress(QStringLiteral("10.0.0.8"))));
}

}
