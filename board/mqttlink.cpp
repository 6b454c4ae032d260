/*
 * Ties the board to an MQTT broker from Qt's event loop: board signals go out as events and
 * retained state, and a message that arrives is matched to a board operation, run, and reported on
 * the errors topic if refused. start() sets up the client and hands its blocking connect to a
 * thread, whose result comes back through connected() into sync(). The notifiers and the
 * housekeeping timer pass their return codes to sync() too; a failure there ends in lost(), whose
 * retry timer leads back to connectToBroker(). FConnecting is the gate between both sides: while
 * it is set, the client belongs to the thread.
 */
#include "mqttlink.h"

#include "board.h"
#include "operations/boardoperations.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>

#include <cstdio>
#include <thread>

using namespace Panneau;

namespace {

// The shortest and longest wait between two connection attempts, in milliseconds; lost() doubles
// its way from one to the other.
constexpr int MinBackoffMs = 250;
constexpr int MaxBackoffMs = 30000;

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}

TMqttLink::TMqttLink(TBoard& board, Options options, QObject* parent)
    : QObject(parent)
    , FBoard(board)
    , FOptions(std::move(options))
{
    // A local static, so the library is set up once per process however many links are made, and
    // before start() makes a client.
    static const int init = mosquitto_lib_init();
    Q_UNUSED(init);
    FMisc.setInterval(500);
    connect(&FMisc, &QTimer::timeout, this, [this] {
        // The timer keeps running between connections, so it has to check that there is a socket
        // and that no thread has the client.
        if (FMosq && FSocket >= 0 && !FConnecting)
            sync(mosquitto_loop_misc(FMosq));
    });
    FRetry.setSingleShot(true);
    connect(&FRetry, &QTimer::timeout, this, &TMqttLink::reconnect);
    // Signals that come while the broker is away are dropped by publish(). For the state this
    // loses nothing, as onConnect publishes it whole; events of that time are not sent later.
    connect(&board, &TBoard::eventOccurred, this, &TMqttLink::publishEvent);
    connect(&board, &TBoard::playlistChanged, this, &TMqttLink::publishState);
    connect(&board, &TBoard::lookChanged, this, &TMqttLink::publishState);
}

// The client and the properties of its connections, kept alive by a
// connection in the making as long as it runs.
struct TMqttLink::TClient
{
    mosquitto* Mosq { nullptr };
    mosquitto_property* Properties { nullptr };
    // Runs wherever the last reference goes: with the link, or at the end of the connecting thread
    // if that outlives the link.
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
        publish(QStringLiteral("status"), "offline", true);
        // The status may still be queued in the client; this writes it out before the disconnect
        // closes the connection.
        mosquitto_loop_write(FMosq, 1);
        mosquitto_disconnect(FMosq);
    }
}

