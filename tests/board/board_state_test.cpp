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
        return TBoardReply::Fail(-1, QString(), QStringLiteral("no answer"));
    return *reply;
}

TBoardMessage Message(const QString& text, const QString& id = QString())
{
    TBoardMessage m;
    m.Spans = { { text, 1, false } };
    m.Id = id;
    return m;
}

TBoardFile TwoZones()
{
    TBoardFile file = BoardFile::DefaultBoard();
    file.Zones = { { QStringLiteral("top"), QRect(0, 0, 64, 4) }, { QStringLiteral("bottom"), QRect(0, 4, 64, 4) } };
    file.Playlists.insert(QStringLiteral("bottom"), { Message(QStringLiteral("START")) });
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
    EXPECT_TRUE(board.Load().isEmpty());
    // The board file's playlist, with an id of the board's.
    ASSERT_EQ(board.Playlist(1).size(), 1);
    EXPECT_EQ(board.Playlist(1)[0].Message.Id, QStringLiteral("m1"));

    const TBoardReply added = Answer([&](TBoardDone done) { board.Add(QStringLiteral("top"), Message(QStringLiteral("HELLO")), done); });
    ASSERT_EQ(added.Status, 201);
    const QString id = added.Body.toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(id, QStringLiteral("m2"));
    EXPECT_EQ(Answer([&](TBoardDone done) { board.Add(QStringLiteral("0"), Message(QStringLiteral("MINE"), QStringLiteral("mine")), done); }).Status, 201);
    EXPECT_EQ(Answer([&](TBoardDone done) { board.SetLook(BoardLook::Read(QByteArray(R"({"brightness": 40})")).Value(), done); }).Status, 200);

    // A second board on the same file sees all of it.
    TBoard again(TwoZones(), TStateStore(StatePath()));
    EXPECT_TRUE(again.Load().isEmpty());
    ASSERT_EQ(again.Playlist(0).size(), 2);
    EXPECT_EQ(again.Playlist(0)[0].Message.Text(), QStringLiteral("HELLO"));
    EXPECT_EQ(again.Playlist(0)[1].Message.Id, QStringLiteral("mine"));
    EXPECT_EQ(again.Look().Brightness, 40);
    // Ids are never given twice, across restarts too.
    EXPECT_EQ(Answer([&](TBoardDone done) { again.Add(QStringLiteral("top"), Message(QStringLiteral("X")), done); })
                  .Body.toObject().value(QStringLiteral("id")).toString(),
              QStringLiteral("m3"));
}

TEST_F(BoardState, ZonesByNameOrIndexAndErrors)
{
    TBoard board(TwoZones(), TStateStore(StatePath()));
    board.Load();
    EXPECT_EQ(board.ZoneIndex(QStringLiteral("bottom")), 1);
    EXPECT_EQ(board.ZoneIndex(QStringLiteral("1")), 1);
    EXPECT_EQ(board.ZoneIndex(QStringLiteral("01")), -1);
    EXPECT_EQ(board.ZoneIndex(QStringLiteral("2")), -1);
    const auto add = [&](const QString& zone, const TBoardMessage& m) { return Answer([&](TBoardDone d) { board.Add(zone, m, d); }); };
    const auto remove = [&](const QString& id) { return Answer([&](TBoardDone d) { board.Remove(QStringLiteral("top"), id, d); }); };
    EXPECT_EQ(add(QStringLiteral("side"), Message(QStringLiteral("A"))).Status, 404);
    EXPECT_EQ(remove(QStringLiteral("nothing")).Status, 404);
    add(QStringLiteral("top"), Message(QStringLiteral("A"), QStringLiteral("a")));
    const TBoardReply twice = add(QStringLiteral("top"), Message(QStringLiteral("B"), QStringLiteral("a")));
    EXPECT_EQ(twice.Status, 400);
    EXPECT_EQ(twice.Error.Field, QStringLiteral("id"));
    EXPECT_EQ(remove(QStringLiteral("a")).Status, 204);
    EXPECT_TRUE(board.Playlist(0).isEmpty());
    EXPECT_EQ(Answer([&](TBoardDone d) { board.Set(QStringLiteral("bottom"), { Message(QStringLiteral("P")), Message(QStringLiteral("Q")) }, d); }).Status, 200);
    EXPECT_EQ(board.Playlist(1).size(), 2);
    EXPECT_EQ(Answer([&](TBoardDone d) { board.Clear(QStringLiteral("bottom"), d); }).Status, 204);
    EXPECT_TRUE(board.Playlist(1).isEmpty());
}

