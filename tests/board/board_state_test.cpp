// What a board keeps: its operations on playlists and look, the state
// file they write (on a thread of its own) before answering, several
// changes in one write, a write that fails, and a state file that cannot
// be read.

#include <board.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Panneau;

namespace {

// Runs the event loop until `done` holds or 10 s pass.
bool Until(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// One operation to its answer.
TBoardReply Answer(const std::function<void(TBoardDone)>& operation)
{
    std::optional<TBoardReply> reply;
    operation([&](const TBoardReply& r) { reply = r; });
    if (!Until([&] { return reply.has_value(); }))
        return TBoardReply::fail(-1, QString(), QStringLiteral("no answer"));
    return *reply;
}

TBoardMessage Message(const QString& text, const QString& id = QString())
{
    TBoardMessage m;
    m.spans = { { text, 1, false } };
    m.id = id;
    return m;
}

TBoardFile TwoZones()
{
    TBoardFile file = BoardFile::defaultBoard();
    file.zones = { { QStringLiteral("top"), QRect(0, 0, 64, 4) }, { QStringLiteral("bottom"), QRect(0, 4, 64, 4) } };
    file.playlists.insert(QStringLiteral("bottom"), { Message(QStringLiteral("START")) });
    return file;
}

class BoardState : public testing::Test
{
protected:
    QString StatePath() const { return FDir.filePath(QStringLiteral("state/board.json")); }
    QTemporaryDir FDir;
};

TEST_F(BoardState, EveryChangeIsInTheFileBeforeTheAnswer)
{
    TBoard board(TwoZones(), TStateStore(StatePath()));
    EXPECT_TRUE(board.load().isEmpty());
    // The board file's playlist, with an id of the board's.
    ASSERT_EQ(board.playlist(1).size(), 1);
    EXPECT_EQ(board.playlist(1)[0].message.id, QStringLiteral("m1"));

    const TBoardReply added = Answer([&](TBoardDone done) { board.add(QStringLiteral("top"), Message(QStringLiteral("HELLO")), done); });
    ASSERT_EQ(added.status, 201);
    const QString id = added.body.toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(id, QStringLiteral("m2"));
    EXPECT_EQ(Answer([&](TBoardDone done) { board.add(QStringLiteral("0"), Message(QStringLiteral("MINE"), QStringLiteral("mine")), done); }).status, 201);
    EXPECT_EQ(Answer([&](TBoardDone done) { board.setLook(BoardLook::read(QByteArray(R"({"brightness": 40})")).value(), done); }).status, 200);

    // A second board on the same file sees all of it.
    TBoard again(TwoZones(), TStateStore(StatePath()));
    EXPECT_TRUE(again.load().isEmpty());
    ASSERT_EQ(again.playlist(0).size(), 2);
    EXPECT_EQ(again.playlist(0)[0].message.text(), QStringLiteral("HELLO"));
    EXPECT_EQ(again.playlist(0)[1].message.id, QStringLiteral("mine"));
    EXPECT_EQ(again.look().brightness, 40);
    // Ids are never given twice, across restarts too.
    EXPECT_EQ(Answer([&](TBoardDone done) { again.add(QStringLiteral("top"), Message(QStringLiteral("X")), done); })
                  .body.toObject().value(QStringLiteral("id")).toString(),
              QStringLiteral("m3"));
}

TEST_F(BoardState, ZonesByNameOrIndexAndErrors)
{
    TBoard board(TwoZones(), TStateStore(StatePath()));
    board.load();
    EXPECT_EQ(board.zoneIndex(QStringLiteral("bottom")), 1);
    EXPECT_EQ(board.zoneIndex(QStringLiteral("1")), 1);
    EXPECT_EQ(board.zoneIndex(QStringLiteral("01")), -1);
    EXPECT_EQ(board.zoneIndex(QStringLiteral("2")), -1);
    const auto add = [&](const QString& zone, const TBoardMessage& m) { return Answer([&](TBoardDone d) { board.add(zone, m, d); }); };
    const auto remove = [&](const QString& id) { return Answer([&](TBoardDone d) { board.remove(QStringLiteral("top"), id, d); }); };
    EXPECT_EQ(add(QStringLiteral("side"), Message(QStringLiteral("A"))).status, 404);
    EXPECT_EQ(remove(QStringLiteral("nothing")).status, 404);
    add(QStringLiteral("top"), Message(QStringLiteral("A"), QStringLiteral("a")));
    const TBoardReply twice = add(QStringLiteral("top"), Message(QStringLiteral("B"), QStringLiteral("a")));
    EXPECT_EQ(twice.status, 400);
    EXPECT_EQ(twice.error.field, QStringLiteral("id"));
    EXPECT_EQ(remove(QStringLiteral("a")).status, 204);
    EXPECT_TRUE(board.playlist(0).isEmpty());
    EXPECT_EQ(Answer([&](TBoardDone d) { board.set(QStringLiteral("bottom"), { Message(QStringLiteral("P")), Message(QStringLiteral("Q")) }, d); }).status, 200);
    EXPECT_EQ(board.playlist(1).size(), 2);
    EXPECT_EQ(Answer([&](TBoardDone d) { board.clear(QStringLiteral("bottom"), d); }).status, 204);
    EXPECT_TRUE(board.playlist(1).isEmpty());
}

// Changes taken while a write is in flight: each is checked against the
// ones before it, shown only once the file holds it, answered only then,
// and told to watchers one by one.
TEST_F(BoardState, ChangesInFlightAreAnsweredWhenTheFileHoldsThem)
{
    TBoard board(TwoZones(), TStateStore(StatePath()));
    board.load();
    QSignalSpy events(&board, &TBoard::eventOccurred);
    QStringList onDisk;
    int answered = 0;
    // What the file holds when an answer is given.
    const auto check = [&](const QString& what, const std::function<bool(const TBoardState&)>& holds) {
        return [&, what, holds](const TBoardReply& reply) {
            ++answered;
            EXPECT_TRUE(reply.ok()) << what.toStdString() << ": " << reply.error.message.toStdString();
            QString report;
            const TBoardState state = TStateStore(StatePath()).load(board.file().assets, &report);
            EXPECT_TRUE(holds(state)) << what.toStdString() << " was answered before the file held it";
        };
    };
    const auto ids = [](const TBoardState& state) {
        QStringList list;
        for (const TStoredMessage& stored : state.playlists.value(QStringLiteral("top")))
            list.append(stored.message.id);
        return list;
    };
    // An add is in the file, or a later add is (which holds a1's removal
    // after it, when both go into one write).
    for (int i = 0; i < 5; ++i) {
        const QString id = QStringLiteral("a%1").arg(i);
        board.add(QStringLiteral("top"), Message(id, id), check(id, [=](const TBoardState& s) {
            for (int j = i; j < 5; ++j) {
                if (ids(s).contains(QStringLiteral("a%1").arg(j)))
                    return true;
            }
            return false;
        }));
    }
    // Against the changes before it, not yet written: a1 is there to take
    // away, a0 is there to refuse twice.
    board.remove(QStringLiteral("top"), QStringLiteral("a1"),
                 check(QStringLiteral("remove a1"), [=](const TBoardState& s) { return !ids(s).contains(QStringLiteral("a1")); }));
    std::optional<TBoardReply> twice;
    board.add(QStringLiteral("top"), Message(QStringLiteral("again"), QStringLiteral("a0")), [&](const TBoardReply& r) { twice = r; });
    ASSERT_TRUE(twice.has_value()) << "a refusal waits for no write";
    EXPECT_EQ(twice->status, 400);
    board.setLook(BoardLook::read(QByteArray(R"({"brightness": 20})")).value(),
                  check(QStringLiteral("look"), [](const TBoardState& s) { return s.look.brightness == 20; }));
    // Nothing shown before the file holds it.
    EXPECT_TRUE(board.writing());
    EXPECT_TRUE(board.playlist(0).isEmpty());

    ASSERT_TRUE(Until([&] { return answered == 7; })) << answered << " of 7 answered";
    EXPECT_FALSE(board.writing());
    QStringList shown;
    for (const TStoredMessage& stored : board.playlist(0))
        shown.append(stored.message.id);
    EXPECT_EQ(shown, (QStringList { "a0", "a2", "a3", "a4" }));
    EXPECT_EQ(board.look().brightness, 20);
    // One event a change, each with the playlist as that change left it.
    ASSERT_EQ(events.count(), 7);
    const QStringList after[] = { { "a0" }, { "a0", "a1" }, { "a0", "a1", "a2" }, { "a0", "a1", "a2", "a3" },
                                  { "a0", "a1", "a2", "a3", "a4" }, { "a0", "a2", "a3", "a4" } };
    for (int i = 0; i < 6; ++i) {
        QStringList told;
        for (const QJsonValue& id : events[i][0].toJsonObject().value(QStringLiteral("ids")).toArray())
            told.append(id.toString());
        EXPECT_EQ(told, after[i]) << "event " << i;
    }
    EXPECT_EQ(events[6][0].toJsonObject().value(QStringLiteral("event")).toString(), QStringLiteral("look"));
}

// A write that fails undoes its changes and the ones taken after them,
// all answered 500; the board goes on as before, and writes again when
// it can.
TEST_F(BoardState, AChangeThatCannotBeWrittenIsUndone)
{
    TBoard board(TwoZones(), TStateStore(StatePath()));
    board.load();
    ASSERT_EQ(Answer([&](TBoardDone d) { board.add(QStringLiteral("top"), Message(QStringLiteral("KEPT"), QStringLiteral("kept")), d); }).status, 201);
    // The state's folder would have to be made inside a plain file.
    const QString folder = QFileInfo(StatePath()).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QSignalSpy changed(&board, &TBoard::playlistChanged);
    QSignalSpy looked(&board, &TBoard::lookChanged);
    QList<int> statuses;
    const auto note = [&](const TBoardReply& r) { statuses.append(r.status); };
    board.add(QStringLiteral("top"), Message(QStringLiteral("LOST")), note);
    board.remove(QStringLiteral("top"), QStringLiteral("kept"), note);
    board.setLook(BoardLook::read(QByteArray(R"({"brightness": 10})")).value(), note);
    ASSERT_TRUE(Until([&] { return statuses.size() == 3; }));
    EXPECT_EQ(statuses, (QList<int> { 500, 500, 500 }));
    ASSERT_EQ(board.playlist(0).size(), 1);
    EXPECT_EQ(board.playlist(0)[0].message.id, QStringLiteral("kept"));
    EXPECT_FALSE(board.look().brightness.has_value());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(looked.count(), 0);

    // The folder can be made again: the next change is kept, and none of
    // the refused ones with it.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_EQ(Answer([&](TBoardDone d) { board.add(QStringLiteral("top"), Message(QStringLiteral("NEXT"), QStringLiteral("next")), d); }).status, 201);
    TBoard again(TwoZones(), TStateStore(StatePath()));
    again.load();
    QStringList texts;
    for (const TStoredMessage& stored : again.playlist(0))
        texts.append(stored.message.text());
    EXPECT_EQ(texts, (QStringList { "KEPT", "NEXT" }));
    EXPECT_FALSE(again.look().brightness.has_value());
}

// Every broken file is kept, each under a name of its own: a second
// broken start must not take the first one's data with it.
TEST_F(BoardState, ABrokenFileIsKeptAsideAndTheBoardStartsEmpty)
{
    const struct
    {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        { "truncated", R"({"version": 1, "playlists": {"top": [)" },
        { "wrong shape", R"({"version": 1, "playlists": []})" },
        { "another version", R"({"version": 7})" },
        { "binary", QByteArray("\x00\xff\x13", 3) },
    };
    QStringList kept;
    for (const auto& c : cases) {
        QFile file(StatePath());
        QDir().mkpath(QFileInfo(StatePath()).absolutePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Bytes);
        file.close();

        TBoard board(TwoZones(), TStateStore(StatePath()));
        const QStringList report = board.load();
        const QString copy = board.boardJson().value(QStringLiteral("state")).toObject().value(QStringLiteral("brokenCopy")).toString();
        EXPECT_TRUE(copy.startsWith(StatePath() + QStringLiteral(".broken-"))) << c.Name << ": " << copy.toStdString();
        ASSERT_EQ(report.size(), 1) << c.Name;
        EXPECT_TRUE(report[0].contains(copy)) << c.Name << ": " << report[0].toStdString();
        EXPECT_FALSE(QFile::exists(StatePath())) << c.Name;
        EXPECT_FALSE(kept.contains(copy)) << c.Name << " was kept over an earlier one";
        kept.append(copy);
        // Empty but for the board file's own playlists.
        EXPECT_TRUE(board.playlist(0).isEmpty()) << c.Name;
    }
    for (int i = 0; i < kept.size(); ++i) {
        QFile aside(kept[i]);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << cases[i].Name;
        EXPECT_EQ(aside.readAll(), cases[i].Bytes) << cases[i].Name;
    }
}

// A stored message that does not read is left out and named with why;
// the rest of the file still reads.
TEST(StateRead, AMessageThatDoesNotReadIsNamedWithWhy)
{
    const struct
    {
        const char* Name;
        const char* Entry;
        const char* Reason;
    } cases[] = {
        { "expires beyond any moment", R"({"message": {"id": "a", "text": "A"}, "expires": 1e300})", "playlists.top[0].expires" },
        { "expires negative", R"({"message": {"id": "a", "text": "A"}, "expires": -5})", "playlists.top[0].expires" },
        { "expires not whole", R"({"message": {"id": "a", "text": "A"}, "expires": 1.5})", "playlists.top[0].expires" },
        { "no id", R"({"message": {"text": "A"}})", "playlists.top[0].message: has no id" },
        { "not an object", R"("A")", "playlists.top[0]: must be an object" },
    };
    for (const auto& c : cases) {
        const QByteArray bytes = QByteArray(R"({"version": 1, "playlists": {"top": [)") + c.Entry
            + R"(, {"message": {"id": "b", "text": "B"}, "expires": 9007199254740992}]}})";
        QStringList dropped;
        const TBoardRead<TBoardState> read = ::BoardState::read(bytes, TBoardAssets(), &dropped);
        ASSERT_TRUE(read.ok()) << c.Name << ": " << read.error().text().toStdString();
        ASSERT_EQ(dropped.size(), 1) << c.Name;
        EXPECT_TRUE(dropped[0].startsWith(QLatin1String(c.Reason))) << c.Name << ": " << dropped[0].toStdString();
        const QList<TStoredMessage> kept = read.value().playlists.value(QStringLiteral("top"));
        ASSERT_EQ(kept.size(), 1) << c.Name;
        EXPECT_EQ(kept[0].message.id, QStringLiteral("b"));
        EXPECT_EQ(kept[0].expires, qint64(1) << 53);
    }
}

// A zone taken out of the board file keeps its playlist in the state,
// through later writes, and shows it again when the zone is back.
TEST_F(BoardState, AZoneTheBoardFileLostKeepsItsMessages)
{
    {
        TBoard board(TwoZones(), TStateStore(StatePath()));
        board.load();
        for (const char* id : { "x", "y" })
            ASSERT_EQ(Answer([&](TBoardDone d) { board.add(QStringLiteral("top"), Message(QString::fromLatin1(id), QString::fromLatin1(id)), d); }).status, 201);
    }
    TBoardFile renamed = TwoZones();
    renamed.zones[0].name = QStringLiteral("upper");
    {
        TBoard board(renamed, TStateStore(StatePath()));
        const QStringList report = board.load();
        ASSERT_EQ(report.size(), 1);
        EXPECT_TRUE(report[0].contains(QLatin1String("\"top\""))) << report[0].toStdString();
        EXPECT_EQ(board.orphans(), (QMap<QString, QStringList> { { QStringLiteral("top"), { "x", "y" } } }));
        const QJsonObject orphans = board.boardJson().value(QStringLiteral("state")).toObject().value(QStringLiteral("orphans")).toObject();
        EXPECT_EQ(orphans.value(QStringLiteral("top")).toArray(), (QJsonArray { "x", "y" }));
        EXPECT_TRUE(board.playlist(0).isEmpty());
        // A write for another zone keeps them.
        ASSERT_EQ(Answer([&](TBoardDone d) { board.add(QStringLiteral("upper"), Message(QStringLiteral("NEW")), d); }).status, 201);
        EXPECT_EQ(Answer([&](TBoardDone d) { board.add(QStringLiteral("top"), Message(QStringLiteral("NO")), d); }).status, 404);
    }
    // Back again: "upper" is the one kept aside now.
    TBoard back(TwoZones(), TStateStore(StatePath()));
    EXPECT_EQ(back.load().size(), 1);
    EXPECT_EQ(back.orphans().keys(), QStringList { "upper" });
    QStringList ids;
    for (const TStoredMessage& stored : back.playlist(0))
        ids.append(stored.message.id);
    EXPECT_EQ(ids, (QStringList { "x", "y" }));
}

TEST_F(BoardState, LifetimesEndAtTheirMomentAcrossRestarts)
{
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'000'000);
    TBoard board(TwoZones(), TStateStore(StatePath()));
    board.setClock([&] { return now; });
    board.load();
    TBoardMessage brief = Message(QStringLiteral("BRIEF"));
    brief.lifetime = 5000;
    board.add(QStringLiteral("top"), brief, nullptr);
    board.add(QStringLiteral("top"), Message(QStringLiteral("STAYS")), nullptr);
    ASSERT_TRUE(Until([&] { return !board.writing(); }));
    now = now.addMSecs(4000);
    EXPECT_EQ(board.expire(), 1'005'000);
    EXPECT_FALSE(board.writing());
    EXPECT_EQ(board.playlist(0).size(), 2);

    TBoard restarted(TwoZones(), TStateStore(StatePath()));
    restarted.setClock([&] { return now; });
    restarted.load();
    now = now.addMSecs(1000);
    EXPECT_EQ(restarted.expire(), 0);
    ASSERT_TRUE(Until([&] { return !restarted.writing(); }));
    ASSERT_EQ(restarted.playlist(0).size(), 1);
    EXPECT_EQ(restarted.playlist(0)[0].message.text(), QStringLiteral("STAYS"));
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
