/*
 * Holds the one table of what clients may ask of the board, with the handlers behind it, so that
 * HTTP and MQTT run the same code. A path or topic is matched segment by segment against the
 * table's patterns, and the "{name}" parts become the call's arguments. A handler that takes a
 * value reads the body first, refuses it with 400 if it does not parse, and otherwise passes it to
 * the board. The answer comes through the `done` callback: at once for reads and refusals, and
 * when the board calls it for most changes.
 */
#include "boardoperations.h"

#include "boardlook.h"
#include "boardmessage.h"
#include "boardpreset.h"
#include "boardview.h"
#include "page/pageoptions.h"

#include <panneau/panelimage.h>

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QUrlQuery>

using namespace Panneau;

namespace {

// The empty content type marks the result as a board reply rather than bytes.
TOperationResult replyOf(const TBoardReply& reply)
{
    return { reply, QByteArray(), QByteArray() };
}

// Lets the board, which knows only TBoardReply, answer an operation. `done` is copied in, as the
// board may keep the callback after the handler has returned.
TBoardDone replying(const TOperationDone& done)
{
    return [done](const TBoardReply& reply) { done(replyOf(reply)); };
}

TOperationResult refused(int status, const TBoardError& error)
{
    return replyOf({ status, QJsonValue(), error });
}

const TBoardAssets& assetsOf(const TOperationContext& c)
{
    return c.board.file().assets;
}

// Without a view, as for calls over MQTT, nothing is known to be showing and the text is empty.
QString showing(const TOperationContext& c, int zone)
{
    return c.view ? c.view->showing(zone) : QString();
}

void readBoard(const TOperationContext& c, const TOperationCall&, const TOperationDone& done)
{
    done(replyOf({ 200, c.board.boardJson(), {} }));
}

void readOptions(const TOperationContext& c, const TOperationCall&, const TOperationDone& done)
{
    done(replyOf({ 200, PageOptions::json(assetsOf(c)), {} }));
}

void readScreen(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    const QUrlQuery query(QString::fromUtf8(call.query));
    const QString look = query.queryItemValue(QStringLiteral("look"), QUrl::FullyDecoded);
    // Tests for the key as well as the value, so that an empty look is refused rather than taken
    // as left out: ?look=flat gives the plain board, no look the whole one, ?look= and ?look=round
    // give 400.
    if (query.hasQueryItem(QStringLiteral("look")) && look != QLatin1String("flat"))
        return done(refused(400, { QStringLiteral("look"), QStringLiteral("look is \"flat\" (the plain board) or left out (the board's look)") }));
    TOperationResult png { { 200, QJsonValue(), {} }, "image/png", QByteArray() };
    // Writes straight into the result's bytes, so the picture needs no copy afterwards.
    QBuffer buffer(&png.bytes);
    buffer.open(QIODevice::WriteOnly);
    if (c.view)
        c.view->screen(look.isEmpty() ? PanelImage::Look::Whole : PanelImage::Look::Flat).save(&buffer, "PNG");
    done(png);
}

// In the table so that a plain GET on this path gets an explanation instead of counting as
// unknown.
void refuseLive(const TOperationContext&, const TOperationCall&, const TOperationDone& done)
{
    done(refused(400, { QString(), QStringLiteral("/api/live is a WebSocket: connect with an upgrade") }));
}

void notify(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    const TBoardRead<TBoardNotify> notify = BoardMessage::readNotify(call.body, assetsOf(c));
    // value() is taken only after this test, so a body that does not parse never reaches the
    // board. The other handlers that read a body keep the same order.
    if (!notify.ok())
        return done(refused(400, notify.error()));
    c.board.notify(notify.value(), replying(done));
}

void clearNotify(const TOperationContext& c, const TOperationCall&, const TOperationDone& done)
{
    c.board.clearNotify(replying(done));
}

void setLook(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    const TBoardRead<TBoardLook> look = BoardLook::read(call.body);
    if (!look.ok())
        return done(refused(400, look.error()));
    c.board.setLook(look.value(), replying(done));
}

void setPower(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    const TBoardRead<bool> on = BoardPreset::readPower(call.body);
    if (!on.ok())
        return done(refused(400, on.error()));
    c.board.setPower(on.value(), replying(done));
}

void switchPreset(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    const TBoardRead<QString> preset = BoardPreset::readPresetName(call.body);
    if (!preset.ok())
        return done(refused(400, preset.error()));
    c.board.switchPreset(preset.value(), replying(done));
}

// Unlike the other changes, the board reads the body itself and returns its reply, so `done` is
// called directly.
void changeOutputs(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    done(replyOf(c.board.changeOutputs(call.body)));
}

void readZone(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    const int zone = c.board.zoneIndex(call.arguments.value(QStringLiteral("zone")));
    done(replyOf({ 200, c.board.zoneJson(zone, showing(c, zone)), {} }));
}

void readMessages(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    const int zone = c.board.zoneIndex(call.arguments.value(QStringLiteral("zone")));
    // Taken out of the zone's full JSON, so this list and the one in readZone cannot differ.
    done(replyOf({ 200, c.board.zoneJson(zone, showing(c, zone)).value(QStringLiteral("messages")), {} }));
}

void addMessage(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    const TBoardRead<TBoardMessage> message = BoardMessage::read(call.body, assetsOf(c));
    if (!message.ok())
        return done(refused(400, message.error()));
    // The zone goes on as the text from the path or topic; only the reads turn it into an index
    // here.
    c.board.add(call.arguments.value(QStringLiteral("zone")), message.value(), replying(done));
}

void setMessages(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    const TBoardRead<QList<TBoardMessage>> messages = BoardMessage::readList(call.body, assetsOf(c));
    // One error refuses the whole list, and the zone keeps the messages it had.
    if (!messages.ok())
        return done(refused(400, messages.error()));
    c.board.set(call.arguments.value(QStringLiteral("zone")), messages.value(), replying(done));
}

void clearMessages(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    c.board.clear(call.arguments.value(QStringLiteral("zone")), replying(done));
}

// Over HTTP the path names the message; over MQTT the message names
// itself by its id.
void replaceMessage(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    const TBoardRead<TBoardMessage> message = BoardMessage::read(call.body, assetsOf(c));
    if (!message.ok())
        return done(refused(400, message.error()));
    // The path's id wins over the body's: a PUT to …/messages/a whose body says "b" replaces "a".
    // The MQTT topic has no {id}, so there the body's id is used.
    const QString id = call.arguments.value(QStringLiteral("id"), message.value().id);
    // Reached only over MQTT, since matches() does not let an empty segment stand for {id}.
    if (id.isEmpty())
        return done(refused(400, { QStringLiteral("id"), QStringLiteral("names the message to replace, and is missing") }));
    c.board.replace(call.arguments.value(QStringLiteral("zone")), id, message.value(), replying(done));
}

void removeMessage(const TOperationContext& c, const TOperationCall& call, const TOperationDone& done)
{
    // This operation has no topic, so the id can only come from the path.
    c.board.remove(call.arguments.value(QStringLiteral("zone")), call.arguments.value(QStringLiteral("id")), replying(done));
}

// Empty parts are kept: "/api/board" gives "", "api" and "board", and a slash at the end adds a
// fourth part, which no longer fits the pattern.
QStringList segments(const QString& path)
{
    return path.split(QLatin1Char('/'));
}

}

