// The board's sources: the JSON pointer and feed readers, the board
// file's "sources" and messages that name one, then the polling itself
// against a real web server on loopback (Python's, told by the test what
// to answer), over http and over https with a test CA made here.

#include <boardfile.h>
#include <boardmessage.h>
#include <sources/feedreader.h>
#include <sources/jsonpointer.h>
#include <sources/sourceconfig.h>
#include <sources/sources.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The result is a QJsonValue because JsonPointer::resolve starts from one. A text that does not
// parse gives an empty document, which is no object, so it comes back as an empty array rather
// than as an error: a typing mistake in a test's JSON shows only in the expectations that follow.
QJsonValue parseJson(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Runs this thread's event loop until `done` holds. The sources, their timers and the network
// replies live in this thread, so a plain sleep would leave them standing still. `done` is asked
// before the deadline, so a condition that holds already passes at once, and one met in the last
// slice still counts. It returns false on a timeout, which callers wrap in ASSERT_TRUE.
bool waitFor(const std::function<bool()>& done, int ms = 8000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// RFC 6901's own example document and its pointers, with the cases
// around arrays and escapes that it leaves to the reader.
TEST(JsonPointer, ReachesWhatTheRfcSays)
{
    // In this raw string "i\\j" is JSON's own escape, so the member's name is i\j. The pointer for
    // it further down stands in an ordinary literal, where "/i\\j" is likewise the four characters
    // /i\j.
    const QJsonValue document = parseJson(R"({"foo": ["bar", "baz"], "": 0, "a/b": 1, "c%d": 2, "e^f": 3, "g|h": 4,
                                              "i\\j": 5, "k\"l": 6, " ": 7, "m~n": 8, "list": [[10, 11]]})");
    // The pointer "/" has one token, the empty one, and so reaches the member named "", which is
    // 0. That differs from the empty pointer, which has no token and is tried after the loop. A
    // pointer to nothing is well formed: it parses, and only resolving it gives Undefined.
    const struct
    {
        const char* pointer;
        QJsonValue value;
    } cases[] = {
        { "/foo/0", QStringLiteral("bar") }, { "/", 0 },  { "/a~1b", 1 }, { "/c%d", 2 }, { "/e^f", 3 },
        { "/g|h", 4 },  { "/i\\j", 5 },  { "/k\"l", 6 }, { "/ ", 7 },  { "/m~0n", 8 }, { "/list/0/1", 11 },
        // Not there: past the end, "-", a leading zero, a sign, a member of a number.
        { "/foo/2", QJsonValue::Undefined }, { "/foo/-", QJsonValue::Undefined }, { "/foo/01", QJsonValue::Undefined },
        { "/foo/+1", QJsonValue::Undefined }, { "/a~1b/x", QJsonValue::Undefined }, { "/nope", QJsonValue::Undefined },
    };
    for (const auto& c : cases) {
        const TBoardRead<QStringList> tokens = JsonPointer::parse(QString::fromUtf8(c.pointer));
        ASSERT_TRUE(tokens.ok()) << c.pointer;
        EXPECT_EQ(JsonPointer::resolve(document, tokens.value()), c.value) << c.pointer;
        // Written out again, the tokens must give the pointer they came from, which holds only if
        // the escapes are put back: "/a~1b" is kept as the token "a/b", and writing that without
        // escaping would give "/a/b", a pointer with two tokens.
        EXPECT_EQ(JsonPointer::text(tokens.value()), QString::fromUtf8(c.pointer)) << c.pointer;
    }
    // No tokens at all is a valid pointer and means the document itself.
    const TBoardRead<QStringList> whole = JsonPointer::parse(QString());
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(JsonPointer::resolve(document, whole.value()), document);
    // "~01" is "~1" unescaped once, not '/'.
    EXPECT_EQ(JsonPointer::parse(QStringLiteral("/~01")).value(), QStringList { QStringLiteral("~1") });
    // Refused while parsing, before any document is seen: a pointer that does not begin with '/',
    // a '~' followed by neither 0 nor 1, also at the very end, and the form with '#' that is used
    // in URI fragments.
    for (const char* bad : { "foo", "/~", "/~2", "/a~", "#/foo" })
        EXPECT_FALSE(JsonPointer::parse(QString::fromUtf8(bad)).ok()) << bad;
    // One token more than the limit, so that the limit itself is what refuses it: each repeated
    // "/a" adds exactly one token.
    EXPECT_FALSE(JsonPointer::parse(QStringLiteral("/a").repeated(JsonPointer::maxTokens + 1)).ok());
}

TEST(FeedReader, TitlesOfEachKindOfFeed)
{
    // Only a title directly in an item counts. The channel's own title and the one nested in a
    // description are passed over, an item without a title takes no place in the list, and white
    // space is trimmed and folded: "  Second", a line break and "line " become "Second line".
    const QByteArray rss = R"(<?xml version="1.0"?><rss version="2.0"><channel><title>The channel</title>
        <item><title>First &amp; foremost</title><description><title>not this</title></description></item>
        <item><description>untitled</description></item>
        <item><title>  Second
              line </title></item><item><title>Third</title></item></channel></rss>)";
    EXPECT_EQ(FeedReader::titles(rss, 5).value(), (QStringList { QStringLiteral("First & foremost"), QStringLiteral("Second line"), QStringLiteral("Third") }));
    // The second argument bounds how many titles are taken, from the front of the feed.
    EXPECT_EQ(FeedReader::titles(rss, 1).value(), QStringList { QStringLiteral("First & foremost") });

    // Here the items stand beside the channel, not inside it, so a reader that looked for items
    // only within a channel would find none.
    const QByteArray rdf = R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/">
        <channel><title>Channel</title></channel><item><title>One</title></item><item><title>Two</title></item></rdf:RDF>)";
    EXPECT_EQ(FeedReader::titles(rdf, 5).value(), (QStringList { QStringLiteral("One"), QStringLiteral("Two") }));

    // The html title is escaped twice over. Reading the XML turns it into <b>Bold</b> &amp; plain,
    // and reading that as HTML drops the tags and leaves "Bold & plain". The xhtml title holds
    // real elements instead, whose text is joined across them.
    const QByteArray atom = R"(<feed xmlns="http://www.w3.org/2005/Atom"><title>Feed</title>
        <entry><title type="html">&lt;b&gt;Bold&lt;/b&gt; &amp;amp; plain</title></entry>
        <entry><title type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"><em>Marked</em> up</div></title></entry></feed>)";
    EXPECT_EQ(FeedReader::titles(atom, 5).value(), (QStringList { QStringLiteral("Bold & plain"), QStringLiteral("Marked up") }));

    // In turn: nothing, JSON, another XML vocabulary, a feed element outside Atom's namespace, a
    // feed cut off within a title, and tags that do not match. The cut one must fail as a whole,
    // not yield "cut" as a title.
    for (const char* bad : { "", "{\"title\": 1}", "<html><title>x</title></html>", "<feed><entry><title>not Atom's</title></entry></feed>",
                             "<rss><channel><item><title>cut", "<rss><channel></item></rss>" }) {
        const TBoardRead<QStringList> read = FeedReader::titles(QByteArray(bad), 5);
        ASSERT_FALSE(read.ok()) << bad;
        EXPECT_FALSE(read.error().message.isEmpty()) << bad;
    }
    // Entities that a DTD declares do not grow past a title's worth.
    const QByteArray laughs = R"(<!DOCTYPE rss [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
        <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>
        <rss><channel><item><title>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</title></item></channel></rss>)";
    // Each of b, c and d repeats the one before it ten times, and the title repeats d ten times,
    // so it would hold 10 × 10 × 10 × 10 = 10,000 copies of a. Asking for a single title does not
    // help it through: the read is expected to fail, not to return a shortened title.
    EXPECT_FALSE(FeedReader::titles(laughs, 1).ok());
}

