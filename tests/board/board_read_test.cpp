// The readers of a board's outside input: messages, looks and board
// files, each a plain function from bytes to a value or an error that
// names the field.

#include <boardfile.h>
#include <boardlook.h>
#include <boardmessage.h>
#include <home/discovery.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

using namespace Panneau;

namespace {

// A board folder with a font and pictures in it (a picture, a GIF, a
// picture too large, a file that is no picture), and a file beside it
// that no name may reach.
class Folders
{
public:
    // Folders are made before files, since opening a QFile for writing creates the file but not
    // the folder it sits in. The checks here are EXPECT ones because GoogleTest's ASSERT macros
    // return from the function and do not compile in a constructor; the fatal check therefore
    // lives in Touch.
    Folders()
    {
        QDir root(FDir.path());
        root.mkpath(QStringLiteral("fonts"));
        root.mkpath(QStringLiteral("pictures"));
        Touch(QStringLiteral("fonts/small.font"));
        QImage bus(5, 7, QImage::Format_RGB32);
        bus.fill(Qt::green);
        EXPECT_TRUE(bus.save(root.filePath(QStringLiteral("pictures/bus.png"))));
        // One pixel over the 1024 limit in one direction is enough for the IconTooLarge case. The
        // pixels are left unset, as only the size counts.
        EXPECT_TRUE(QImage(1025, 1, QImage::Format_RGB32).save(root.filePath(QStringLiteral("pictures/wide.png"))));
        // Only the head of a GIF is read before the message shows.
        Touch(QStringLiteral("pictures/bus.gif"), QByteArray("GIF89a\x05\x00\x07\x00", 10));
        Touch(QStringLiteral("pictures/notes.txt"));
        // It lies right above fonts, so "../secret.font" names a file that really exists. The
        // FontUp case is then refused for the shape of its name and not because nothing was found.
        Touch(QStringLiteral("secret.font"));
        // Message tests get these folders ready made through Assets, while board file tests pass
        // Path() and let the "folders" of the JSON name them relative to it.
        Assets.fonts = root.filePath(QStringLiteral("fonts"));
        Assets.pictures = root.filePath(QStringLiteral("pictures"));
    }
    QString Path() const { return FDir.path(); }
    TBoardAssets Assets;

private:
    // The bytes come as a QByteArray so that a caller can give an explicit length and write zero
    // bytes, as the GIF head does; a plain literal would end at the first of them.
    void Touch(const QString& name, const QByteArray& bytes = "x")
    {
        QFile file(QDir(FDir.path()).filePath(name));
        // A failure here returns from Touch alone. The constructor goes on, and the test that made
        // the folders is marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // QFile flushes and closes when it goes out of scope, so the file is complete on disk by
        // the time Touch returns.
        file.write(bytes);
    }
    // Removes the whole tree when it is destroyed, so the paths in Assets hold only while the
    // Folders object lives. Tests keep it as a local for their full length.
    QTemporaryDir FDir;
};

// One row of a table of bad input, shared by the message and the board file tests. It holds bare
// pointers to string literals, which live as long as the program, so GoogleTest may copy rows
// freely.
struct ErrorCase
{
    // Becomes the last part of the test's name, so it must be unique within its table and made of
    // letters and digits.
    const char* Name;
    const char* Json;
    // The path to the bad value, compared whole: dots between members and zero-based indexes in
    // brackets, so "text[1]" is the second span.
    const char* Field;
    // A piece of the message that must be there.
    const char* Says;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ErrorCase. Without it a failing row would be printed as the raw bytes of its pointers.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.Name; }

// Carries nothing but the parameter type. Each row builds its own Folders in the test body, so
// rows share no files and can run in any order.
class MessageErrors : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(MessageErrors, NameTheFieldAndChangeNothing)
{
    Folders folders;
    const ErrorCase& c = GetParam();
    const TBoardRead<TBoardMessage> read = BoardMessage::read(QByteArray(c.Json), folders.Assets);
    // Fatal, so that error() is looked at only after a read that was refused.
    ASSERT_FALSE(read.ok());
    // Turned into a std::string, which compares by content with the char pointer and prints
    // readably. The message below is matched by a piece only, so its wording can change around
    // that piece.
    EXPECT_EQ(read.error().field.toStdString(), c.Field);
    EXPECT_TRUE(read.error().message.contains(QLatin1String(c.Says))) << read.error().message.toStdString();
}

// Columns count from 1 and lie just past the character refused: in Malformed the stray closing
// brace is the 14th character, so column 15 is told. In the raw strings a double backslash is
// JSON's escape for a single one, so IconBackslash tries a name with one backslash.
// AnimationNotAGif names a picture that exists, which gets it past the lookup and on to the check
// of its kind.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageErrors,
    testing::Values(
        ErrorCase { "Malformed", R"({"text": "A",})", "", "line 1, column 15" },
        ErrorCase { "NotAnObject", R"(["A"])", "", "message object" },
        ErrorCase { "NoText", R"({"value": 2})", "text", "required" },
        ErrorCase { "TextNumber", R"({"text": 5})", "text", "a string or an array of spans" },
        ErrorCase { "EmptySpans", R"({"text": []})", "text", "1 to 64 spans" },
        ErrorCase { "SpanNotObject", R"({"text": [{"text": "A"}, "B"]})", "text[1]", "must be a span" },
        ErrorCase { "SpanValue", R"({"text": [{"text": "A", "value": 256}]})", "text[0].value", "from 1 to 255" },
        ErrorCase { "SpanBlinkType", R"({"text": [{"text": "A", "blink": 1}]})", "text[0].blink", "true or false" },
        ErrorCase { "SpanUnknown", R"({"text": [{"text": "A", "colour": 1}]})", "text[0].colour", "unknown field" },
        ErrorCase { "SpanNoText", R"({"text": [{"value": 2}]})", "text[0].text", "required" },
        ErrorCase { "UnknownField", R"({"text": "A", "sped": 3})", "sped", "unknown field" },
        ErrorCase { "Entry", R"({"text": "A", "entry": "fade"})", "entry", "print, scroll-left, scroll-right" },
        ErrorCase { "ExitType", R"({"text": "A", "exit": 1})", "exit", "grow-down" },
        ErrorCase { "Align", R"({"text": "A", "align": "middle"})", "align", "left, center, right" },
        ErrorCase { "PauseFraction", R"({"text": "A", "pause": 1.5})", "pause", "whole number" },
        ErrorCase { "PauseNegative", R"({"text": "A", "pause": -1})", "pause", "from 0 to 3600000" },
        ErrorCase { "ValueZero", R"({"text": "A", "value": 0})", "value", "from 1 to 255" },
        ErrorCase { "ValueString", R"({"text": "A", "value": "2"})", "value", "whole number" },
        ErrorCase { "SpeedZero", R"({"text": "A", "speed": 0})", "speed", "from 0.1 to 10000" },
        ErrorCase { "BlinkTooFast", R"({"text": "A", "blink": 5})", "blink", "from 20 to 60000" },
        ErrorCase { "Repeat", R"({"text": "A", "repeat": 0})", "repeat", "from 1 to 10000" },
        ErrorCase { "Lifetime", R"({"text": "A", "lifetime": 0})", "lifetime", "whole number" },
        ErrorCase { "IdCharacters", R"({"text": "A", "id": "a b"})", "id", "letters, digits" },
        ErrorCase { "FontUp", R"({"text": "A", "font": "../secret.font"})", "font", "plain name" },
        ErrorCase { "FontAbsolute", R"({"text": "A", "font": "/etc/passwd"})", "font", "plain name" },
        ErrorCase { "FontHidden", R"({"text": "A", "font": ".."})", "font", "plain name" },
        ErrorCase { "FontMissing", R"({"text": "A", "font": "big.font"})", "font", "no file named \"big.font\"" },
        ErrorCase { "IconBackslash", R"({"text": "A", "icon": "..\\bus.png"})", "icon", "plain name" },
        ErrorCase { "AnimationMissing", R"({"text": "A", "animation": "rain.gif"})", "animation", "no file named" },
        ErrorCase { "AnimationNotAGif", R"({"text": "A", "animation": "bus.png"})", "animation", "\"bus.png\" is not a GIF" },
        ErrorCase { "IconNotAPicture", R"({"text": "A", "icon": "notes.txt"})", "icon", "is not a picture" },
        ErrorCase { "IconTooLarge", R"({"text": "A", "icon": "wide.png"})", "icon", "larger than 1024 x 1024" }),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.Name); });

