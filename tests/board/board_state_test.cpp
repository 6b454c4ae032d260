// What a board keeps: its operations on playlists and look, the state
// file they write before answering, and a state file that cannot be read.

#include <board.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Panneau;

namespace {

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

    const TBoardReply added = board.Add(QStringLiteral("top"), Message(QStringLiteral("HELLO")));
    ASSERT_EQ(added.Status, 201);
    const QString id = added.Body.toObject().value(QStringLiteral("id")).toString();
    EXPECT_EQ(id, QStringLiteral("m2"));
    EXPECT_EQ(board.Add(QStringLiteral("0"), Message(QStringLiteral("MINE"), QStringLiteral("mine"))).Status, 201);
    EXPECT_EQ(board.SetLook(BoardLook::Read(QByteArray(R"({"brightness": 40})")).Value()).Status, 200);

    // A second board on the same file sees all of it.
    TBoard again(TwoZones(), TStateStore(StatePath()));
    EXPECT_TRUE(again.Load().isEmpty());
    ASSERT_EQ(again.Playlist(0).size(), 2);
    EXPECT_EQ(again.Playlist(0)[0].Message.Text(), QStringLiteral("HELLO"));
    EXPECT_EQ(again.Playlist(0)[1].Message.Id, QStringLiteral("mine"));
    EXPECT_EQ(again.Look().Brightness, 40);
    // Ids are never given twice, across restarts too.
    EXPECT_EQ(again.Add(QStringLiteral("top"), Message(QStringLiteral("X"))).Body.toObject().value(QStringLiteral("id")).toString(),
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
    EXPECT_EQ(board.Add(QStringLiteral("side"), Message(QStringLiteral("A"))).Status, 404);
    EXPECT_EQ(board.Remove(QStringLiteral("top"), QStringLiteral("nothing")).Status, 404);
    board.Add(QStringLiteral("top"), Message(QStringLiteral("A"), QStringLiteral("a")));
    const TBoardReply twice = board.Add(QStringLiteral("top"), Message(QStringLiteral("B"), QStringLiteral("a")));
    EXPECT_EQ(twice.Status, 400);
    EXPECT_EQ(twice.Error.Field, QStringLiteral("id"));
    EXPECT_EQ(board.Remove(QStringLiteral("top"), QStringLiteral("a")).Status, 204);
    EXPECT_TRUE(board.Playlist(0).isEmpty());
    EXPECT_EQ(board.Set(QStringLiteral("bottom"), { Message(QStringLiteral("P")), Message(QStringLiteral("Q")) }).Status, 200);
    EXPECT_EQ(board.Playlist(1).size(), 2);
    EXPECT_EQ(board.Clear(QStringLiteral("bottom")).Status, 204);
    EXPECT_TRUE(board.Playlist(1).isEmpty());
}

TEST_F(BoardState, AChangeThatCannotBeWrittenIsUndone)
{
    // The state's folder would have to be made inside a plain file.
    QFile blocker(FDir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TBoard board(TwoZones(), TStateStore(FDir.filePath(QStringLiteral("file/board.json"))));
    board.Load();
    QSignalSpy changed(&board, &TBoard::PlaylistChanged);
    const TBoardReply reply = board.Add(QStringLiteral("top"), Message(QStringLiteral("A")));
    EXPECT_EQ(reply.Status, 500);
    EXPECT_TRUE(board.Playlist(0).isEmpty());
    EXPECT_EQ(changed.count(), 0);
}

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
    for (const auto& c : cases) {
        QFile::remove(StatePath() + QStringLiteral(".broken"));
        {
            TBoard writer(TwoZones(), TStateStore(StatePath()));
            writer.Load();
        }
        QFile file(StatePath());
        QDir().mkpath(QFileInfo(StatePath()).absolutePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.Bytes);
        file.close();

        TBoard board(TwoZones(), TStateStore(StatePath()));
        const QString report = board.Load();
        EXPECT_TRUE(report.contains(QLatin1String(".broken"))) << c.Name << ": " << report.toStdString();
        EXPECT_FALSE(QFile::exists(StatePath())) << c.Name;
        QFile aside(StatePath() + QStringLiteral(".broken"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << c.Name;
        EXPECT_EQ(aside.readAll(), c.Bytes) << c.Name;
        // Empty but for the board file's own playlists.
        EXPECT_TRUE(board.Playlist(0).isEmpty()) << c.Name;
    }
}

TEST_F(BoardState, LifetimesEndAtTheirMomentAcrossRestarts)
{
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'000'000);
    TBoard board(TwoZones(), TStateStore(StatePath()));
    board.SetClock([&] { return now; });
    board.Load();
    TBoardMessage brief = Message(QStringLiteral("BRIEF"));
    brief.Lifetime = 5000;
    board.Add(QStringLiteral("top"), brief);
    board.Add(QStringLiteral("top"), Message(QStringLiteral("STAYS")));
    now = now.addMSecs(4000);
    EXPECT_EQ(board.Expire(), 1'005'000);
    EXPECT_EQ(board.Playlist(0).size(), 2);

    TBoard restarted(TwoZones(), TStateStore(StatePath()));
    restarted.SetClock([&] { return now; });
    restarted.Load();
    now = now.addMSecs(1000);
    EXPECT_EQ(restarted.Expire(), 0);
    ASSERT_EQ(restarted.Playlist(0).size(), 1);
    EXPECT_EQ(restarted.Playlist(0)[0].Message.Text(), QStringLiteral("STAYS"));
}

}