TEST(SourceConfig, ReadsTheBoardFilesSources)
{
    // The raw string needs the delimiter json because the stale text ends in a bracket followed by
    // a quote, which would close a plain R"( literal in the middle of the file.
    const TBoardRead<TBoardFile> file = BoardFile::read(R"json({"sources": {
        "weather": {"url": "https://example.org/now?key=x", "every": 300, "json": "/current/temp", "decimals": 1,
                    "format": "{} °C", "stale": {"after": 900, "text": "({} °C)"}},
        "news": {"url": "http://example.org/feed.xml", "feed": 3, "separator": " | ", "stale": {"value": 9}}},
        "playlists": {"main": [{"source": "weather"}, {"text": "and"}, {"source": "news", "value": 2}]}})json",
                                                        QDir::tempPath());
    ASSERT_TRUE(file.ok()) << qPrintable(file.error().text());
    ASSERT_EQ(file.value().sources.size(), 2);
    // The sources come in the order of their names, not as written: news is at 0 and weather at 1,
    // though the file sets up weather first. The indexes below rely on that.
    EXPECT_EQ(file.value().assets.sources, (QStringList { QStringLiteral("news"), QStringLiteral("weather") }));
    const TSourceConfig& news = file.value().sources[0];
    EXPECT_EQ(news.kind, TSourceConfig::Kind::Feed);
    EXPECT_EQ(news.titles, 3);
    // news names neither "every" nor "after", so these two lines hold the defaults: a poll every
    // 60 s, and stale after 180 s, three times that interval.
    EXPECT_EQ(news.intervalSeconds, 60);
    EXPECT_EQ(news.staleAfterSeconds, 180);
    EXPECT_EQ(news.staleValue, 9);
    const TSourceConfig& weather = file.value().sources[1];
    EXPECT_EQ(weather.pointer, (QStringList { QStringLiteral("current"), QStringLiteral("temp") }));
    EXPECT_EQ(weather.staleAfterSeconds, 900);
    EXPECT_EQ(file.value().playlists.value(QStringLiteral("main")).value(2).source, QStringLiteral("news"));

    // The field must point at the narrowest place that is wrong. A bad value is told by its own
    // path, such as sources.w.every, while a clash between members, or the lack of both "json" and
    // "feed", is told by the object that holds them: sources.w, or sources.w.stale when it has a
    // text and a value at once.
    const struct
    {
        const char* sources;
        const char* field;
    } refusals[] = {
        { R"({"w": {"url": "http://h/", "json": "/a", "every": 9}})", "sources.w.every" },
        { R"({"w": {"url": "ftp://h/", "json": "/a"}})", "sources.w.url" },
        { R"({"w": {"url": "http:///path", "json": "/a"}})", "sources.w.url" },
        { R"({"w": {"json": "/a"}})", "sources.w.url" },
        { R"({"w": {"url": "http://h/"}})", "sources.w" },
        { R"({"w": {"url": "http://h/", "json": "/a", "feed": 2}})", "sources.w" },
        { R"({"w": {"url": "http://h/", "json": "a"}})", "sources.w.json" },
        { R"({"w": {"url": "http://h/", "feed": 21}})", "sources.w.feed" },
        { R"({"w": {"url": "http://h/", "json": "/a", "separator": ","}})", "sources.w.separator" },
        { R"({"w": {"url": "http://h/", "json": "/a", "format": "{} and {}"}})", "sources.w.format" },
        { R"({"w": {"url": "http://h/", "json": "/a", "every": 60, "stale": {"after": 30}}})", "sources.w.stale.after" },
        { R"({"w": {"url": "http://h/", "json": "/a", "stale": {"text": "x", "value": 2}}})", "sources.w.stale" },
        { R"({"w x": {"url": "http://h/", "json": "/a"}})", "sources.w x" },
        { R"([])", "sources" },
    };
    for (const auto& r : refusals) {
        // Each case is only the value of "sources", so it is wrapped into a whole board file here.
        // That also lets the last case give a list where an object belongs.
        const QByteArray json = QByteArray(R"({"sources": )") + r.sources + "}";
        const TBoardRead<TBoardFile> read = BoardFile::read(json, QDir::tempPath());
        ASSERT_FALSE(read.ok()) << r.sources;
        EXPECT_EQ(read.error().field, QString::fromUtf8(r.field)) << r.sources << ": " << qPrintable(read.error().text());
    }
}

// What clients send names a source, never an address, and one the board
// file has; what the board keeps reads back the same.
TEST(SourceConfig, MessagesNameOnlyTheBoardFilesSources)
{
    // Messages are checked against this list of names alone. No source is set up or polled here.
    TBoardAssets assets;
    assets.sources = { QStringLiteral("weather") };
    const TBoardRead<TBoardMessage> message = BoardMessage::read(QByteArray(R"({"source": "weather", "value": 3})"), assets);
    ASSERT_TRUE(message.ok()) << qPrintable(message.error().text());
    // Writing a message and reading it back must give an equal one, since the board reads its kept
    // messages this way after a restart. A field that write() left out would show as a difference
    // here.
    const TBoardRead<TBoardMessage> again = BoardMessage::read(BoardMessage::write(message.value()), assets, QString());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), message.value());
    for (const char* bad : { R"({"source": "rain"})", R"({"source": "http://example.org/x.json"})", R"({"source": "weather", "text": "x"})",
                             R"({"source": 1})" })
        EXPECT_FALSE(BoardMessage::read(QByteArray(bad), assets).ok()) << bad;
    // With no sources at all the message says so, instead of calling the name unknown, since no
    // other name would do either.
    EXPECT_EQ(BoardMessage::read(QByteArray(R"({"source": "weather"})"), TBoardAssets()).error().message,
              QStringLiteral("the board file sets up no sources"));
}

TEST(SourceConfig, ValuesAndWhatTheyShow)
{
    TSourceConfig json;
    json.pointer = { QStringLiteral("t") };
    json.format = QStringLiteral("{} °C");
    // Decimals of -1 leave a number as it came, so 3 stays "3", while 1 rounds 21.46 to "21.5". At
    // 0 decimals -0.4 must give "0" and not "-0". Strings and booleans can be shown, but null, an
    // object, a missing member and an answer without an object at its root are failures.
    const struct
    {
        const char* answer;
        int decimals;
        const char* value; // null: refused
    } cases[] = {
        { R"({"t": 21.46})", -1, "21.46" }, { R"({"t": 21.46})", 1, "21.5" }, { R"({"t": 3})", -1, "3" },
        { R"({"t": -0.4})", 0, "0" },      { R"({"t": "mild"})", -1, "mild" }, { R"({"t": true})", -1, "true" },
        { R"({"t": null})", -1, nullptr },  { R"({"t": {}})", -1, nullptr },   { R"({"u": 1})", -1, nullptr },
        { "[1]", -1, nullptr },             { "21", -1, nullptr },              { "<rss/>", -1, nullptr },
    };
    for (const auto& c : cases) {
        json.decimals = c.decimals;
        const TBoardRead<QString> value = SourceConfig::valueOf(json, QByteArray(c.answer));
        if (c.value) {
            ASSERT_TRUE(value.ok()) << c.answer << ": " << qPrintable(value.error().message);
            EXPECT_EQ(value.value(), QString::fromUtf8(c.value)) << c.answer;
        } else {
            EXPECT_FALSE(value.ok()) << c.answer;
        }
    }
    // Without a text or value of its own for staleness, a stale source hides its old number: "--"
    // takes the number's place within the format, so the unit stays. The same is shown before any
    // value has come, which is what the false in the third place stands for.
    EXPECT_EQ(SourceConfig::shown(json, QStringLiteral("21"), true, false), QStringLiteral("21 °C"));
    EXPECT_EQ(SourceConfig::shown(json, QStringLiteral("21"), true, true), QStringLiteral("-- °C"));
    EXPECT_EQ(SourceConfig::shown(json, QString(), false, true), QStringLiteral("-- °C"));
    // The stale text is a format of its own and replaces the usual one, brackets and unit
    // included. It also applies when there is no value yet, with "--" in the place of the number.
    json.staleText = QStringLiteral("({} °C)");
    EXPECT_EQ(SourceConfig::shown(json, QStringLiteral("21"), true, true), QStringLiteral("(21 °C)"));
    EXPECT_EQ(SourceConfig::shown(json, QString(), false, true), QStringLiteral("(-- °C)"));
    json.staleText.clear();
    // With a stale value the text stays as it was, because the age is told by the look of the
    // spots instead. TSources::shownValue gives that value in the polling tests below.
    json.staleValue = 9;
    EXPECT_EQ(SourceConfig::shown(json, QStringLiteral("21"), true, true), QStringLiteral("21 °C"));

    TSourceConfig feed;
    feed.kind = TSourceConfig::Kind::Feed;
    // Two titles are asked for and three are there, so "c" must be dropped, and the separator
    // stands only between titles, not after the last.
    feed.titles = 2;
    feed.separator = QStringLiteral(" | ");
    EXPECT_EQ(SourceConfig::valueOf(feed, "<rss><channel><item><title>a</title></item><item><title>b</title></item>"
                                          "<item><title>c</title></item></channel></rss>").value(),
              QStringLiteral("a | b"));
    // A feed that reads well but has no title in it is a failure, so that an empty text never
    // takes the place of the last good one.
    EXPECT_FALSE(SourceConfig::valueOf(feed, "<rss><channel><item/></channel></rss>").ok());
}

// The test's web server: Python's http.server, over TLS when given a
// certificate, answering what the test sets.
class TWebServer
{
public:
    // The server writes the port it listens on as its first line, and the constructor waits up to
    // 10 s for it. If it does not start, FPort stays 0, which the users of this class check before
    // they go on. A port is passed only to take over the place of a server that has been stopped.
    explicit TWebServer(QStringList arguments = {}, quint16 port = 0)
    {
        if (port != 0)
            arguments << QStringLiteral("--port") << QString::number(port);
        // What the server writes to its standard error goes to the test's own, while the standard
        // output stays readable here for the port.
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QStringLiteral(PYTHON3_PROGRAM), QStringList { QStringLiteral(SOURCE_SERVER) } + arguments);
        if (FProcess.waitForStarted() && FProcess.waitForReadyRead(10000))
            FPort = quint16(FProcess.readLine().trimmed().toUInt());
    }
    ~TWebServer() { stop(); }
    // Waits for the process to be gone, not only killed, so that its port can be taken by the next
    // server. A second call does nothing, which lets a test stop the server and the destructor
    // call this again.
    void stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.kill();
        FProcess.waitForFinished();
    }
    quint16 port() const { return FPort; }
    // The host is the bare address because the test certificate is made out to that address. The
    // path is filled in last, so a '%' in it is not taken for a place to fill.
    QUrl url(const QString& path, bool tls = false) const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(FPort).arg(path));
    }
    // What GET `path` answers from now on.
    void route(const QString& path, const QJsonObject& route)
    {
        QNetworkAccessManager network;
        // Routes are always set over plain http. A server started with --tls therefore cannot be
        // told anything this way, and gets its routes as arguments when it starts.
        QNetworkRequest request(url(QStringLiteral("/_route") + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = network.post(request, QJsonDocument(route).toJson());
        waitFor([reply] { return reply->isFinished(); });
        // The server confirms a route with 204. If the wait above ran out, the reply has no status
        // and the attribute reads as 0, so a timeout fails here as well.
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
        delete reply;
    }
    void answer(const QString& path, const QString& body, int status = 200)
    {
        route(path, { { QStringLiteral("body"), body }, { QStringLiteral("status"), status } });
    }

private:
    QProcess FProcess;
    quint16 FPort { 0 };
};

// Made directly and not through BoardFile::read, whose checks would refuse an interval this short.
// The stale age of an hour keeps a test from meeting staleness unless it sets a shorter one.
TSourceConfig jsonSource(const QString& name, const QUrl& url)
{
    TSourceConfig source;
    source.name = name;
    source.url = url;
    // Below the board file's floor: the tests poll fast.
    source.intervalSeconds = 1;
    source.pointer = { QStringLiteral("t") };
    source.format = QStringLiteral("{} C");
    source.staleAfterSeconds = 3600;
    return source;
}

// The sources with what they said, counted.
struct TWatched
{
    // The spies are attached before start() is called, so the first poll's signals are counted
    // too.
    explicit TWatched(QList<TSourceConfig> configs, TSources::Options options = {})
        : sources(std::move(configs), options)
        , errors(&sources, &TSources::errorOccurred)
        , events(&sources, &TSources::eventOccurred)
    {
    }
    QString text(const QString& name = QStringLiteral("s")) const { return sources.text(name); }
    // Reads what clients of the board would be told. It is empty both for a source that fares well
    // and for a name that is not there, so a mistyped name looks like success.
    QString error(const QString& name = QStringLiteral("s")) const
    {
        for (const QJsonValue& source : sources.json()) {
            if (source[QStringLiteral("name")] == name)
                return source[QStringLiteral("error")].toString();
        }
        return QString();
    }
    // Looks through everything since construction, so once a recovery has been seen this stays
    // true. To tell a second recovery, a test has to look at the texts instead.
    bool recovered() const
    {
        for (const QList<QVariant>& event : events) {
            if (event.value(0).toJsonObject().value(QStringLiteral("recovered")).toBool())
                return true;
        }
        return false;
    }
    // Has to stay ahead of the two spies: members are built in the order they are declared, and
    // the spies connect to this object as they are built.
    TSources sources;
    QSignalSpy errors;
    QSignalSpy events;
};

class SourcePolling : public testing::Test
{
protected:
    // A failed ASSERT in SetUp keeps the test's body from running, so a server that did not start
    // is told at once and not as a row of timeouts. Each test has a server of its own and so
    // starts without routes.
    void SetUp() override { ASSERT_NE(server.port(), 0) << "the test's web server did not start"; }
    TWebServer server;
};

// A value that changes is followed; a 500 keeps the last good one and is
// said once however often it comes, then again only after a recovery.
TEST_F(SourcePolling, FollowsTheValueAndSaysAFailureOnceUntilItRecovers)
{
    server.answer(QStringLiteral("/w"), QStringLiteral(R"({"t": 20})"));
    TWatched watched({ jsonSource(QStringLiteral("s"), server.url(QStringLiteral("/w"))) });
    // Before the first poll there is no value, and the format is filled with "--".
    EXPECT_EQ(watched.text(), QStringLiteral("-- C"));
    ASSERT_TRUE(watched.sources.start());
    ASSERT_TRUE(waitFor([&] { return watched.text() == QLatin1String("20 C"); })) << qPrintable(watched.text());
    server.answer(QStringLiteral("/w"), QStringLiteral(R"({"t": 21})"));
    ASSERT_TRUE(waitFor([&] { return watched.text() == QLatin1String("21 C"); })) << qPrintable(watched.text());

    server.answer(QStringLiteral("/w"), QStringLiteral("down"), 500);
    ASSERT_TRUE(waitFor([&] { return watched.errors.size() == 1; }));
    EXPECT_EQ(watched.errors[0][0].toString(), QStringLiteral("source s: the server answered 500 Internal Server Error"));
    // Three more polls fail alike, unsaid; the value stands.
    QTest::qWait(3500);
    // At one poll a second, 3.5 s hold about three more failures. The count staying at 1 shows
    // that only the change from good to failing is said.
    EXPECT_EQ(watched.errors.size(), 1);
    EXPECT_EQ(watched.text(), QStringLiteral("21 C"));
    EXPECT_FALSE(watched.sources.isStale(QStringLiteral("s")));

    server.answer(QStringLiteral("/w"), QStringLiteral(R"({"t": 22})"));
    // The new text is awaited first, since recovery is a matter of the same answer: once 22 shows,
    // the event must have been sent and the error cleared.
    ASSERT_TRUE(waitFor([&] { return watched.text() == QLatin1String("22 C"); }));
    EXPECT_TRUE(watched.recovered());
    EXPECT_TRUE(watched.error().isEmpty());
    // An answer that is not what the source reads is a failure too, and
    // said again now that it had recovered.
    server.answer(QStringLiteral("/w"), QStringLiteral(R"({"temperature": 22})"));
    ASSERT_TRUE(waitFor([&] { return watched.errors.size() == 2; }));
    EXPECT_EQ(watched.error(), QStringLiteral("nothing at \"/t\""));
    EXPECT_EQ(watched.text(), QStringLiteral("22 C"));
}

// An answer slower than the timeout, a server gone and back on its port,
// and answers too large, told by their length or not: each ends in a
// failure said once, the value kept, and the source asks again.
TEST_F(SourcePolling, SlowGoneAndLargeAnswers)
{
    server.answer(QStringLiteral("/w"), QStringLiteral(R"({"t": 5})"));
    TSources::Options options;
    // Shorter than the 3 s delay set below, so that the request is given up long before the server
    // would answer.
    options.timeoutMs = 1000;
    TWatched watched({ jsonSource(QStringLiteral("s"), server.url(QStringLiteral("/w"))) }, options);
    ASSERT_TRUE(watched.sources.start());
    ASSERT_TRUE(waitFor([&] { return watched.text() == QLatin1String("5 C"); }));

    server.route(QStringLiteral("/w"), { { QStringLiteral("body"), QStringLiteral(R"({"t": 6})") }, { QStringLiteral("delay"), 3 } });
    ASSERT_TRUE(waitFor([&] { return watched.errors.size() == 1; }));
    EXPECT_EQ(watched.error(), QStringLiteral("no answer within 1 s"));
    EXPECT_EQ(watched.text(), QStringLiteral("5 C"));

    // Kept before the server goes, because the source's address is fixed and the next server has
    // to listen on the very same port to be found.
    const quint16 port = server.port();
    server.stop();
    QTest::qWait(2500);
    // The timeout has become a refused connection by now, but the source has not recovered in
    // between, so nothing new is said.
    EXPECT_EQ(watched.errors.size(), 1) << "a failure of another kind is the same failure, said once";
    TWebServer back({}, port);
    ASSERT_EQ(back.port(), port);
    back.answer(QStringLiteral("/w"), QStringLiteral(R"({"t": 7})"));
    ASSERT_TRUE(waitFor([&] { return watched.text() == QLatin1String("7 C"); }));
    EXPECT_TRUE(watched.recovered());

    // Past 256 KiB with no length told: read as it comes, and dropped
    // there, long before the stream would end (it never does).
    back.route(QStringLiteral("/w"), { { QStringLiteral("endless"), true } });
    // This failure is counted as the second because the 7 above ended the first run of failures.
    ASSERT_TRUE(waitFor([&] { return watched.errors.size() == 2; }));
    EXPECT_EQ(watched.error(), QStringLiteral("its answer is larger than 256 KiB"));
    back.answer(QStringLiteral("/w"), QStringLiteral(R"({"t": 8})"));
    ASSERT_TRUE(waitFor([&] { return watched.text() == QLatin1String("8 C"); }, 20000))
        << qPrintable(watched.text()) << " " << QJsonDocument(watched.sources.json()).toJson().constData();
    // One byte past, with its length told.
    const QString large = QStringLiteral(R"({"t": 9, "pad": "%1"})");
    // The "%1" goes when the padding is put in, so the body has large.size() - 2 + n characters,
    // each one byte. With n = limit - large.size() + 3 that is limit + 1: for 262144 bytes and a
    // frame of 21, n is 262126 and the body 19 + 262126 = 262145. The + 2 used further down gives
    // the limit itself.
    back.answer(QStringLiteral("/w"), large.arg(QString(int(TSources::maxAnswerBytes) - large.size() + 3, QLatin1Char('x'))));
    ASSERT_TRUE(waitFor([&] { return watched.errors.size() == 3; }));
    EXPECT_EQ(watched.error(), QStringLiteral("its answer is larger than 256 KiB"));
    // At the limit exactly, it reads.
    back.answer(QStringLiteral("/w"), large.arg(QString(int(TSources::maxAnswerBytes) - large.size() + 2, QLatin1Char('x'))));
    ASSERT_TRUE(waitFor([&] { return watched.text() == QLatin1String("9 C"); })) << qPrintable(watched.error());
}

// A value older than its age is stale: its text, or its own value, with
// the board's clock moved on rather than waited for.
TEST_F(SourcePolling, AnOldValueIsStale)
{
    server.answer(QStringLiteral("/w"), QStringLiteral(R"({"t": 4})"));
    // Two sources read the same address and differ only in how they show age: one by another text,
    // the other by the value its spots take.
    TSourceConfig text = jsonSource(QStringLiteral("s"), server.url(QStringLiteral("/w")));
    text.staleAfterSeconds = 60;
    text.staleText = QStringLiteral("({} C)");
    TSourceConfig dim = jsonSource(QStringLiteral("dim"), server.url(QStringLiteral("/w")));
    dim.staleAfterSeconds = 60;
    dim.staleValue = 9;
    TWatched watched({ text, dim });
    QDateTime now = QDateTime::currentDateTime();
    // The clock reads `now` by reference and stands still until the test moves it, so ages are
    // exact. It is set before start() so that the first values are dated by it too.
    watched.sources.setClock([&now] { return now; });
    QSignalSpy stale(&watched.sources, &TSources::staleChanged);
    ASSERT_TRUE(watched.sources.start());
    // Both must have read a value before the server begins to fail, or one would have nothing that
    // can grow old. The same goes for the two errors awaited next, one from each source.
    ASSERT_TRUE(waitFor([&] { return watched.text() == QLatin1String("4 C") && watched.text(QStringLiteral("dim")) == QLatin1String("4 C"); }));
    server.answer(QStringLiteral("/w"), QStringLiteral("down"), 503);
    ASSERT_TRUE(waitFor([&] { return watched.errors.size() == 2; }));
    // 0 means that no other value is asked for. Failing alone does not change the look; only age
    // does.
    EXPECT_EQ(watched.sources.shownValue(QStringLiteral("dim")), 0);
    // One second past the age of 60. The polls go on failing, so no new answer dates the value
    // anew.
    now = now.addSecs(61);
    ASSERT_TRUE(waitFor([&] { return stale.size() == 2; }));
    // The first source changes its text and keeps 0 as its value; the second keeps its text and
    // takes 9. Each way of showing age must leave the other alone.
    EXPECT_EQ(watched.text(), QStringLiteral("(4 C)"));
    EXPECT_EQ(watched.sources.shownValue(QStringLiteral("s")), 0);
    EXPECT_EQ(watched.text(QStringLiteral("dim")), QStringLiteral("4 C"));
    EXPECT_EQ(watched.sources.shownValue(QStringLiteral("dim")), 9);
    EXPECT_TRUE(watched.sources.json()[0].toObject()[QStringLiteral("stale")].toBool());

    server.answer(QStringLiteral("/w"), QStringLiteral(R"({"t": 3})"));
    ASSERT_TRUE(waitFor([&] { return watched.text() == QLatin1String("3 C"); }));
    // Two changes to stale and two back make four. The text awaited above is only that of "s", and
    // "dim" is polled by itself, so its change back may still be on its way.
    ASSERT_TRUE(waitFor([&] { return stale.size() == 4; }));
    EXPECT_FALSE(stale.last().value(1).toBool());
    EXPECT_EQ(watched.sources.shownValue(QStringLiteral("dim")), 0);
}

TEST_F(SourcePolling, FeedTitlesThatChange)
{
    const auto feed = [](const QStringList& titles) {
        QString items;
        for (const QString& title : titles)
            items += QStringLiteral("<item><title>%1</title></item>").arg(title);
        return QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>%1</channel></rss>").arg(items);
    };
    server.route(QStringLiteral("/feed.xml"), { { QStringLiteral("body"), feed({ QStringLiteral("Rain"), QStringLiteral("Sun"), QStringLiteral("Snow") }) },
                                                { QStringLiteral("type"), QStringLiteral("application/rss+xml") } });
    // The helper's JSON pointer stays in the config, but the kind decides how the answer is read.
    TSourceConfig source = jsonSource(QStringLiteral("s"), server.url(QStringLiteral("/feed.xml")));
    source.kind = TSourceConfig::Kind::Feed;
    source.titles = 2;
    source.format = QStringLiteral("News: {}");
    TWatched watched({ source });
    ASSERT_TRUE(watched.sources.start());
    // The third title is cut by the limit of two. No separator was set, so " +++ " between the
    // titles is the default one.
    ASSERT_TRUE(waitFor([&] { return watched.text() == QLatin1String("News: Rain +++ Sun"); })) << qPrintable(watched.text());
    server.answer(QStringLiteral("/feed.xml"), feed({ QStringLiteral("Fog") }));
    ASSERT_TRUE(waitFor([&] { return watched.text() == QLatin1String("News: Fog"); })) << qPrintable(watched.text());
    server.answer(QStringLiteral("/feed.xml"), QStringLiteral("<rss><channel><item><title>cut off"));
    ASSERT_TRUE(waitFor([&] { return watched.errors.size() == 1; }));
    // The cut feed must not bring "cut off" to the sign: the last whole answer stands.
    EXPECT_EQ(watched.text(), QStringLiteral("News: Fog"));
}

// A CA made for the test, and a certificate it signed for 127.0.0.1.
class TTestCa
{
public:
    // Makes the files with the openssl program, in a folder that goes with this object. A step
    // that fails is told with openssl's own output and ends the chain, and made() is then false.
    TTestCa()
    {
        const auto run = [this](const QStringList& arguments) {
            QProcess openssl;
            // All file names in the commands below are relative, so this is what keeps the keys
            // and certificates inside the temporary folder.
            openssl.setWorkingDirectory(FDir.path());
            openssl.setProcessChannelMode(QProcess::MergedChannels);
            openssl.start(QStringLiteral(OPENSSL_PROGRAM), arguments);
            // A program that cannot be started ends up here as well: the wait then returns false,
            // and the exit code is not asked for.
            const bool ok = openssl.waitForFinished(30000) && openssl.exitCode() == 0;
            if (!ok)
                ADD_FAILURE() << "openssl " << qPrintable(arguments.join(QLatin1Char(' '))) << ": " << openssl.readAll().constData();
            return ok;
        };
        QFile extensions(FDir.filePath(QStringLiteral("server.ext")));
        extensions.open(QIODevice::WriteOnly);
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                         "extendedKeyUsage=serverAuth\n");
        // Closing writes out what is buffered; openssl reads this file in the last step below.
        extensions.close();
        // The order matters: the CA with its key, then the server's key and request, then the CA's
        // signature on that request with the extensions from the file.
        FMade = run({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=panneau test CA", "-keyout", "ca.key",
                      "-out", "ca.pem", "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign" })
            && run({ "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key", "-out", "server.csr" })
            && run({ "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-days", "2",
                     "-extfile", "server.ext", "-out", "server.pem" });
    }
    bool made() const { return FMade; }
    QString path(const QString& name) const { return FDir.filePath(name); }

private:
    QTemporaryDir FDir;
    bool FMade { false };
};

// https with the test CA trusted: a source reads, and follows up to three
// redirects within https, and none to http; an untrusted server is a
// TLS failure.
TEST(SourceTls, TrustsTheCaItIsGivenAndNeverRedirectsToHttp)
{
    // Declared first and so destroyed last: the servers and sources below use files in its folder.
    TTestCa ca;
    ASSERT_TRUE(ca.made());
    TWebServer plain;
    ASSERT_NE(plain.port(), 0);
    plain.answer(QStringLiteral("/w"), QStringLiteral(R"({"t": "plain"})"));
    const auto json = [](const char* text) { return QString::fromUtf8(QJsonDocument(parseJson(text).toObject()).toJson(QJsonDocument::Compact)); };
    // Takes the closing brace off {"status":302} and adds the location, because the port of the
    // plain server is known only now.
    const QString toPlain = json(R"({"status": 302})").chopped(1) + QStringLiteral(",\"location\":\"%1\"}").arg(plain.url(QStringLiteral("/w")).toString());
    QStringList arguments { QStringLiteral("--tls"), ca.path(QStringLiteral("server.pem")), ca.path(QStringLiteral("server.key")),
                            QStringLiteral("--route"), QStringLiteral("/w"), json(R"({"body": "{\"t\": \"secret\"}"})"),
                            QStringLiteral("--route"), QStringLiteral("/down"), toPlain };
    // /r1 → /r2 → /r3 → /w: three redirects; /r0 → /r1: four.
    for (int i = 0; i < 4; ++i) {
        // For i = 0, 1 and 2 the route leads to the next one, and /r3 leads to /w. Starting at /r1
        // passes r1, r2 and r3, three redirects and just allowed; starting at /r0 adds a fourth.
        const QString next = i == 3 ? QStringLiteral("/w") : QStringLiteral("/r%1").arg(i + 1);
        arguments << QStringLiteral("--route") << QStringLiteral("/r%1").arg(i)
                  << QStringLiteral("{\"status\": 301, \"location\": \"%1\"}").arg(next);
    }
    TWebServer tls(arguments);
    ASSERT_NE(tls.port(), 0);

    TSources::Options options;
    options.caFile = ca.path(QStringLiteral("ca.pem"));
    TWatched watched({ jsonSource(QStringLiteral("s"), tls.url(QStringLiteral("/w"), true)),
                       jsonSource(QStringLiteral("three"), tls.url(QStringLiteral("/r1"), true)),
                       jsonSource(QStringLiteral("four"), tls.url(QStringLiteral("/r0"), true)),
                       jsonSource(QStringLiteral("down"), tls.url(QStringLiteral("/down"), true)) },
                     options);
    ASSERT_TRUE(watched.sources.start());
    // Exactly two of the four sources should fail, "four" and "down", while "three" has the
    // longest way to a good answer.
    ASSERT_TRUE(waitFor([&] { return watched.errors.size() == 2 && watched.text(QStringLiteral("three")) == QLatin1String("secret C"); }))
        << qPrintable(watched.error(QStringLiteral("three")));
    EXPECT_EQ(watched.text(), QStringLiteral("secret C")) << qPrintable(watched.error());
    EXPECT_EQ(watched.error(QStringLiteral("four")), QStringLiteral("more than 3 redirects"));
    EXPECT_EQ(watched.error(QStringLiteral("down")), QStringLiteral("a redirect from https to http, which is not followed"));
    // The plain server does have a value at its /w, so "--" here shows that the redirect was
    // refused and not merely complained of.
    EXPECT_EQ(watched.text(QStringLiteral("down")), QStringLiteral("-- C"));

    // The same address that worked above, but without the CA file, so only the certificates
    // trusted by default count and the test CA is not among them.
    TWatched untrusting({ jsonSource(QStringLiteral("s"), tls.url(QStringLiteral("/w"), true)) });
    ASSERT_TRUE(untrusting.sources.start());
    ASSERT_TRUE(waitFor([&] { return untrusting.errors.size() == 1; }));
    EXPECT_TRUE(untrusting.error().startsWith(QLatin1String("TLS: "))) << qPrintable(untrusting.error());
    EXPECT_EQ(untrusting.text(), QStringLiteral("-- C"));

    TSources::Options missing;
    // A private key is a PEM file too, but holds no certificate. The file is checked by start()
    // even though there are no sources, so a wrong CA file is told at the start and not at the
    // first poll.
    missing.caFile = ca.path(QStringLiteral("server.key"));
    TSources refusing({}, missing);
    QString why;
    EXPECT_FALSE(refusing.start(&why));
    EXPECT_TRUE(why.endsWith(QLatin1String("no PEM certificate in it"))) << qPrintable(why);
}

}

int main(int argc, char** argv)
{
    // Must exist before any test runs, since the processes, the network requests and waitFor's
    // event handling need the application object.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
