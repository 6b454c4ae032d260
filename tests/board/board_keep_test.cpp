// What panneau-board keeps, run as a program: a disk that fills up under
// it, state files that do not read, zones the board file lost, two boards
// on one state file, and what it prints before it needs a display.

#include "board_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

QStringList Listen(const QString& state, QStringList more = {})
{
    return QStringList { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"), state } + more;
}

QStringList Ids(const QJsonValue& zone)
{
    QStringList ids;
    for (const QJsonValue& message : zone[QStringLiteral("messages")].toArray())
        ids.append(message[QStringLiteral("id")].toString());
    return ids;
}

QStringList IdsInFile(const QString& state, const QString& zone)
{
    QFile file(state);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (const QJsonValue& entry : root[QStringLiteral("playlists")][zone].toArray())
        ids.append(entry[QStringLiteral("message")][QStringLiteral("id")].toString());
    return ids;
}

// A full disk: every change the board answered 201 is in the file, and
// after a restart; every change the disk could not take is answered 507
// with why, and the file as it was stays. Once with the disk filling up
// message by message, once with a big write against a little room left.
TEST(BoardKeep, AFullDiskIsAnswered507AndTheFileStaysWhole)
{
    const QByteArray text(600, 'X');
    const struct
    {
        const char* Name;
        int FillerKiB;
        QByteArray Playlist;
    } cases[] = {
        { "filling up", 0, QByteArray() },
        // 8 KiB left beside a file of some 4 KiB: a playlist of 20 KiB
        // fits only in part.
        { "a big write into a little room", 48, "[" + QByteArray(R"({"text": ")" + text + R"("},)").repeated(32).chopped(1) + "]" },
    };
    for (const auto& c : cases) {
        TSmallDisk disk(64);
        NEED_SMALL_DISK(disk);
        const QString state = disk.Path(QStringLiteral("state.json"));
        QStringList accepted;
        {
            TBoardProcess board(Listen(state, { QStringLiteral("--max-writes-per-second"), QStringLiteral("0") }));
            ASSERT_TRUE(board.Started()) << c.Name << ": " << board.StandardError().toStdString();
            const QUrl messages = board.Url(QStringLiteral("/api/zones/main/messages"));
            TReply refused;
            if (c.FillerKiB > 0) {
                for (int i = 0; i < 5; ++i) {
                    const TReply reply = Request("POST", messages, R"({"text": ")" + text + R"("})");
                    ASSERT_EQ(reply.Status, 201) << c.Name;
                    accepted.append(reply.Json()[QStringLiteral("id")].toString());
                }
                QFile filler(disk.Path(QStringLiteral("filler")));
                ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
                ASSERT_EQ(filler.write(QByteArray(c.FillerKiB * 1024, '\0')), c.FillerKiB * 1024);
                ASSERT_TRUE(filler.flush());
                filler.close();
                refused = Request("PUT", messages, c.Playlist);
            } else {
                for (int i = 0; i < 300 && refused.Status == 0; ++i) {
                    const TReply reply = Request("POST", messages, R"({"text": ")" + text + R"("})");
                    if (reply.Status == 201)
                        accepted.append(reply.Json()[QStringLiteral("id")].toString());
                    else
                        refused = reply;
                }
            }
            EXPECT_EQ(refused.Status, 507) << c.Name << ": " << refused.Body.toStdString();
            EXPECT_TRUE(refused.Json()[QStringLiteral("error")].toString().contains(state)) << c.Name << ": " << refused.Body.toStdString();
            EXPECT_GE(accepted.size(), 5) << c.Name;
            // The board shows and the file holds what was answered 201, and
            // not the change refused.
            const QStringList shown = Ids(Request("GET", board.Url(QStringLiteral("/api/zones/main"))).Json());
            EXPECT_EQ(IdsInFile(state, QStringLiteral("main")), shown) << c.Name;
            for (const QString& id : std::as_const(accepted))
                EXPECT_TRUE(shown.contains(id)) << c.Name << ": " << id.toStdString();
            EXPECT_EQ(shown.size(), accepted.size() + 1) << c.Name << ": the board's own message and the accepted ones";
            ::kill(pid_t(board.Pid()), SIGKILL);
        }
        TBoardProcess again(Listen(state));
        ASSERT_TRUE(again.Started()) << c.Name << ": " << again.StandardError().toStdString();
        const QStringList shown = Ids(Request("GET", again.Url(QStringLiteral("/api/zones/main"))).Json());
        for (const QString& id : std::as_const(accepted))
            EXPECT_TRUE(shown.contains(id)) << c.Name << ": " << id.toStdString() << " lost across a restart";
        EXPECT_FALSE(again.StandardError().contains("cannot be read")) << c.Name;
    }
}

// Two broken starts in a row: each broken file is kept under a name of
// its own, said on stderr and in GET /api/board.
TEST(BoardKeep, EveryBrokenStateFileIsKept)
{
    QTemporaryDir dir;
    const QString state = QDir(dir.path()).filePath(QStringLiteral("state.json"));
    const QByteArray broken[] = { R"({"version": 1, "playlists": {"main": [)", R"({"version": 1, "playlists": []})" };
    QStringList copies;
    for (const QByteArray& bytes : broken) {
        WriteFile(dir, QStringLiteral("state.json"), bytes);
        TBoardProcess board(Listen(state));
        ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
        const QString copy = Request("GET", board.Url(QStringLiteral("/api/board"))).Json()[QStringLiteral("state")][QStringLiteral("brokenCopy")].toString();
        ASSERT_TRUE(copy.startsWith(state + QStringLiteral(".broken-"))) << copy.toStdString();
        QByteArray said;
        EXPECT_TRUE(WaitFor([&] { return (said += board.StandardError()).contains(copy.toUtf8()); })) << said.toStdString();
        copies.append(copy);
        // Empty but for its own address, which a board without a file shows.
        EXPECT_EQ(Ids(Request("GET", board.Url(QStringLiteral("/api/zones/main"))).Json()).size(), 1);
    }
    ASSERT_NE(copies[0], copies[1]);
    for (int i = 0; i < 2; ++i) {
        QFile file(copies[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << copies[i].toStdString();
        EXPECT_EQ(file.readAll(), broken[i]);
    }
}

// A zone renamed in the board file keeps its messages in the state file,
// named on stderr and in GET /api/board, and they are back with the name.
TEST(BoardKeep, AZoneTheBoardFileLostKeepsItsMessages)
{
    QTemporaryDir dir;
    const QString state = QDir(dir.path()).filePath(QStringLiteral("state.json"));
    const QString before = WriteFile(dir, QStringLiteral("before.json"), R"({"zones": [{"name": "top", "height": 4}, {"name": "bottom", "y": 4}]})");
    const QString after = WriteFile(dir, QStringLiteral("after.json"), R"({"zones": [{"name": "upper", "height": 4}, {"name": "bottom", "y": 4}]})");
    QString id;
    {
        TBoardProcess board(Listen(state, { QStringLiteral("--board"), before }));
        ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
        const TReply added = Request("POST", board.Url(QStringLiteral("/api/zones/top/messages")), R"({"text": "KEEP ME"})");
        ASSERT_EQ(added.Status, 201);
        id = added.Json()[QStringLiteral("id")].toString();
    }
    {
        TBoardProcess board(Listen(state, { QStringLiteral("--board"), after }));
        ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
        const QJsonObject orphans =
            Request("GET", board.Url(QStringLiteral("/api/board"))).Json()[QStringLiteral("state")][QStringLiteral("orphans")].toObject();
        EXPECT_EQ(orphans.value(QStringLiteral("top")).toArray(), QJsonArray { id });
        QByteArray said;
        EXPECT_TRUE(WaitFor([&] { return (said += board.StandardError()).contains("\"top\""); })) << said.toStdString();
        // A change to another zone writes the file: the orphan stays in it.
        ASSERT_EQ(Request("POST", board.Url(QStringLiteral("/api/zones/bottom/messages")), R"({"text": "B"})").Status, 201);
        EXPECT_EQ(IdsInFile(state, QStringLiteral("top")), QStringList { id });
    }
    TBoardProcess back(Listen(state, { QStringLiteral("--board"), before }));
    ASSERT_TRUE(back.Started()) << back.StandardError().toStdString();
    EXPECT_EQ(Ids(Request("GET", back.Url(QStringLiteral("/api/zones/top"))).Json()), QStringList { id });
}

// A second board on a state file in use is refused at start, naming the
// first one's process; once that one is killed, its lock is taken over.
TEST(BoardKeep, OneBoardAStateFile)
{
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), QDir(dir.path()).filePath(QStringLiteral("xdg")));
    const QStringList byName { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--name"), QStringLiteral("hall") };
    const QStringList cases[] = { Listen(QDir(dir.path()).filePath(QStringLiteral("state.json"))), byName };
    for (const QStringList& arguments : cases) {
        auto first = std::make_unique<TBoardProcess>(arguments, environment);
        ASSERT_TRUE(first->Started()) << first->StandardError().toStdString();
        TBoardProcess second(arguments, environment);
        EXPECT_FALSE(second.Started()) << arguments.join(' ').toStdString();
        EXPECT_EQ(second.WaitForExit(), 2);
        const QByteArray error = second.StandardError();
        EXPECT_TRUE(error.contains("process " + QByteArray::number(first->Pid()))) << error.toStdString();
        ::kill(pid_t(first->Pid()), SIGKILL);
        first.reset();
        TBoardProcess third(arguments, environment);
        EXPECT_TRUE(third.Started()) << third.StandardError().toStdString();
    }
}

// A port in use is said, with what to do.
TEST(BoardStart, APortInUseIsSaidWithWhatToDo)
{
    QTemporaryDir dir;
    TBoardProcess first(Listen(QDir(dir.path()).filePath(QStringLiteral("first.json"))));
    ASSERT_TRUE(first.Started()) << first.StandardError().toStdString();
    const QString taken = QStringLiteral("127.0.0.1:%1").arg(first.Url(QString()).port());
    TBoardProcess second({ QStringLiteral("--listen"), taken, QStringLiteral("--state"), QDir(dir.path()).filePath(QStringLiteral("second.json")) });
    EXPECT_FALSE(second.Started());
    EXPECT_EQ(second.WaitForExit(), 2);
    const QByteArray said = second.StandardError();
    EXPECT_TRUE(said.contains("cannot listen on " + taken.toUtf8() + ": the address is in use")) << said.toStdString();
    EXPECT_TRUE(said.contains("give --listen another port")) << said.toStdString();
}

// --help and --version print and end with no display to connect to.
TEST(BoardStart, HelpAndVersionNeedNoDisplay)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const struct
    {
        const char* Argument;
        const char* Says;
    } cases[] = { { "--help", "--state <FILE>" }, { "-h", "--listen <HOST:PORT>" }, { "--version", "panneau-board " } };
    for (const auto& c : cases) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QString::fromUtf8(PANNEAU_BOARD_PROGRAM), { QString::fromLatin1(c.Argument) });
        ASSERT_TRUE(program.waitForFinished(10000)) << c.Argument;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.Argument;
        EXPECT_EQ(program.exitCode(), 0) << c.Argument << ": " << program.readAllStandardError().toStdString();
        EXPECT_TRUE(program.readAllStandardOutput().contains(c.Says)) << c.Argument;
    }
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