// A misspelt field is told with every field a message takes, and a
// notification's "zone" beside them.
TEST(MessageRead, AnUnknownFieldListsEveryField)
{
    // Kept in alphabetical order, because the whole message is compared, order included. A field
    // added to messages must be added here in its sorted place.
    const QStringList fields { "align", "animation", "blink", "entry", "exit", "font", "icon", "id",
                               "lifetime", "pause", "repeat", "source", "speed", "text", "value" };
    const TBoardRead<TBoardMessage> message = BoardMessage::read(QByteArray(R"({"text": "A", "sped": 3})"), TBoardAssets());
    ASSERT_FALSE(message.ok());
    EXPECT_EQ(message.error().message, "unknown field; the fields here are: " + fields.join(", "));
    const TBoardRead<TBoardNotify> notify = BoardMessage::readNotify(QByteArray(R"({"text": "A", "sped": 3})"), TBoardAssets());
    ASSERT_FALSE(notify.ok());
    QStringList withZone = fields;
    // Appending keeps the order, as "zone" sorts after "value", the last of the message's own
    // fields.
    withZone.append("zone");
    EXPECT_EQ(notify.error().message, "unknown field; the fields here are: " + withZone.join(", "));
}

TEST(MessageRead, TextTooLongIsRefused)
{
    // The letters take one byte each, so the length is 1025 whether it is counted in characters or
    // in bytes.
    const QByteArray json = "{\"text\": \"" + QByteArray(1025, 'A') + "\"}";
    const TBoardRead<TBoardMessage> read = BoardMessage::read(json, TBoardAssets());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().field, QStringLiteral("text"));
}

