#include "mqttlink.h"

#include "board.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QCoreApplication>
#include <QPointer>

#include <cstdio>
#include <thread>

using namespace Panneau;

namespace {

constexpr int MinBackoffMs = 250;
constexpr int MaxBackoffMs = 30000;

QByteArray Json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}

TMqttLink::TMqttLink(TBoard& board, Options options, QObject* parent)
    : QObject(parent)
    , FBoard(board)
    , FOptions(std::move(options))
{
    static const int init = mosquitto_lib_init();
    Q_UNUSED(init);
    FMisc.setInterval(500);
    connect(&FMisc, &QTimer::timeout, this, [this] {
        if (FMosq && FSocket >= 0 && !FConnecting)
            Sync(mosquitto_loop_misc(FMosq));
    });
    FRetry.setSingleShot(true);
    connect(&FRetry, &QTimer::timeout, this, &TMqttLink::Reconnect);
    connect(&board, &TBoard::Event, this, &TMqttLink::PublishEvent);
    connect(&board, &TBoard::PlaylistChanged, this, &TMqttLink::PublishState);
    connect(&board, &TBoard::LookChanged, this, &TMqttLink::PublishState);
}

// The client and the properties of its connections, kept alive by a
// connection in the making as long as it runs.
struct TMqttLink::TClient
{
    mosquitto* Mosq { nullptr };
    mosquitto_property* Properties { nullptr };
    ~TClient()
    {
        mosquitto_property_free_all(&Properties);
        if (Mosq)
            mosquitto_destroy(Mosq);
    }
};

TMqttLink::~TMqttLink()
{
    if (FMosq && FConnected && !FConnecting) {
        // A clean goodbye: the will is not sent then, so say it.
        Publish(QStringLiteral("status"), "offline", true);
        mosquitto_loop_write(FMosq, 1);
        mosquitto_disconnect(FMosq);
    }
}

bool TMqttLink::Start(QString* error)
{
    const QByteArray id = FOptions.Name.toUtf8();
    FClient = std::make_shared<TClient>();
    // A persistent session (clean start off) under the board's name.
    FMosq = FClient->Mosq = mosquitto_new(id.constData(), false, this);
    if (!FMosq) {
        *error = QStringLiteral("libmosquitto cannot make a client");
        return false;
    }
    int rc = mosquitto_int_option(FMosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_property_add_int32(&FClient->Properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, SessionExpirySeconds);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_property_add_int32(&FClient->Properties, MQTT_PROP_MAXIMUM_PACKET_SIZE, MaxPacket);
    const QByteArray will = ("panneau/" + FOptions.Name + "/status").toUtf8();
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_will_set(FMosq, will.constData(), 7, "offline", 1, true);
    if (rc == MOSQ_ERR_SUCCESS && !FOptions.User.isEmpty())
        rc = mosquitto_username_pw_set(FMosq, FOptions.User.toUtf8().constData(),
                                       FOptions.Password.isEmpty() ? nullptr : FOptions.Password.constData());
    if (rc == MOSQ_ERR_SUCCESS && !FOptions.CaFile.isEmpty())
        rc = mosquitto_tls_set(FMosq, FOptions.CaFile.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr);
    if (rc == MOSQ_ERR_SUCCESS && (FOptions.Host.isEmpty() || FOptions.Port == 0 || FOptions.KeepAlive < 5))
        rc = MOSQ_ERR_INVAL;
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = QString::fromUtf8(mosquitto_strerror(rc));
        return false;
    }
    mosquitto_connect_callback_set(FMosq, &TMqttLink::OnConnect);
    mosquitto_disconnect_callback_set(FMosq, &TMqttLink::OnDisconnect);
    mosquitto_message_callback_set(FMosq, &TMqttLink::OnMessage);
    mosquitto_publish_callback_set(FMosq, &TMqttLink::OnPublish);
    FMisc.start();
    Connect();
    return true;
}

void TMqttLink::Connect()
{
    if (FConnecting)
        return;
    FConnecting = true;
    DropNotifiers();
    FSocket = -1;
    // The thread has the client to itself until Connected: the event loop
    // touches it nowhere while FConnecting holds. The link may be gone by
    // then; the client lives on with the thread and goes with it.
    std::thread([client = FClient, options = FOptions, link = QPointer<TMqttLink>(this)] {
        const int rc = mosquitto_connect_bind_v5(client->Mosq, options.Host.toUtf8().constData(), options.Port, options.KeepAlive,
                                                 nullptr, client->Properties);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [link, rc] {
            if (link)
                link->Connected(rc);
        });
    }).detach();
}

void TMqttLink::Connected(int rc)
{
    FConnecting = false;
    Sync(rc);
}

