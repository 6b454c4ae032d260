// The schedule on a board in this process, on the board's own clock, in
// the time zone that TZ names (the test is run once per zone): weekdays,
// dates, a period over midnight, sunset and sunrise with offsets in Oslo
// in December and in Los Angeles in June, and Tromsø, where the sun
// neither sets in June nor rises in December.

#include <board.h>
#include <boardfile.h>
#include <schedule/scheduler.h>
#include <schedule/sun.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A board from a board file, its state in a temporary folder, its clock
// set by the test, and its scheduler looking when told.
class TScheduledBoard
{
public:
    explicit TScheduledBoard(const QByteArray& json)
    {
        const TBoardRead<TBoardFile> file = BoardFile::read(json, FDir.path());
        if (!file.ok())
            ADD_FAILURE() << file.error().text().toStdString();
        FBoard = std::make_unique<TBoard>(file.ok() ? file.value() : BoardFile::defaultBoard(),
                                          TStateStore(QDir(FDir.path()).filePath(QStringLiteral("state.json"))));
        FBoard->setClock([this] { return FClock; });
        FBoard->load();
        FScheduler = std::make_unique<TScheduler>(*FBoard);
        QObject::connect(FScheduler.get(), &TScheduler::errorOccurred, [this](const QString& message) { FSaid.append(message); });
    }
    // Moves the clock to `moment` and lets the scheduler look, then waits
    // for the board to have written what it switched.
    void at(const QDateTime& moment)
    {
        FClock = moment;
        if (!FStarted) {
            FStarted = true;
            FScheduler->start(3600 * 1000);
        } else {
            FScheduler->check();
        }
        QElapsedTimer waited;
        waited.start();
        while (FBoard->writing() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(FBoard->writing());
    }
    TBoard& board() { return *FBoard; }
    int brightness() const { return FBoard->brightness(FClock); }
    QString firstText() const
    {
        const QList<TStoredMessage> playlist = FBoard->playlist(0);
        return playlist.isEmpty() ? QString() : playlist.first().message.text();
    }
    QStringList said() const { return FSaid; }

private:
    QTemporaryDir FDir;
    QDateTime FClock;
    std::unique_ptr<TBoard> FBoard;
    std::unique_ptr<TScheduler> FScheduler;
    QStringList FSaid;
    bool FStarted { false };
};

QDateTime local(int month, int day, int hour, int minute, int year = 2025)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

struct TMoment
{
    QDateTime At;
    bool On;
    int Brightness;
    const char* Preset;
    const char* Text;
};

void expectMoments(TScheduledBoard& board, const std::vector<TMoment>& moments)
{
    for (const TMoment& m : moments) {
        board.at(m.At);
        const std::string at = m.At.toString(QStringLiteral("ddd yyyy-MM-dd HH:mm")).toStdString();
        EXPECT_EQ(board.board().isOn(), m.On) << at;
        EXPECT_EQ(board.brightness(), m.Brightness) << at;
        EXPECT_EQ(board.board().preset(), QLatin1String(m.Preset)) << at;
        EXPECT_EQ(board.firstText(), QLatin1String(m.Text)) << at;
    }
}

TEST(Oslo, WeekdaysDatesMidnightAndTheSunInDecember)
{
    ASSERT_EQ(qgetenv("TZ"), "Europe/Oslo");
    TScheduledBoard board(R"({
        "playlists": {"main": [{"text": "HELLO"}]},
        "presets": {"christmas": {"playlists": {"main": [{"text": "GOD JUL"}]}}},
        "location": {"latitude": 59.91, "longitude": 10.75},
        "schedule": [
            {"from": "sunset+30", "to": "sunrise-15", "brightness": 30},
            {"from": "10:00", "to": "12:00", "days": ["sat"], "brightness": 20},
            {"from": "00:00", "to": "00:00", "dates": ["12-24"], "preset": "christmas"},
            {"from": "22:00", "to": "02:00", "days": ["fri"], "off": true}
        ]})");
    // 2025-12-05 is a Friday. In Oslo on 21 December the sun sets at
    // 15:10 and rises at 09:17 the next day.
    expectMoments(board, {
        { local(12, 5, 11, 0), true, 100, "", "HELLO" },
        { local(12, 5, 23, 0), false, 0, "", "HELLO" },
        { local(12, 6, 1, 30), false, 0, "", "HELLO" },
        { local(12, 6, 2, 0), true, 30, "", "HELLO" },
        { local(12, 6, 11, 0), true, 20, "", "HELLO" },
        { local(12, 6, 23, 0), true, 30, "", "HELLO" },
        { local(12, 21, 15, 35), true, 100, "", "HELLO" },
        { local(12, 21, 15, 45), true, 30, "", "HELLO" },
        { local(12, 22, 8, 55), true, 30, "", "HELLO" },
        { local(12, 22, 9, 5), true, 100, "", "HELLO" },
        { local(12, 23, 23, 59), true, 30, "", "HELLO" },
        { local(12, 24, 0, 0), true, 30, "christmas", "GOD JUL" },
    });
    EXPECT_TRUE(board.said().isEmpty()) << board.said().join(QLatin1Char('\n')).toStdString();
}