bool TMqttLink::start(QString* error)
{
    // The name is also the client id, by which the broker finds the stored session. Two boards
    // with one name would keep taking the connection from each other.
    const QByteArray id = FOptions.name.toUtf8();
    FClient = std::make_shared<TClient>();
    // A persistent session (clean start off) under the board's name.
    FMosq = FClient->Mosq = mosquitto_new(id.constData(), false, this);
    if (!FMosq) {
        *error = QStringLiteral("libmosquitto cannot make a client");
        return false;
    }
    // From here each step runs only if the ones before it succeeded, so rc keeps the first failure
    // and its text becomes the error.
    int rc = mosquitto_int_option(FMosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_property_add_int32(&FClient->Properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, SessionExpirySeconds);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_property_add_int32(&FClient->Properties, MQTT_PROP_MAXIMUM_PACKET_SIZE, MaxPacket);
    // The will travels in the connect packet, so it must be set before connecting. 7 is the length
    // of "offline", followed by QoS 1 and the retain flag; onConnect overwrites the same topic
    // with "online".
    const QByteArray will = ("panneau/" + FOptions.name + "/status").toUtf8();
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_will_set(FMosq, will.constData(), 7, "offline", 1, true);
    // An empty password is given as null, so that only the user name is sent; a password without a
    // user name is ignored.
    if (rc == MOSQ_ERR_SUCCESS && !FOptions.user.isEmpty())
        rc = mosquitto_username_pw_set(FMosq, FOptions.user.toUtf8().constData(),
                                       FOptions.password.isEmpty() ? nullptr : FOptions.password.constData());
    // TLS depends on the CA file alone: a port customary for TLS does not turn it on.
    if (rc == MOSQ_ERR_SUCCESS && !FOptions.caFile.isEmpty())
        rc = mosquitto_tls_set(FMosq, FOptions.caFile.toUtf8().constData(), nullptr, nullptr, nullptr, nullptr);
    // Checked here because a failed connect counts as a broker out of reach: a bad setting would
    // be retried forever instead of being told to the caller.
    if (rc == MOSQ_ERR_SUCCESS && (FOptions.host.isEmpty() || FOptions.port == 0 || FOptions.keepAlive < 5))
        rc = MOSQ_ERR_INVAL;
    if (rc != MOSQ_ERR_SUCCESS) {
        *error = QString::fromUtf8(mosquitto_strerror(rc));
        return false;
    }
    mosquitto_connect_callback_set(FMosq, &TMqttLink::onConnect);
    mosquitto_disconnect_callback_set(FMosq, &TMqttLink::onDisconnect);
    mosquitto_message_callback_set(FMosq, &TMqttLink::onMessage);
    mosquitto_publish_callback_set(FMosq, &TMqttLink::onPublish);
    FMisc.start();
    connectToBroker();
    return true;
}

void TMqttLink::connectToBroker()
{
    // A second thread on the same client would break the rule that it has one user at a time.
    if (FConnecting)
        return;
    FConnecting = true;
    dropNotifiers();
    // Forgets the old descriptor, since the system may hand out the same number again. If socket
    // 12 closes and the new one is 12 too, sync() would otherwise see no change and make no
    // notifiers.
    FSocket = -1;
    // The thread has the client to itself until connected(): the event loop
    // touches it nowhere while FConnecting holds. The link may be gone by
    // then; the client lives on with the thread and goes with it.
    std::thread([client = FClient, options = FOptions, link = QPointer<TMqttLink>(this)] {
        // Works on copies only, the shared client and the options by value, so nothing of the link
        // is read from this thread.
        const int rc = mosquitto_connect_bind_v5(client->Mosq, options.host.toUtf8().constData(), options.port, options.keepAlive,
                                                 nullptr, client->Properties);
        // Queued on the application object, as the link may be gone by now; the QPointer is tested
        // on the application's thread, not on this one.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [link, rc] {
            if (link)
                link->connected(rc);
        });
    }).detach();
}

void TMqttLink::connected(int rc)
{
    // Must come before sync(), which does nothing while the flag is set. Success here means only
    // an open connection: FConnected waits for the broker's answer in onConnect.
    FConnecting = false;
    sync(rc);
}