// Goes from JSON to a message, back to JSON and to a message again. Values such as "wipe-left" and
// a repeat of 3 differ from the defaults, so that a field lost on the way shows as a difference at
// the end.
TEST(MessageRead, EveryFieldAndBackAgain)
{
    Folders folders;
    const QByteArray json = R"({
        "id": "next-bus", "text": [{"text": "PLATFORM "}, {"text": "2", "value": 3, "blink": true}],
        "value": 2, "entry": "wipe-left", "exit": "grow-down", "pause": 2500, "align": "center",
        "speed": 40.5, "blink": 500, "repeat": 3, "lifetime": 60000,
        "font": "small.font", "icon": "bus.png", "animation": "bus.gif"})";
    const TBoardRead<TBoardMessage> read = BoardMessage::read(json, folders.Assets);
    // The streamed part is evaluated only when the check fails, so error() is not called on a read
    // that went well.
    ASSERT_TRUE(read.ok()) << read.error().field.toStdString() << ": " << read.error().message.toStdString();
    const TBoardMessage& m = read.value();
    EXPECT_EQ(m.id, QStringLiteral("next-bus"));
    ASSERT_EQ(m.spans.size(), 2);
    // A span without a value of its own takes the message's.
    EXPECT_EQ(m.spans[0], (TBoardSpan { QStringLiteral("PLATFORM "), 2, false }));
    // The span's own 3 wins over the message's 2. Its blink is a flag, whereas the message's blink
    // is a number.
    EXPECT_EQ(m.spans[1], (TBoardSpan { QStringLiteral("2"), 3, true }));
    // Spans are joined in order with nothing put between them; the space comes from the end of
    // "PLATFORM ".
    EXPECT_EQ(m.text(), QStringLiteral("PLATFORM 2"));
    EXPECT_EQ(m.entry, TSignEffect::WipeLeft);
    EXPECT_EQ(m.exit, TSignEffect::GrowDown);
    EXPECT_EQ(m.pause, 2500);
    EXPECT_EQ(m.alignment, TBoardMessage::Align::Center);
    // 40.5 has an exact binary form, so comparing with plain equality is sound here.
    EXPECT_EQ(m.speed, 40.5);
    EXPECT_EQ(m.blink, 500);
    EXPECT_EQ(m.repeat, 3);
    EXPECT_EQ(m.lifetime, 60000);
    EXPECT_EQ(m.font, QStringLiteral("small.font"));
    EXPECT_EQ(m.icon, QStringLiteral("bus.png"));

    // The same assets are passed again because a message with a font is refused when the board has
    // no font folder.
    const TBoardRead<TBoardMessage> again = BoardMessage::read(BoardMessage::write(m), folders.Assets, QString());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), m);
}