// Changes taken while a write is in flight: each is checked against the
// ones before it, shown only once the file holds it, answered only then,
// and told to watchers one by one.
TEST_F(BoardState, ChangesInFlightAreAnsweredWhenTheFileHoldsThem)
{
    TBoard board(TwoZones(), TStateStore(StatePath()));
    board.Load();
    QSignalSpy events(&board, &TBoard::Event);
    QStringList onDisk;
    int answered = 0;
    // What the file holds when an answer is given.
    const auto check = [&](const QString& what, const std::function<bool(const TBoardState&)>& holds) {
        return [&, what, holds](const TBoardReply& reply) {
            ++answered;
            EXPECT_TRUE(reply.Ok()) << what.toStdString() << ": " << reply.Error.Message.toStdString();
            QString report;
            const TBoardState state = TStateStore(StatePath()).Load(board.File().Assets, &report);
            EXPECT_TRUE(holds(state)) << what.toStdString() << " was answered before the file held it";
        };
    };
    const auto ids = [](const TBoardState& state) {
        QStringList list;
        for (const TStoredMessage& stored : state.Playlists.value(QStringLiteral("top")))
            list.append(stored.Message.Id);
        return list;
    };
    // An add is in the file, or a later add is (which holds a1's removal
    // after it, when both go into one write).
    for (int i = 0; i < 5; ++i) {
        const QString id = QStringLiteral("a%1").arg(i);
        board.Add(QStringLiteral("top"), Message(id, id), check(id, [=](const TBoardState& s) {
            for (int j = i; j < 5; ++j) {
                if (ids(s).contains(QStringLiteral("a%1").arg(j)))
                    return true;
            }
            return false;
        }));
    }
    // Against the changes before it, not yet written: a1 is there to take
    // away, a0 is there to refuse twice.
    board.Remove(QStringLiteral("top"), QStringLiteral("a1"),
                 check(QStringLiteral("remove a1"), [=](const TBoardState& s) { return !ids(s).contains(QStringLiteral("a1")); }));
    std::optional<TBoardReply> twice;
    board.Add(QStringLiteral("top"), Message(QStringLiteral("again"), QStringLiteral("a0")), [&](const TBoardReply& r) { twice = r; });
    ASSERT_TRUE(twice.has_value()) << "a refusal waits for no write";
    EXPECT_EQ(twice->Status, 400);
    board.SetLook(BoardLook::Read(QByteArray(R"({"brightness": 20})")).Value(),
                  check(QStringLiteral("look"), [](const TBoardState& s) { return s.Look.Brightness == 20; }));
    // Nothing shown before the file holds it.
    EXPECT_TRUE(board.Writing());
    EXPECT_TRUE(board.Playlist(0).isEmpty());

    ASSERT_TRUE(Until([&] { return answered == 7; })) << answered << " of 7 answered";
    EXPECT_FALSE(board.Writing());
    QStringList shown;
    for (const TStoredMessage& stored : board.Playlist(0))
        shown.append(stored.Message.Id);
    EXPECT_EQ(shown, (QStringList { "a0", "a2", "a3", "a4" }));
    EXPECT_EQ(board.Look().Brightness, 20);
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
    board.Load();
    ASSERT_EQ(Answer([&](TBoardDone d) { board.Add(QStringLiteral("top"), Message(QStringLiteral("KEPT"), QStringLiteral("kept")), d); }).Status, 201);
    // The state's folder would have to be made inside a plain file.
    const QString folder = QFileInfo(StatePath()).absolutePath();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QSignalSpy changed(&board, &TBoard::PlaylistChanged);
    QSignalSpy looked(&board, &TBoard::LookChanged);
    QList<int> statuses;
    const auto note = [&](const TBoardReply& r) { statuses.append(r.Status); };
    board.Add(QStringLiteral("top"), Message(QStringLiteral("LOST")), note);
    board.Remove(QStringLiteral("top"), QStringLiteral("kept"), note);
    board.SetLook(BoardLook::Read(QByteArray(R"({"brightness": 10})")).Value(), note);
    ASSERT_TRUE(Until([&] { return statuses.size() == 3; }));
    EXPECT_EQ(statuses, (QList<int> { 500, 500, 500 }));
    ASSERT_EQ(board.Playlist(0).size(), 1);
    EXPECT_EQ(board.Playlist(0)[0].Message.Id, QStringLiteral("kept"));
    EXPECT_FALSE(board.Look().Brightness.has_value());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(looked.count(), 0);

    // The folder can be made again: the next change is kept, and none of
    // the refused ones with it.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_EQ(Answer([&](TBoardDone d) { board.Add(QStringLiteral("top"), Message(QStringLiteral("NEXT"), QStringLiteral("next")), d); }).Status, 201);
    TBoard again(TwoZones(), TStateStore(StatePath()));
    again.Load();
    QStringList texts;
    for (const TStoredMessage& stored : again.Playlist(0))
        texts.append(stored.Message.Text());
    EXPECT_EQ(texts, (QStringList { "KEPT", "NEXT" }));
    EXPECT_FALSE(again.Look().Brightness.has_value());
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
        const QStringList report = board.Load();
        const QString copy = board.BoardJson().value(QStringLiteral("state")).toObject().value(QStringLiteral("brokenCopy")).toString();
        EXPECT_TRUE(copy.startsWith(StatePath() + QStringLiteral(".broken-"))) << c.Name << ": " << copy.toStdString();
        ASSERT_EQ(report.size(), 1) << c.Name;
        EXPECT_TRUE(report[0].contains(copy)) << c.Name << ": " << report[0].toStdString();
        EXPECT_FALSE(QFile::exists(StatePath())) << c.Name;
        EXPECT_FALSE(kept.contains(copy)) << c.Name << " was kept over an earlier one";
        kept.append(copy);
        // Empty but for the board file's own playlists.
        EXPECT_TRUE(board.Playlist(0).isEmpty()) << c.Name;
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
        const TBoardRead<TBoardState> read = ::BoardState::Read(bytes, TBoardAssets(), &dropped);
        ASSERT_TRUE(read.Ok()) << c.Name << ": " << read.Error().Text().toStdString();
        ASSERT_EQ(dropped.size(), 1) << c.Name;
        EXPECT_TRUE(dropped[0].startsWith(QLatin1String(c.Reason))) << c.Name << ": " << dropped[0].toStdString();
        const QList<TStoredMessage> kept = read.Value().Playlists.value(QStringLiteral("top"));
        ASSERT_EQ(kept.size(), 1) << c.Name;
        EXPECT_EQ(kept[0].Message.Id, QStringLiteral("b"));
        EXPECT_EQ(kept[0].Expires, qint64(1) << 53);
    }
}