void TMqttLink::dropNotifiers()
{
    // Later, not now: this may run inside one of their own signals.
    for (auto* notifier : { FRead.release(), FWrite.release() }) {
        if (notifier) {
            // Turned off at once, so that it cannot fire for a closed or reused descriptor before
            // it is deleted.
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
}

void TMqttLink::sync(int rc)
{
    if (!FMosq || FConnecting)
        return;
    // -1 when the client has no connection, which then removes the notifiers without making new
    // ones.
    const int socket = mosquitto_socket(FMosq);
    if (socket != FSocket) {
        dropNotifiers();
        FSocket = socket;
        if (socket >= 0) {
            FRead = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
            connect(FRead.get(), &QSocketNotifier::activated, this, [this] { sync(mosquitto_loop_read(FMosq, 1)); });
            // It starts out enabled, and an idle socket is nearly always writable: the last step
            // of this method turns it off until there is something to send, or it would fire
            // without pause.
            FWrite = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Write);
            connect(FWrite.get(), &QSocketNotifier::activated, this, [this] { sync(mosquitto_loop_write(FMosq, 1)); });
        }
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        lost();
        return;
    }
    if (FWrite)
        FWrite->setEnabled(mosquitto_want_write(FMosq));
}

// One loss can come here twice, from onDisconnect and then from sync() with the code of the same
// call. The two tests keep the signal to one and the delay from doubling twice.
void TMqttLink::lost()
{
    if (FConnected) {
        FConnected = false;
        emit connectedChanged(false);
    }
    dropNotifiers();
    FSocket = -1;
    if (!FRetry.isActive()) {
        // The waits run 250, 500, 1000 and so on to 16000, then 30000, since 32000 is over the
        // limit. Only an accepted login sets FBackoff to 0 again, so a refused one backs off as
        // well.
        FBackoff = FBackoff == 0 ? MinBackoffMs : std::min(FBackoff * 2, MaxBackoffMs);
        FRetry.start(FBackoff);
    }
}

void TMqttLink::reconnect()
{
    // libmosquitto's own reconnection would leave the properties out.
    connectToBroker();
}

void TMqttLink::onConnect(mosquitto* mosq, void* self, int rc)
{
    auto* link = static_cast<TMqttLink*>(self);
    if (rc != 0) {
        // The broker refused (a wrong password, say): said once, since
        // nothing goes out on the broker, then tried again later.
        if (rc != link->FRefused)
            std::fprintf(stderr, "panneau-board: the MQTT broker %s:%d refused the connection: %s\n",
                         qPrintable(link->FOptions.host), link->FOptions.port, mosquitto_reason_string(rc));
        // Kept to compare with the next attempt: the same refusal at each retry prints one line, a
        // different one prints again.
        link->FRefused = rc;
        mosquitto_disconnect(mosq);
        return;
    }
    link->FRefused = 0;
    link->FConnected = true;
    link->FBackoff = 0;
    QStringList prefixes { link->FOptions.name };
    prefixes += link->FOptions.groups;
    for (const QString& prefix : prefixes) {
        // Each operation with a topic is subscribed under the board's name and under each group.
        // For a board "hall", zones/{zone}/messages/add becomes panneau/hall/zones/+/messages/add.
        for (const TBoardOperation& operation : BoardOperations::all()) {
            if (operation.topic.isEmpty())
                continue;
            // A pattern's named part is one level of the topic: "+".
            QString topic = operation.topic;
            topic.replace(QRegularExpression(QStringLiteral("\\{[a-z]+\\}")), QStringLiteral("+"));
            const QByteArray filter = ("panneau/" + prefix + "/" + topic).toUtf8();
            mosquitto_subscribe(mosq, nullptr, filter.constData(), 1);
        }
    }
    for (const QString& filter : std::as_const(link->FSubscriptions))
        mosquitto_subscribe(mosq, nullptr, filter.toUtf8().constData(), 1);
    // Replaces the retained "offline" that the will or the last goodbye left; the state after it
    // catches up on changes missed while away.
    link->publish(QStringLiteral("status"), "online", true);
    link->publishState();
    emit link->connectedChanged(true);
}

void TMqttLink::onPublish(mosquitto*, void* self, int messageId)
{
    emit static_cast<TMqttLink*>(self)->published(messageId);
}

// The filter is remembered in any case, and onConnect subscribes it at each connection; the call
// below only saves waiting for the next one. A filter already known is ignored.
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
    // MQTT message ids start at 1, so 0 is free to mean that nothing was sent and that no
    // published() will follow.
    if (!FMosq || !FConnected || FConnecting)
        return 0;
    int id = 0;
    const int rc = mosquitto_publish(FMosq, &id, topic.toUtf8().constData(), int(payload.size()), payload.constData(), 1, retain);
    // The packet may be only partly written, and sync() does not run here, so the write notifier
    // is woken by hand.
    if (FWrite)
        FWrite->setEnabled(mosquitto_want_write(FMosq));
    return rc == MOSQ_ERR_SUCCESS ? id : 0;
}

void TMqttLink::onDisconnect(mosquitto*, void* self, int)
{
    static_cast<TMqttLink*>(self)->lost();
}