// A plain string becomes a single span that carries the message's value, 4 here, and does not
// blink. The spanned flag tells this form from an array of spans, which would otherwise give the
// same list.
TEST(MessageRead, PlainTextTakesTheDefaults)
{
    const TBoardRead<TBoardMessage> read = BoardMessage::read(QByteArray(R"({"text": "HELLO", "value": 4})"), TBoardAssets());
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read.value().spanned);
    EXPECT_EQ(read.value().spans, (QList<TBoardSpan> { { QStringLiteral("HELLO"), 4, false } }));
    EXPECT_EQ(read.value().entry, TSignEffect::ScrollLeft);
    EXPECT_EQ(read.value().repeat, 1);
}

// An animation needs no text, and reads back as it was written.
TEST(MessageRead, AnAnimationNeedsNoText)
{
    // Needed because the animation is looked up on disk. Text may be left out here only thanks to
    // the animation; the NoText case shows that it is required otherwise.
    Folders folders;
    const TBoardRead<TBoardMessage> read = BoardMessage::read(QByteArray(R"({"animation": "bus.gif", "pause": 8000})"), folders.Assets);
    ASSERT_TRUE(read.ok()) << read.error().text().toStdString();
    EXPECT_TRUE(read.value().text().isEmpty());
    EXPECT_EQ(read.value().pause, 8000);
    // The written form must pass the reader too, so a message without text has to be written in a
    // way that is not taken for a missing or wrong text.
    const TBoardRead<TBoardMessage> again = BoardMessage::read(BoardMessage::write(read.value()), folders.Assets, QString());
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), read.value());
}

TEST(MessageRead, AFontNeedsTheBoardToHaveAFontFolder)
{
    // Default assets name no folders at all. The error then speaks of the missing folder, unlike
    // FontMissing, where the folder is there and the file is not.
    const TBoardRead<TBoardMessage> read = BoardMessage::read(QByteArray(R"({"text": "A", "font": "small.font"})"), TBoardAssets());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().field, QStringLiteral("font"));
    EXPECT_TRUE(read.error().message.contains(QLatin1String("no font folder")));
}

// One result variable is reused for four reads, each checked before the next replaces it. An error
// in a list puts the item's zero-based index before the field, so a bad pause in the second
// message is "[1].pause".
TEST(MessageRead, ListsNameTheItemAndRefuseTwiceTheSameId)
{
    auto read = BoardMessage::readList(QByteArray(R"([{"text": "A"}, {"text": "B", "pause": "x"}])"), TBoardAssets());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().field, QStringLiteral("[1].pause"));
    // Both messages are valid alone; the later one is blamed, since the first had already taken
    // the id.
    read = BoardMessage::readList(QByteArray(R"([{"text": "A", "id": "a"}, {"text": "B", "id": "a"}])"), TBoardAssets());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().field, QStringLiteral("[1].id"));
    // This would do as a single message, but a list is not made out of it.
    read = BoardMessage::readList(QByteArray(R"({"text": "A"})"), TBoardAssets());
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().message.contains(QLatin1String("array of messages")));
    // An empty list is valid and gives no messages, while an empty array of spans as a message's
    // text is an error.
    read = BoardMessage::readList(QByteArray("[]"), TBoardAssets());
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.value().isEmpty());
}

// The zone is kept as text in both forms, so the number 1 reads as "1". This stays unambiguous
// because a board file refuses zone names that are all digits, as the ZoneDigits case checks.
TEST(MessageRead, NotifyTakesAZoneByNameOrIndex)
{
    auto read = BoardMessage::readNotify(QByteArray(R"({"text": "FIRE", "zone": "top", "repeat": 3})"), TBoardAssets());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().zone, QStringLiteral("top"));
    EXPECT_EQ(read.value().message.repeat, 3);
    read = BoardMessage::readNotify(QByteArray(R"({"text": "FIRE", "zone": 1})"), TBoardAssets());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().zone, QStringLiteral("1"));
    // Leaving the zone out is no error; it reads as empty, and the choice is left to whoever uses
    // the result.
    read = BoardMessage::readNotify(QByteArray(R"({"text": "FIRE"})"), TBoardAssets());
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.value().zone.isEmpty());
    read = BoardMessage::readNotify(QByteArray(R"({"text": "FIRE", "zone": true})"), TBoardAssets());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().field, QStringLiteral("zone"));
}