namespace BoardOperations {

const QList<TBoardOperation>& all()
{
    // Built once and never changed, which keeps the pointers that forPath() and forTopic() return
    // valid. A row with a topic is also subscribed by the MQTT link at each connection, with no
    // further step.
    static const QList<TBoardOperation> operations {
        { "board", "GET", QStringLiteral("/api/board"), QString(), readBoard },
        { "options", "GET", QStringLiteral("/api/options"), QString(), readOptions },
        { "screen", "GET", QStringLiteral("/api/screen.png"), QString(), readScreen },
        { "live", "GET", QStringLiteral("/api/live"), QString(), refuseLive },
        { "notify", "POST", QStringLiteral("/api/notify"), QStringLiteral("notify"), notify },
        { "notify.clear", "DELETE", QStringLiteral("/api/notify"), QStringLiteral("notify/clear"), clearNotify },
        { "look", "PUT", QStringLiteral("/api/look"), QStringLiteral("look"), setLook },
        { "power", "PUT", QStringLiteral("/api/power"), QStringLiteral("power"), setPower },
        { "preset", "PUT", QStringLiteral("/api/preset"), QStringLiteral("preset"), switchPreset },
        { "outputs", "PUT", QStringLiteral("/api/outputs"), QStringLiteral("outputs"), changeOutputs },
        { "zone", "GET", QStringLiteral("/api/zones/{zone}"), QString(), readZone },
        { "messages", "GET", QStringLiteral("/api/zones/{zone}/messages"), QString(), readMessages },
        { "messages.add", "POST", QStringLiteral("/api/zones/{zone}/messages"), QStringLiteral("zones/{zone}/messages/add"), addMessage },
        { "messages.set", "PUT", QStringLiteral("/api/zones/{zone}/messages"), QStringLiteral("zones/{zone}/messages/set"), setMessages },
        { "messages.clear", "DELETE", QStringLiteral("/api/zones/{zone}/messages"), QStringLiteral("zones/{zone}/messages/clear"), clearMessages },
        { "message.replace", "PUT", QStringLiteral("/api/zones/{zone}/messages/{id}"), QStringLiteral("zones/{zone}/messages/replace"), replaceMessage },
        { "message.remove", "DELETE", QStringLiteral("/api/zones/{zone}/messages/{id}"), QString(), removeMessage },
    };
    return operations;
}

bool matches(const QString& pattern, const QString& path, QHash<QString, QString>* arguments)
{
    const QStringList want = segments(pattern);
    const QStringList have = segments(path);
    // Also what makes have[i] below valid for each i.
    if (want.size() != have.size())
        return false;
    // Collected apart, so that *arguments is written only on a full match; forTopic() passes the
    // same hash for row after row.
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        const QString& part = want[i];
        if (part.startsWith(QLatin1Char('{')) && part.endsWith(QLatin1Char('}'))) {
            if (have[i].isEmpty())
                return false;
            // Drops the braces: "{zone}" has 6 characters, and mid(1, 4) leaves "zone".
            found.insert(part.mid(1, part.size() - 2), have[i]);
        } else if (part != have[i]) {
            return false;
        }
    }
    if (arguments)
        *arguments = found;
    return true;
}

// Several rows may share a path: /api/notify gives the POST and the DELETE, and the caller picks
// by method. An empty list means that the path is unknown.
QList<const TBoardOperation*> forPath(const QString& path)
{
    QList<const TBoardOperation*> found;
    for (const TBoardOperation& operation : all()) {
        if (matches(operation.path, path))
            found.append(&operation);
    }
    return found;
}

const TBoardOperation* forTopic(const QString& topic, QHash<QString, QString>* arguments)
{
    for (const TBoardOperation& operation : all()) {
        // An empty pattern would match an empty topic, as both split into one empty part: a
        // message on panneau/hall alone would then run the first row that has no topic.
        if (!operation.topic.isEmpty() && matches(operation.topic, topic, arguments))
            return &operation;
    }
    return nullptr;
}

}