void TMqttLink::onMessage(mosquitto*, void* self, const mosquitto_message* message)
{
    auto* link = static_cast<TMqttLink*>(self);
    const QString topic = QString::fromUtf8(message->topic);
    // These filters come before the board's operations: a topic that fits one never reaches
    // handle(). The first fit ends the search, so overlapping filters emit a message once.
    for (const QString& filter : std::as_const(link->FSubscriptions)) {
        bool matches = false;
        mosquitto_topic_matches_sub(filter.toUtf8().constData(), message->topic, &matches);
        if (!matches)
            continue;
        if (message->payloadlen > MaxPayload)
            return link->teller(topic)(TBoardReply::fail(413, QString(), QStringLiteral("the payload is over 64 KiB")));
        // A copy, because libmosquitto frees the message once the callback returns.
        emit link->messageArrived(topic, QByteArray(static_cast<const char*>(message->payload), message->payloadlen), message->retain);
        return;
    }
    // Only a message the broker stored comes retained: one that somebody
    // left on a command topic, which every connection would apply again.
    if (message->retain) {
        return link->teller(topic)(TBoardReply::fail(
            400, QString(), QStringLiteral("a retained message on a command topic is not taken; clear it with an empty retained message")));
    }
    // Before the payload is copied: a broker may not keep to the packet size.
    if (message->payloadlen > MaxPayload)
        return link->teller(topic)(TBoardReply::fail(413, QString(), QStringLiteral("the payload is over 64 KiB")));
    link->handle(topic, QByteArray(static_cast<const char*>(message->payload), message->payloadlen));
}

TBoardDone TMqttLink::teller(const QString& topic)
{
    QPointer<TMqttLink> self(this);
    return [self, topic](const TBoardReply& reply) {
        // The answer may come after the link is gone, hence the QPointer. Success is silent: only
        // refusals are published.
        if (!self || reply.ok())
            return;
        self->publish(QStringLiteral("errors"), json({ { QStringLiteral("topic"), topic },
                                                       { QStringLiteral("status"), reply.status },
                                                       { QStringLiteral("error"), reply.error.message },
                                                       { QStringLiteral("field"), reply.error.field } }),
                      false);
    };
}

void TMqttLink::handle(const QString& topic, const QByteArray& payload)
{
    // A refusal goes to the errors topic, now or when the state file
    // has refused the change.
    const TBoardDone done = teller(topic);
    // panneau/<name or group>/<operation…>
    const QString operationTopic = topic.section(QLatin1Char('/'), 2);
    TOperationCall call { {}, payload, QByteArray() };
    const TBoardOperation* operation = BoardOperations::forTopic(operationTopic, &call.arguments);
    if (!operation)
        return done(TBoardReply::fail(404, QString(), QStringLiteral("no such operation")));
    // The view is null here, and the handlers of operations with a topic do not use it. `done` is
    // captured by value, as the board may answer after this method has returned.
    operation->handler({ FBoard, nullptr }, call, [done](const TOperationResult& result) { done(result.reply); });
}

void TMqttLink::publish(const QString& subtopic, const QByteArray& payload, bool retain)
{
    if (!FMosq || !FConnected)
        return;
    const QByteArray topic = ("panneau/" + FOptions.name + "/" + subtopic).toUtf8();
    mosquitto_publish(FMosq, nullptr, topic.constData(), int(payload.size()), payload.constData(), 1, retain);
    if (FWrite)
        FWrite->setEnabled(mosquitto_want_write(FMosq));
}

void TMqttLink::publishEvent(const QJsonObject& event)
{
    publish(QStringLiteral("events"), json(event), false);
}

void TMqttLink::publishState()
{
    QJsonArray zones;
    // No view is at hand to say what a zone shows, so that text stays empty.
    for (int zone = 0; zone < FBoard.zoneCount(); ++zone)
        zones.append(FBoard.zoneJson(zone, QString()));
    QJsonObject state = FBoard.boardJson();
    state.insert(QStringLiteral("playlists"), zones);
    publish(QStringLiteral("state"), json(state), true);
}