TEST(LookRead, FieldsAndErrors)
{
    auto read = BoardLook::read(QByteArray(R"({"brightness": 30, "spot": "#ffa000", "shape": "round", "values": {"2": "lime"}})"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().brightness, 30);
    EXPECT_EQ(read.value().spot, QColor(0xff, 0xa0, 0));
    EXPECT_EQ(read.value().shape, Panneau::Round);
    // Colour names follow SVG, where "lime" is the full green (0, 255, 0) that Qt calls Qt::green;
    // the name "green" would be a darker one.
    EXPECT_EQ(read.value().values.value(2), QColor(Qt::green));
    // A field that was not given stays unset instead of taking a default, which is what lets merge
    // tell a change from an omission.
    EXPECT_FALSE(read.value().unlit.has_value());

    // Some of these are narrower than Qt itself: QColor would accept both "transparent" and the
    // nine digit form "#fffaaa000". The key "02" is refused although it is a number in range, so
    // that one value cannot be written under two keys, "2" and "02".
    const struct
    {
        const char* Json;
        const char* Field;
    } errors[] = {
        { R"({"brightness": 101})", "brightness" },
        { R"({"spot": "#ff00"})", "spot" },
        { R"({"spot": "transparent"})", "spot" },
        { R"({"spot": "#fffaaa000"})", "spot" },
        { R"({"shape": "star"})", "shape" },
        { R"({"values": {"0": "red"}})", "values.0" },
        { R"({"values": {"02": "red"}})", "values.02" },
        { R"({"values": {"3": 3}})", "values.3" },
        { R"({"glow": "yes"})", "glow" },
        { R"({"colour": "red"})", "colour" },
    };
    for (const auto& e : errors) {
        const auto bad = BoardLook::read(QByteArray(e.Json));
        // The JSON is streamed so that a failure tells which row it came from; being fatal, it
        // also stops the loop at the first row wrongly accepted.
        ASSERT_FALSE(bad.ok()) << e.Json;
        EXPECT_EQ(bad.error().field.toStdString(), e.Field) << e.Json;
    }
}

// Values are merged key by key and not as a whole map: 2 stays from the first look and 3 comes
// from the change, which makes two. Brightness goes from 80 to 20, and the spot stays red because
// the change does not mention it.
TEST(LookRead, MergeKeepsWhatTheChangeLeavesOut)
{
    TBoardLook look = BoardLook::read(QByteArray(R"({"brightness": 80, "spot": "red", "values": {"2": "lime"}})")).value();
    look.merge(BoardLook::read(QByteArray(R"({"brightness": 20, "values": {"3": "blue"}})")).value());
    EXPECT_EQ(look.brightness, 20);
    EXPECT_EQ(look.spot, QColor(Qt::red));
    EXPECT_EQ(look.values.size(), 2);
    EXPECT_EQ(BoardLook::read(BoardLook::write(look), QString()).value(), look);
}

// A type of its own, as GoogleTest ties each table to a fixture; sharing MessageErrors would run
// both tables through both tests.
class BoardFileErrors : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(BoardFileErrors, NameThePlace)
{
    Folders folders;
    const ErrorCase& c = GetParam();
    // The second argument is the folder that relative names in the file start from, so "fonts" is
    // found and "nothing-here" is not.
    const TBoardRead<TBoardFile> read = BoardFile::read(QByteArray(c.Json), folders.Path());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().field.toStdString(), c.Field);
    EXPECT_TRUE(read.error().message.contains(QLatin1String(c.Says))) << read.error().message.toStdString();
}

// Limits depend on the other fields: in ZoneWidth the board is 32 wide and the zone starts at 16,
// so at most 16 is left and 17 fails. In ZoneOverlap the zones cover columns 0 to 7 and 4 to 11,
// and the later one is blamed as a whole. Cases without "zones" rely on the default zone "main",
// hence no zone called "side". ScheduleOffset gives a location so that its offset is what fails.
// In SyntaxAfterUtf8 the x is character 26 but byte 28, so column 27 is right.
INSTANTIATE_TEST_SUITE_P(
    Table, BoardFileErrors,
    testing::Values(
        ErrorCase { "SyntaxSecondLine", "{\"width\": 32,\n  \"height\": }", "", "line 2, column 14" },
        // Columns count characters, not the bytes of UTF-8 (the offset
        // of the parser lies just past what it could not take).
        ErrorCase { "SyntaxAfterUtf8", "{\"zones\": [{\"name\": \"\xc3\xa9\xc3\xa9\" x", "", "line 1, column 27" },
        ErrorCase { "NotAnObject", "[]", "", "JSON object" },
        ErrorCase { "Width", R"({"width": 0})", "width", "from 1 to 1024" },
        ErrorCase { "SpotSize", R"({"spot": {"width": 65}})", "spot.width", "from 1 to 64" },
        ErrorCase { "ZoneWidth", R"({"width": 32, "zones": [{"name": "a", "width": 16}, {"name": "b", "x": 16, "width": 17}]})",
                    "zones[1].width", "from 1 to 16" },
        ErrorCase { "ZoneDigits", R"({"zones": [{"name": "12"}]})", "zones[0].name", "not all digits" },
        ErrorCase { "ZoneNameTwice", R"({"width": 32, "zones": [{"name": "a", "width": 8}, {"name": "a", "x": 8, "width": 8}]})",
                    "zones[1].name", "another zone" },
        ErrorCase { "ZoneOverlap", R"({"width": 32, "zones": [{"name": "a", "width": 8}, {"name": "b", "x": 4, "width": 8}]})",
                    "zones[1]", "overlaps zones[0]" },
        ErrorCase { "ZoneNoName", R"({"zones": [{"x": 0}]})", "zones[0].name", "required" },
        ErrorCase { "ZoneUnknownField", R"({"zones": [{"name": "a", "colour": 1}]})", "zones[0].colour", "unknown field" },
        ErrorCase { "LookColour", R"({"look": {"unlit": "#12"}})", "look.unlit", "colour" },
        ErrorCase { "FolderMissing", R"({"folders": {"fonts": "nothing-here"}})", "folders.fonts", "not a folder" },
        ErrorCase { "PlaylistZone", R"({"playlists": {"side": []}})", "playlists.side", "no zone" },
        ErrorCase { "PlaylistMessage", R"({"playlists": {"main": [{"text": "A"}, {"text": "B", "entry": "x"}]}})",
                    "playlists.main[1].entry", "one of" },
        ErrorCase { "PlaylistFontOutside", R"({"folders": {"fonts": "fonts"}, "playlists": {"main": [{"text": "A", "font": "../secret.font"}]}})",
                    "playlists.main[0].font", "plain name" },
        ErrorCase { "ScheduleTime", R"({"schedule": [{"from": "22:00", "to": "25:00", "brightness": 30}]})", "schedule[0].to", "HH:mm" },
        ErrorCase { "ScheduleNothing", R"({"schedule": [{"from": "22:00", "to": "06:00"}]})", "schedule[0]", "does nothing" },
        ErrorCase { "ScheduleSunWithoutLocation", R"({"schedule": [{"from": "sunset", "to": "06:00", "off": true}]})", "schedule[0]", "location" },
        ErrorCase { "ScheduleOffset", R"({"location": {"latitude": 1, "longitude": 2}, "schedule": [{"from": "sunset+800", "to": "06:00", "off": true}]})",
                    "schedule[0].from", "sunset-30" },
        ErrorCase { "ScheduleDay", R"({"schedule": [{"from": "22:00", "to": "06:00", "off": true, "days": ["sat", "Sunday"]}]})",
                    "schedule[0].days", "mon, tue" },
        ErrorCase { "ScheduleDate", R"({"schedule": [{"from": "22:00", "to": "06:00", "off": true, "dates": ["02-30"]}]})",
                    "schedule[0].dates[0]", "MM-DD" },
        ErrorCase { "ScheduleRangeYears", R"({"schedule": [{"from": "22:00", "to": "06:00", "off": true, "dates": ["2025-12-24..12-26"]}]})",
                    "schedule[0].dates[0]", "both ends" },
        ErrorCase { "SchedulePreset", R"({"schedule": [{"from": "22:00", "to": "06:00", "preset": "night"}]})", "schedule[0].preset", "no preset" },
        ErrorCase { "Latitude", R"({"location": {"latitude": 91, "longitude": 0}})", "location.latitude", "-90 to 90" },
        ErrorCase { "LongitudeMissing", R"({"location": {"latitude": 45}})", "location.longitude", "required" },
        ErrorCase { "PresetZone", R"({"presets": {"night": {"playlists": {"side": []}}}})", "presets.night.playlists.side", "no zone" },
        ErrorCase { "PresetName", R"({"presets": {"a b": {}}})", "presets.a b", "name" },
        ErrorCase { "PresetLook", R"({"presets": {"night": {"look": {"brightness": 101}}}})", "presets.night.look.brightness", "0 to 100" },
        ErrorCase { "PresetField", R"({"presets": {"night": {"playlist": {}}}})", "presets.night.playlist", "unknown field" },
        ErrorCase { "Unknown", R"({"widht": 3})", "widht", "unknown field" }),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.Name); });

TEST(BoardFileRead, AWholeBoard)
{
    Folders folders;
    const QByteArray json = R"({
        "width": 96, "height": 16, "spot": {"width": 4, "height": 5},
        "look": {"shape": "round", "unlit": "#201000", "values": {"2": "#00ff00"}},
        "zones": [{"name": "top", "width": 96, "height": 8}, {"name": "bottom", "y": 8, "height": 8}],
        "folders": {"fonts": "fonts", "pictures": "pictures"},
        "playlists": {"bottom": [{"text": "NEXT", "font": "small.font"}]},
        "schedule": [{"from": "22:00", "to": "06:00", "brightness": 30}]
    })";
    const TBoardRead<TBoardFile> read = BoardFile::read(json, folders.Path());
    ASSERT_TRUE(read.ok()) << read.error().field.toStdString() << ": " << read.error().message.toStdString();
    const TBoardFile& board = read.value();
    EXPECT_EQ(board.cols, 96);
    EXPECT_EQ(board.rows, 16);
    EXPECT_EQ(board.spotWidth, 4);
    EXPECT_EQ(board.spotHeight, 5);
    // Fatal, because the lines below index the second zone.
    ASSERT_EQ(board.zones.size(), 2);
    EXPECT_EQ(board.zones[1].name, QStringLiteral("bottom"));
    // A zone's width defaults to what is left of the board.
    EXPECT_EQ(board.zones[1].rect, QRect(0, 8, 96, 8));
    // And from where it starts.
    const TBoardRead<TBoardFile> offset = BoardFile::read(QByteArray(R"({"width": 32, "zones": [{"name": "b", "x": 4}]})"), folders.Path());
    ASSERT_TRUE(offset.ok());
    // Width 32 less the start at 4 leaves 28.
    EXPECT_EQ(offset.value().zones[0].rect, QRect(4, 0, 28, 8));
    // Looking up a missing key would give an empty list, so the size also proves that the playlist
    // was stored under its zone's name.
    EXPECT_EQ(board.playlists.value(QStringLiteral("bottom")).size(), 1);
    EXPECT_EQ(board.look.values.value(2), QColor(0, 255, 0));
    // The relative folder "fonts" was resolved against the path given to read. The playlist's
    // small.font depends on it as well, since a font is refused without a font folder.
    EXPECT_FALSE(board.assets.pathOf(TBoardAssets::Kind::Font, QStringLiteral("small.font")).isEmpty());
    EXPECT_EQ(board.schedule.size(), 1);
}

