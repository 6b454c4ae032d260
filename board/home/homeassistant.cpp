/*
 * Ties the board's operations to Home Assistant over the MQTT link. A connection announces the
 * configs, publishes the states in full and starts a one-second poll; the poll and the events of
 * the board and the view then go through publishStates(), which sends what differs from FStates.
 * Incoming messages pass from onMessage() to command(), which reports through the link's
 * errorteller. With the remove option, removeAnnounced() empties the recorded topics instead and
 * onPublished() waits for the last confirmation.
 */
#include "homeassistant.h"

#include "board.h"
#include "boardview.h"
#include "mqttlink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <cstdio>

THomeAssistant::THomeAssistant(TBoard& board, TMqttLink& link, TBoardView* view, const QString& name, Options options, QObject* parent)
    : QObject(parent)
    , FBoard(board)
    , FLink(link)
    , FView(view)
    , FName(name)
    , FOptions(std::move(options))
    , FBase(Discovery::base(name))
{
    connect(&link, &TMqttLink::connectedChanged, this, &THomeAssistant::onConnected);
    connect(&link, &TMqttLink::messageArrived, this, &THomeAssistant::onMessage);
    connect(&link, &TMqttLink::published, this, &THomeAssistant::onPublished);
    // Removal needs neither commands nor states, so nothing is subscribed and no event leads to
    // publishStates().
    if (FOptions.remove)
        return;
    // These endings pair with the command topics in Discovery::configs() and with the comparisons
    // in command(); a new command needs all three. The '+' stands for one topic level, the zone's
    // name.
    for (const char* command : { "/light/set", "/brightness/set", "/notify", "/zones/+/text/set", "/preset/set", "/dismiss", "/next" })
        link.addSubscription(FBase + QLatin1String(command));
    link.addSubscription(FOptions.prefix + QStringLiteral("/status"));
    connect(&board, &TBoard::eventOccurred, this, [this] { publishStates(false); });
    if (view)
        connect(view, &TBoardView::eventOccurred, this, [this] { publishStates(false); });
    FPoll.setInterval(1000);
    connect(&FPoll, &QTimer::timeout, this, [this] { publishStates(false); });
}

void THomeAssistant::onConnected(bool connected)
{
    if (!connected) {
        FPoll.stop();
        return;
    }
    if (FOptions.remove)
        return removeAnnounced();
    announce();
    // Sends the states whatever FStates holds, since changes during a lost connection may not have
    // reached the broker.
    publishStates(true);
    FPoll.start();
}

void THomeAssistant::announce()
{
    TDiscoveryBoard board { FOptions.prefix, FName, FOptions.version, {}, FBoard.file().presets.keys() };
    for (const TBoardZone& zone : FBoard.file().zones)
        board.zones.append(zone.name);
    QStringList topics;
    for (const TDiscoveryConfig& config : Discovery::configs(board)) {
        FLink.publishTopic(config.topic, QJsonDocument(config.config).toJson(QJsonDocument::Compact), true);
        topics.append(config.topic);
    }
    // What an earlier start announced and this one does not (a zone or
    // the presets gone from the board file) goes from Home Assistant.
    for (const QString& topic : FBoard.announced()) {
        if (!topics.contains(topic))
            FLink.publishTopic(topic, QByteArray(), true);
    }
    // Recorded after the loop above, which needs the previous list: recording first would leave
    // the dropped topics with nothing to empty them.
    FBoard.setAnnounced(topics, nullptr);
}

void THomeAssistant::removeAnnounced()
{
    FRemoving.clear();
    const QStringList topics = FBoard.announced();
    for (const QString& topic : topics) {
        if (const int id = FLink.publishTopic(topic, QByteArray(), true))
            FRemoving.insert(id);
    }
    FRemovedCount = int(topics.size());
    // With nothing to wait for, 0 takes the same way to the end, so a board with no recorded
    // topics still says removed, with a count of 0.
    if (FRemoving.isEmpty())
        onPublished(0);
}

void THomeAssistant::onPublished(int messageId)
{
    // Passes when the last awaited id is confirmed: with 4 and 5 outstanding, 4 leaves 5 in the
    // set and returns, and 5 empties it. An id that is not in the set belongs to another publish
    // and is ignored.
    if (!FOptions.remove || (messageId != 0 && !FRemoving.remove(messageId)) || !FRemoving.isEmpty())
        return;
    // The reply may come after this object is gone, hence the QPointer. A failed write is only
    // printed; removed is emitted either way.
    QPointer<THomeAssistant> self(this);
    FBoard.setAnnounced({}, [self](const TBoardReply& reply) {
        if (!self)
            return;
        if (!reply.ok())
            std::fprintf(stderr, "panneau-board: the state file keeps the record of the configs: %s\n", qPrintable(reply.error.message));
        emit self->removed(self->FRemovedCount);
    });
}