// A zone taken out of the board file keeps its playlist in the state,
// through later writes, and shows it again when the zone is back.
TEST_F(BoardState, AZoneTheBoardFileLostKeepsItsMessages)
{
    {
        TBoard board(TwoZones(), TStateStore(StatePath()));
        board.Load();
        for (const char* id : { "x", "y" })
            ASSERT_EQ(Answer([&](TBoardDone d) { board.Add(QStringLiteral("top"), Message(QString::fromLatin1(id), QString::fromLatin1(id)), d); }).Status, 201);
    }
    TBoardFile renamed = TwoZones();
    renamed.Zones[0].Name = QStringLiteral("upper");
    {
        TBoard board(renamed, TStateStore(StatePath()));
        const QStringList report = board.Load();
        ASSERT_EQ(report.size(), 1);
        EXPECT_TRUE(report[0].contains(QLatin1String("\"top\""))) << report[0].toStdString();
        EXPECT_EQ(board.Orphans(), (QMap<QString, QStringList> { { QStringLiteral("top"), { "x", "y" } } }));
        const QJsonObject orphans = board.BoardJson().value(QStringLiteral("state")).toObject().value(QStringLiteral("orphans")).toObject();
        EXPECT_EQ(orphans.value(QStringLiteral("top")).toArray(), (QJsonArray { "x", "y" }));
        EXPECT_TRUE(board.Playlist(0).isEmpty());
        // A write for another zone keeps them.
        ASSERT_EQ(Answer([&](TBoardDone d) { board.Add(QStringLiteral("upper"), Message(QStringLiteral("NEW")), d); }).Status, 201);
        EXPECT_EQ(Answer([&](TBoardDone d) { board.Add(QStringLiteral("top"), Message(QStringLiteral("NO")), d); }).Status, 404);
    }
    // Back again: "upper" is the one kept aside now.
    TBoard back(TwoZones(), TStateStore(StatePath()));
    EXPECT_EQ(back.Load().size(), 1);
    EXPECT_EQ(back.Orphans().keys(), QStringList { "upper" });
    QStringList ids;
    for (const TStoredMessage& stored : back.Playlist(0))
        ids.append(stored.Message.Id);
    EXPECT_EQ(ids, (QStringList { "x", "y" }));
}

TEST_F(BoardState, LifetimesEndAtTheirMomentAcrossRestarts)
{
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'000'000);
    TBoard board(TwoZones(), TStateStore(StatePath()));
    board.SetClock([&] { return now; });
    board.Load();
    TBoardMessage brief = Message(QStringLiteral("BRIEF"));
    brief.Lifetime = 5000;
    board.Add(QStringLiteral("top"), brief, nullptr);
    board.Add(QStringLiteral("top"), Message(QStringLiteral("STAYS")), nullptr);
    ASSERT_TRUE(Until([&] { return !board.Writing(); }));
    now = now.addMSecs(4000);
    EXPECT_EQ(board.Expire(), 1'005'000);
    EXPECT_FALSE(board.Writing());
    EXPECT_EQ(board.Playlist(0).size(), 2);

    TBoard restarted(TwoZones(), TStateStore(StatePath()));
    restarted.SetClock([&] { return now; });
    restarted.Load();
    now = now.addMSecs(1000);
    EXPECT_EQ(restarted.Expire(), 0);
    ASSERT_TRUE(Until([&] { return !restarted.Writing(); }));
    ASSERT_EQ(restarted.Playlist(0).size(), 1);
    EXPECT_EQ(restarted.Playlist(0)[0].Message.Text(), QStringLiteral("STAYS"));
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