// The example in examples/board/ is a board file that starts a board.
TEST(BoardFileRead, TheExampleReads)
{
    // PANNEAU_SOURCE_DIR must be defined by the build as a string literal, as it is joined to the
    // path by writing the two side by side. The counts below follow the example, so a change to
    // its zones or its top playlist must be made here too.
    QFile file(QString::fromUtf8(PANNEAU_SOURCE_DIR "/examples/board/lobby.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const TBoardRead<TBoardFile> read = BoardFile::read(file.readAll(), QString::fromUtf8(PANNEAU_SOURCE_DIR "/examples/board"));
    ASSERT_TRUE(read.ok()) << read.error().field.toStdString() << ": " << read.error().message.toStdString();
    EXPECT_EQ(read.value().zones.size(), 2);
    EXPECT_EQ(read.value().playlists.value(QStringLiteral("top")).size(), 2);
}

TEST(BoardFileRead, NoFieldsIsTheDefaultBoard)
{
    // Any existing folder serves as the base, since an empty object names no files.
    const TBoardRead<TBoardFile> read = BoardFile::read(QByteArray("{}"), QDir::tempPath());
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.value().zones.size(), 1);
    EXPECT_EQ(read.value().zones[0].name, QStringLiteral("main"));
    // Compared with the board's own size and not with fixed numbers, so the default size can
    // change without touching this test.
    EXPECT_EQ(read.value().zones[0].rect, QRect(0, 0, read.value().cols, read.value().rows));
}

// A period holds from its start up to but not including its end: 22:00 gives 30 and 06:00 is back
// to 100. One whose end is earlier than its start runs over midnight. At 00:30 the first two
// periods both hold and the later in the list wins with 10; at 01:00 that one has ended and the
// first shows through again with 30.
TEST(BrightnessSchedule, PeriodsOverMidnightAndTheLastOneWins)
{
    // Sets clock times and a brightness only; the rest of the period keeps its defaults.
    const auto period = [](QTime from, QTime to, int brightness) {
        TSchedulePeriod p;
        p.from.time = from;
        p.to.time = to;
        p.brightness = brightness;
        return p;
    };
    const QList<TSchedulePeriod> schedule {
        period(QTime(22, 0), QTime(6, 0), 30),
        period(QTime(0, 0), QTime(1, 0), 10),
        period(QTime(12, 0), QTime(13, 0), 60),
    };
    const struct
    {
        QTime Time;
        int Brightness;
    } cases[] = {
        { QTime(21, 59), 100 }, { QTime(22, 0), 30 }, { QTime(0, 30), 10 }, { QTime(1, 0), 30 },
        { QTime(5, 59), 30 },   { QTime(6, 0), 100 }, { QTime(12, 30), 60 }, { QTime(13, 0), 100 },
    };
    // The 100 passed in is the brightness outside all periods. No location is given, as none of
    // these periods is set by the sun. The date is the same for each row, so 00:30 and 05:59 must
    // be matched to the night period by time of day alone.
    for (const auto& c : cases)
        EXPECT_EQ(Schedule::brightnessAt(schedule, std::nullopt, 100, QDateTime(QDate(2025, 3, 12), c.Time)), c.Brightness)
            << c.Time.toString().toStdString();
}

}