void THomeAssistant::publishStates(bool all)
{
    QList<std::pair<QString, QByteArray>> states;
    const bool on = FBoard.isOn();
    states.append({ QStringLiteral("/light/state"), on ? "ON" : "OFF" });
    // While off, the brightness that comes back when it is on.
    const int brightness = on ? FBoard.brightness(FBoard.now()) : FBoard.look().brightness.value_or(100);
    states.append({ QStringLiteral("/brightness/state"), QByteArray::number(brightness) });
    for (int zone = 0; zone < FBoard.zoneCount(); ++zone) {
        const QString root = QStringLiteral("/zones/") + FBoard.file().zones[zone].name;
        const QList<TStoredMessage> playlist = FBoard.playlist(zone);
        const QString text = playlist.isEmpty() ? QString() : playlist.first().message.text();
        states.append({ root + QStringLiteral("/text/state"), Discovery::shortState(text).toUtf8() });
        if (FView)
            states.append({ root + QStringLiteral("/showing"), Discovery::shortState(FView->showing(zone)).toUtf8() });
    }
    if (!FBoard.file().presets.isEmpty())
        states.append({ QStringLiteral("/preset/state"), FBoard.preset().toUtf8() });
    for (const auto& [topic, value] : std::as_const(states)) {
        const auto known = FStates.constFind(topic);
        if (!all && known != FStates.cend() && *known == value)
            continue;
        // Remembered only when the publish gave an id, so a state that did not go out still
        // differs at the next call and is tried again.
        if (FLink.publishTopic(FBase + topic, value, true) != 0)
            FStates.insert(topic, value);
    }
}

void THomeAssistant::onMessage(const QString& topic, const QByteArray& payload, bool retained)
{
    if (topic == FOptions.prefix + QStringLiteral("/status")) {
        // A retained "online" comes at each connection, which announces anyway.
        if (payload == "online" && !retained) {
            announce();
            publishStates(true);
        }
        return;
    }
    if (!topic.startsWith(FBase + QLatin1Char('/')))
        return;
    // A broker delivers a retained message again at each new subscription, so a retained press of
    // "next" would be repeated at later connections.
    if (retained) {
        return FLink.errorteller(topic)(TBoardReply::fail(
            400, QString(), QStringLiteral("a retained message on a command topic is not taken; clear it with an empty retained message")));
    }
    // The + 1 takes the slash too: panneau/hall/ha/light/set leaves light/set.
    command(topic, topic.mid(FBase.size() + 1), payload);
}

void THomeAssistant::command(const QString& topic, const QString& what, const QByteArray& payload)
{
    const TBoardDone done = FLink.errorteller(topic);
    const QString text = QString::fromUtf8(payload);
    const auto message = [&](const QString& path) {
        return BoardMessage::read(QJsonObject { { QStringLiteral("text"), text } }, FBoard.file().assets, path);
    };
    if (what == QLatin1String("light/set")) {
        if (payload != "ON" && payload != "OFF")
            return done(TBoardReply::fail(400, QString(), QStringLiteral("the payload is ON or OFF")));
        return FBoard.setPower(payload == "ON", done);
    }
    if (what == QLatin1String("brightness/set")) {
        bool number = false;
        // Surrounding space is allowed, as in " 40 "; "40.5", an empty payload and 101 are
        // refused.
        const int brightness = text.trimmed().toInt(&number);
        if (!number || brightness < 0 || brightness > 100)
            return done(TBoardReply::fail(400, QString(), QStringLiteral("the payload is a brightness, a whole number from 0 to 100")));
        TBoardLook look;
        look.brightness = brightness;
        return FBoard.setLook(look, done);
    }
    if (what == QLatin1String("notify")) {
        // Plain text, as Home Assistant's notify sends it, or what POST
        // /api/notify takes, from an automation's template.
        if (text.trimmed().startsWith(QLatin1Char('{'))) {
            // Reached by text whose first character after any space is '{', so a plain message
            // cannot begin with one.
            const TBoardRead<TBoardNotify> notify = BoardMessage::readNotify(payload, FBoard.file().assets);
            return notify.ok() ? FBoard.notify(notify.value(), done) : done({ 400, {}, notify.error() });
        }
        const TBoardRead<TBoardMessage> read = message(QStringLiteral("text"));
        return read.ok() ? FBoard.notify({ read.value(), QString() }, done) : done({ 400, {}, read.error() });
    }
    if (what == QLatin1String("preset/set"))
        return FBoard.switchPreset(text, done);
    if (what == QLatin1String("dismiss") || what == QLatin1String("next")) {
        if (payload != "PRESS")
            return done(TBoardReply::fail(400, QString(), QStringLiteral("the payload is PRESS")));
        // These two are given no callback, so a press that is carried out reports nothing through
        // `done`.
        return what == QLatin1String("dismiss") ? FBoard.dismiss() : FBoard.next();
    }
    const QStringList parts = what.split(QLatin1Char('/'));
    // zones/hall/text/set splits into four parts with the zone at index 1; a zone name with a
    // slash in it would not match.
    if (parts.size() == 4 && parts[0] == QLatin1String("zones") && parts[2] == QLatin1String("text") && parts[3] == QLatin1String("set")) {
        // The zone's playlist becomes this one message; nothing empties it.
        if (text.isEmpty())
            return FBoard.clear(parts[1], done);
        const TBoardRead<TBoardMessage> read = message(QStringLiteral("text"));
        return read.ok() ? FBoard.set(parts[1], { read.value() }, done) : done({ 400, {}, read.error() });
    }
    done(TBoardReply::fail(404, QString(), QStringLiteral("no such operation")));
}