void TMqttLink::DropNotifiers()
{
    // Later, not now: this may run inside one of their own signals.
    for (auto* notifier : { FRead.release(), FWrite.release() }) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
}

void TMqttLink::Sync(int rc)
{
    if (!FMosq || FConnecting)
        return;
    const int socket = mosquitto_socket(FMosq);
    if (socket != FSocket) {
        DropNotifiers();
        FSocket = socket;
        if (socket >= 0) {
            FRead = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
            connect(FRead.get(), &QSocketNotifier::activated, this, [this] { Sync(mosquitto_loop_read(FMosq, 1)); });
            FWrite = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
            connect(FWrite.get(), &QSocketNotifier::activated, this, [this] { Sync(mosquitto_loop_write(FMosq, 1)); });
        }
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        Lost();
        return;
    }
    if (FWrite)
        FWrite->setEnabled(mosquitto_want_write(FMosq));
}

void TMqttLink::Lost()
{
    if (FConnected) {
        FConnected = false;
        emit connectedChanged(false);
    }
    DropNotifiers();
    FSocket = -1;
    if (!FRetry.isActive()) {
        FBackoff = FBackoff == 0 ? MinBackoffMs : std::min(FBackoff * 2, MaxBackoffMs);
        FRetry.start(FBackoff);
    }
}

void TMqttLink::Reconnect()
{
    // libmosquitto's own reconnection would leave the properties out.
    Connect();
}

void TMqttLink::OnConnect(mosquitto* mosq, void* self, int rc)
{
    auto* link = static_cast<TMqttLink*>(self);
    if (rc != 0) {
        // The broker refused (a wrong password, say): said once, since
        // nothing goes out on the broker, then tried again later.
        if (rc != link->FRefused)
            std::fprintf(stderr, "panneau-board: the MQTT broker %s:%d refused the connection: %s\n",
                         qPrintable(link->FOptions.Host), link->FOptions.Port, mosquitto_reason_string(rc));
        link->FRefused = rc;
        mosquitto_disconnect(mosq);
        return;
    }
    link->FRefused = 0;
    link->FConnected = true;
    link->FBackoff = 0;
    QStringList prefixes { link->FOptions.Name };
    prefixes += link->FOptions.Groups;
    for (const QString& prefix : prefixes) {
        for (const char* topic : { "zones/+/messages/+", "notify", "look", "outputs", "power", "preset" }) {
            const QByteArray filter = ("panneau/" + prefix + "/" + QLatin1String(topic)).toUtf8();
            mosquitto_subscribe(mosq, nullptr, filter.constData(), 1);
        }
    }
    for (const QString& filter : std::as_const(link->FSubscriptions))
        mosquitto_subscribe(mosq, nullptr, filter.toUtf8().constData(), 1);
    link->Publish(QStringLiteral("status"), "online", true);
    link->PublishState();
    emit link->connectedChanged(true);
}

void TMqttLink::OnPublish(mosquitto*, void* self, int messageId)
{
    emit static_cast<TMqttLink*>(self)->published(messageId);
}

void TMqttLink::addSubscription(const QString& filter)
{
    if (FSubscriptions.contains(filter))
        return;
    FSubscriptions.append(filter);
    if (FMosq && FConnected && !FConnecting)
        mosquitto_subscribe(FMosq, nullptr, filter.toUtf8().constData(), 1);
}

int TMqttLink::publishTopic(const QString& topic, const QByteArray& payload, bool retain)
{
    if (!FMosq || !FConnected || FConnecting)
        return 0;
    int id = 0;
    const int rc = mosquitto_publish(FMosq, &id, topic.toUtf8().constData(), int(payload.size()), payload.constData(), 1, retain);
    if (FWrite)
        FWrite->setEnabled(mosquitto_want_write(FMosq));
    return rc == MOSQ_ERR_SUCCESS ? id : 0;
}

void TMqttLink::OnDisconnect(mosquitto*, void* self, int)
{
    static_cast<TMqttLink*>(self)->Lost();
}

void TMqttLink::OnMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* link = static_cast<TMqttLink*>(self);
    const QString topic = QString::fromUtf8(message->topic);
    for (const QString& filter : std::as_const(link->FSubscriptions)) {
        bool matches = false;
        mosquitto_topic_matches_sub(filter.toUtf8().constData(), message->topic, &matches);
        if (!matches)
            continue;
        if (message->payloadlen > MaxPayload)
            return link->Teller(topic)(TBoardReply::Fail(413, QString(), QStringLiteral("the payload is over 64 KiB")));
        emit link->messageArrived(topic, QByteArray(static_cast<const char*>(message->payload), message->payloadlen), message->retain);
        return;
    }
    // Only a message the broker stored comes retained: one that somebody
    // left on a command topic, which every connection would apply again.
    if (message->retain) {
        return link->Teller(topic)(TBoardReply::Fail(
            400, QString(), QStringLiteral("a retained message on a command topic is not taken; clear it with an empty retained message")));
    }
    // Before the payload is copied: a broker may not keep to the packet size.
    if (message->payloadlen > MaxPayload)
        return link->Teller(topic)(TBoardReply::Fail(413, QString(), QStringLiteral("the payload is over 64 KiB")));
    link->Handle(topic, QByteArray(static_cast<const char*>(message->payload), message->payloadlen));
}