// Home Assistant takes node ids of letters, digits, '_' and '-', and
// states of at most 255 characters, which a cut must not leave half a
// character in.
TEST(HomeAssistantDiscovery, NodeIdsAndStatesAsHomeAssistantTakesThem)
{
    // The dot becomes an underscore, while the hyphen and the underscore already there are kept.
    EXPECT_EQ(Discovery::nodeId(QStringLiteral("hall.2-b_c")), QStringLiteral("panneau-board_hall_2-b_c"));
    EXPECT_EQ(Discovery::shortState(QString(300, QLatin1Char('a'))).size(), 255);
    // A QString counts UTF-16 units, and the emoji takes two of them, so the length is 254 + 2 + 1
    // = 257. A cut at 255 would fall between its two halves; the whole emoji is dropped and 254
    // units remain.
    const QString emoji = QString(254, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("b");
    EXPECT_EQ(Discovery::shortState(emoji), QString(254, QLatin1Char('a')));
    // In MQTT '+' and '#' are wildcards, which a topic to publish on may not contain. A slash at
    // either end is refused as well, while one in the middle, as in "ha/site-1", is fine.
    for (const char* prefix : { "", "a/+", "a/#", "/a", "a/" })
        EXPECT_FALSE(Discovery::isPrefix(QLatin1String(prefix))) << prefix;
    EXPECT_TRUE(Discovery::isPrefix(QStringLiteral("homeassistant")));
    EXPECT_TRUE(Discovery::isPrefix(QStringLiteral("ha/site-1")));
}