// A board switched on by a client in an `off` period stays on: the
// schedule switches at the period's edges, not at every look.
TEST(Oslo, AClientOverridesAPeriodUntilItsNextEdge)
{
    ASSERT_EQ(qgetenv("TZ"), "Europe/Oslo");
    TScheduledBoard board(R"({"schedule": [{"from": "22:00", "to": "06:00", "off": true}]})");
    board.at(local(3, 10, 23, 0));
    EXPECT_FALSE(board.board().isOn());
    board.board().setPower(true, nullptr);
    board.at(local(3, 10, 23, 30));
    EXPECT_TRUE(board.board().isOn());
    board.at(local(3, 11, 6, 0));
    board.at(local(3, 11, 22, 0));
    EXPECT_FALSE(board.board().isOn());
}

TEST(Oslo, TromsoHasNoSunsetInJuneAndNoSunriseInDecember)
{
    ASSERT_EQ(qgetenv("TZ"), "Europe/Oslo");
    const TLocation tromso { 69.65, 18.96 };
    EXPECT_EQ(Sun::on(QDate(2025, 6, 21), tromso).kind, TSunDay::NeverSets);
    EXPECT_EQ(Sun::on(QDate(2025, 12, 21), tromso).kind, TSunDay::NeverRises);
    TScheduledBoard board(R"({
        "location": {"latitude": 69.65, "longitude": 18.96},
        "schedule": [{"from": "sunset", "to": "sunrise", "brightness": 10, "off": true},
                     {"from": "12:00", "to": "13:00", "brightness": 50}]})");
    expectMoments(board, {
        { local(6, 21, 0, 30), true, 100, "", "" },
        { local(6, 21, 12, 30), true, 50, "", "" },
        { local(12, 21, 0, 30), true, 100, "", "" },
        { local(12, 21, 12, 30), true, 50, "", "" },
        // In March the sun rises and sets, and the period holds again.
        { local(3, 10, 23, 0), false, 0, "", "" },
    });
    // Said once, however many days and looks it was skipped on.
    ASSERT_EQ(board.said().size(), 1) << board.said().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(board.said().first().contains(QLatin1String("schedule[0]")));
}

TEST(LosAngeles, TheSunOfTheLocalDayInJune)
{
    ASSERT_EQ(qgetenv("TZ"), "America/Los_Angeles");
    // The local day's sun: taken from 0 h UT (17:00 the day before), the
    // sunset would be the evening before's.
    const TSunDay sun = Sun::on(QDate(2025, 6, 21), { 34.05, -118.24 });
    ASSERT_EQ(sun.kind, TSunDay::RisesAndSets);
    EXPECT_EQ(sun.rise.date(), QDate(2025, 6, 21));
    EXPECT_EQ(sun.set.date(), QDate(2025, 6, 21));
    EXPECT_NEAR(sun.rise.time().msecsSinceStartOfDay() / 60000.0, 5 * 60 + 41, 5) << sun.rise.toString().toStdString();
    EXPECT_NEAR(sun.set.time().msecsSinceStartOfDay() / 60000.0, 20 * 60 + 7, 5) << sun.set.toString().toStdString();
    TScheduledBoard board(R"({
        "location": {"latitude": 34.05, "longitude": -118.24},
        "schedule": [{"from": "sunset", "to": "sunrise", "brightness": 25}]})");
    expectMoments(board, {
        { local(6, 21, 19, 0), true, 100, "", "" },
        { local(6, 21, 20, 0), true, 100, "", "" },
        { local(6, 21, 20, 15), true, 25, "", "" },
        { local(6, 22, 5, 30), true, 25, "", "" },
        { local(6, 22, 5, 50), true, 100, "", "" },
    });
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