TBoardDone TMqttLink::Teller(const QString& topic)
{
    QPointer<TMqttLink> self(this);
    return [self, topic](const TBoardReply& reply) {
        if (!self || reply.Ok())
            return;
        self->Publish(QStringLiteral("errors"), Json({ { QStringLiteral("topic"), topic },
                                                       { QStringLiteral("status"), reply.Status },
                                                       { QStringLiteral("error"), reply.Error.Message },
                                                       { QStringLiteral("field"), reply.Error.Field } }),
                      false);
    };
}

void TMqttLink::Handle(const QString& topic, const QByteArray& payload)
{
    // A refusal goes to the errors topic, now or when the state file
    // has refused the change.
    const TBoardDone done = Teller(topic);
    // panneau/<name or group>/<operation…>
    const QStringList parts = topic.split(QLatin1Char('/'));
    const TBoardAssets& assets = FBoard.File().Assets;
    if (parts.size() == 6 && parts[2] == QLatin1String("zones") && parts[4] == QLatin1String("messages")) {
        const QString& zone = parts[3];
        const QString& op = parts[5];
        if (op == QLatin1String("add")) {
            const TBoardRead<TBoardMessage> message = BoardMessage::Read(payload, assets);
            return message.Ok() ? FBoard.Add(zone, message.Value(), done) : done({ 400, {}, message.Error() });
        }
        if (op == QLatin1String("set")) {
            const TBoardRead<QList<TBoardMessage>> messages = BoardMessage::ReadList(payload, assets);
            return messages.Ok() ? FBoard.Set(zone, messages.Value(), done) : done({ 400, {}, messages.Error() });
        }
        if (op == QLatin1String("clear"))
            return FBoard.Clear(zone, done);
    } else if (parts.size() == 3 && parts[2] == QLatin1String("notify")) {
        const TBoardRead<TBoardNotify> notify = BoardMessage::ReadNotify(payload, assets);
        return notify.Ok() ? FBoard.Notify(notify.Value(), done) : done({ 400, {}, notify.Error() });
    } else if (parts.size() == 3 && parts[2] == QLatin1String("look")) {
        const TBoardRead<TBoardLook> look = BoardLook::Read(payload);
        return look.Ok() ? FBoard.SetLook(look.Value(), done) : done({ 400, {}, look.Error() });
    } else if (parts.size() == 3 && parts[2] == QLatin1String("power")) {
        const TBoardRead<bool> on = BoardPreset::readPower(payload);
        return on.Ok() ? FBoard.setPower(on.Value(), done) : done({ 400, {}, on.Error() });
    } else if (parts.size() == 3 && parts[2] == QLatin1String("preset")) {
        const TBoardRead<QString> preset = BoardPreset::readPresetName(payload);
        return preset.Ok() ? FBoard.switchPreset(preset.Value(), done) : done({ 400, {}, preset.Error() });
    } else if (parts.size() == 3 && parts[2] == QLatin1String("outputs")) {
        return done(FBoard.ChangeOutputs(payload));
    }
    done(TBoardReply::Fail(404, QString(), QStringLiteral("no such operation")));
}

void TMqttLink::Publish(const QString& subtopic, const QByteArray& payload, bool retain)
{
    if (!FMosq || !FConnected)
        return;
    const QByteArray topic = ("panneau/" + FOptions.Name + "/" + subtopic).toUtf8();
    mosquitto_publish(FMosq, nullptr, topic.constData(), int(payload.size()), payload.constData(), 1, retain);
    if (FWrite)
        FWrite->setEnabled(mosquitto_want_write(FMosq));
}

void TMqttLink::PublishEvent(const QJsonObject& event)
{
    Publish(QStringLiteral("events"), Json(event), false);
}

void TMqttLink::PublishState()
{
    QJsonArray zones;
    for (int zone = 0; zone < FBoard.ZoneCount(); ++zone)
        zones.append(FBoard.ZoneJson(zone, QString()));
    QJsonObject state = FBoard.BoardJson();
    state.insert(QStringLiteral("playlists"), zones);
    Publish(QStringLiteral("state"), Json(state), true);
}
