#include "mqttlink.h"

#include "board.h"

#include <mosquitto.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <cstdio>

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
        if (FMosq && FSocket >= 0)
            Sync(mosquitto_loop_misc(FMosq));
    });
    FRetry.setSingleShot(true);
    connect(&FRetry, &QTimer::timeout, this, &TMqttLink::Reconnect);
    connect(&board, &TBoard::Event, this, &TMqttLink::PublishEvent);
    connect(&board, &TBoard::PlaylistChanged, this, &TMqttLink::PublishState);
    connect(&board, &TBoard::LookChanged, this, &TMqttLink::PublishState);
}

TMqttLink::~TMqttLink()
{
    if (FMosq) {
        if (FConnected) {
            // A clean goodbye: the will is not sent then, so say it.
            Publish(QStringLiteral("status"), "offline", true);
            mosquitto_loop_write(FMosq, 1);
            mosquitto_disconnect(FMosq);
        }
        mosquitto_destroy(FMosq);
    }
}

bool TMqttLink::Start(QString* error)
{
    const QByteArray id = FOptions.Name.toUtf8();
    // A persistent session (clean_session false) under the board's name.
    FMosq = mosquitto_new(id.constData(), false, this);
    if (!FMosq) {
        *error = QStringLiteral("libmosquitto cannot make a client");
        return false;
    }
    mosquitto_int_option(FMosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    const QByteArray will = ("panneau/" + FOptions.Name + "/status").toUtf8();
    int rc = mosquitto_will_set(FMosq, will.constData(), 7, "offline", 1, true);
    if (rc == MOSQ_ERR_SUCCESS && !FOptions.User.isEmpty())
        rc = mosquitto_username_pw_set(FMosq, FOptions.User.toUtf8().constData(),
                                       FOptions.Password.isEmpty() ? nullptr : FOptions.Password.constData());
    if (rc == MOSQ_ERR_SUCCESS && !FOptions.CaFile.isEmpty())
        rc = mosquitto_tls_set(FMosq, FOptions.CaFile.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = QString::fromUtf8(mosquitto_strerror(rc));
        return false;
    }
    mosquitto_connect_callback_set(FMosq, &TMqttLink::OnConnect);
    mosquitto_disconnect_callback_set(FMosq, &TMqttLink::OnDisconnect);
    mosquitto_message_callback_set(FMosq, &TMqttLink::OnMessage);
    FMisc.start();
    rc = mosquitto_connect_async(FMosq, FOptions.Host.toUtf8().constData(), FOptions.Port, FOptions.KeepAlive);
    if (rc == MOSQ_ERR_INVAL) {
        *error = QString::fromUtf8(mosquitto_strerror(rc));
        return false;
    }
    Sync(rc);
    return true;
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
    if (!FMosq)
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
    const int rc = mosquitto_reconnect_async(FMosq);
    Sync(rc);
}

void TMqttLink::OnConnect(mosquitto* mosq, void* self, int rc)
{
    auto* link = static_cast<TMqttLink*>(self);
    if (rc != 0) {
        // The broker refused (a wrong password, say): said once, since
        // nothing goes out on the broker, then tried again later.
        if (rc != link->FRefused)
            std::fprintf(stderr, "panneau-board: the MQTT broker %s:%d refused the connection: %s\n",
                         qPrintable(link->FOptions.Host), link->FOptions.Port, mosquitto_connack_string(rc));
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
        for (const char* topic : { "zones/+/messages/+", "notify", "look" }) {
            const QByteArray filter = ("panneau/" + prefix + "/" + QLatin1String(topic)).toUtf8();
            mosquitto_subscribe(mosq, nullptr, filter.constData(), 1);
        }
    }
    link->Publish(QStringLiteral("status"), "online", true);
    link->PublishState();
    emit link->connectedChanged(true);
}

void TMqttLink::OnDisconnect(mosquitto*, void* self, int)
{
    static_cast<TMqttLink*>(self)->Lost();
}

void TMqttLink::OnMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    const QByteArray payload(static_cast<const char*>(message->payload), message->payloadlen);
    static_cast<TMqttLink*>(self)->Handle(QString::fromUtf8(message->topic), payload);
}

void TMqttLink::Handle(const QString& topic, const QByteArray& payload)
{
    // A refusal goes to the errors topic, now or when the state file
    // has refused the change.
    QPointer<TMqttLink> self(this);
    const TBoardDone done = [self, topic](const TBoardReply& reply) {
        if (!self || reply.Ok())
            return;
        self->Publish(QStringLiteral("errors"), Json({ { QStringLiteral("topic"), topic },
                                                       { QStringLiteral("status"), reply.Status },
                                                       { QStringLiteral("error"), reply.Error.Message },
                                                       { QStringLiteral("field"), reply.Error.Field } }),
                      false);
    };
    // panneau/<name or group>/<operation…>
    const QStringList parts = topic.split(QLatin1Char('/'));
    const TBoardAssets& assets = FBoard.File().Assets;
    if (payload.size() > 64 * 1024)
        return done(TBoardReply::Fail(413, QString(), QStringLiteral("the payload is over 64 KiB")));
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
