#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <memory>

#include "board.h"

struct mosquitto;
struct mosquitto_message;

// The board on an MQTT broker, through libmosquitto driven from Qt's event
// loop: its socket watched by socket notifiers (made again whenever the
// socket changes), its housekeeping on a timer, and a reconnection with a
// back-off of its own when the broker goes away (libmosquitto's own works
// only in its threaded loop). It speaks MQTT 5: a persistent session under
// the board's name that outlives a disconnection by a week, subscriptions
// with QoS 1, so that what was published while the board was away arrives
// when it is back, and a Maximum Packet Size that keeps the broker from
// sending more than a payload the board takes.
//
// libmosquitto sends MQTT 5 properties only with its blocking connect,
// which looks the broker up and opens the connection (TLS included) before
// it returns; each connection is made so on a thread of its own, while
// the event loop leaves the client alone, and the event loop takes the
// client back once it is connected.
//
// Topics, under panneau/NAME/ and each panneau/GROUP/: taken
// zones/{zone}/messages/add, …/set, …/clear, notify, look, never from a
// retained message (which would be applied again at every connection);
// published (panneau/NAME/ only) status ("online"; "offline" as the last
// will, both retained), state (retained, on each change), events, errors.
class TMqttLink : public QObject
{
    Q_OBJECT
public:
    // The largest payload taken, and what the broker is told it may send:
    // that payload with room for its topic and the packet's head.
    static constexpr int MaxPayload = 64 * 1024;
    static constexpr int MaxPacket = MaxPayload + 1024;
    // How long the broker keeps the session, and what it holds for the
    // board, once the board is gone.
    static constexpr int SessionExpirySeconds = 7 * 24 * 3600;

    struct Options
    {
        QString host;
        quint16 port { 1883 };
        QString name;
        QStringList groups;
        QString user;
        QByteArray password;
        QString caFile;
        int keepAlive { 30 };
    };
    TMqttLink(TBoard& board, Options options, QObject* parent = nullptr);
    ~TMqttLink() override;

    // Starts connecting; false, with why, for settings libmosquitto
    // refuses. A broker that cannot be reached is tried again and again.
    bool start(QString* error);
    bool isConnected() const { return FConnected; }
    void publishEvent(const QJsonObject& event);

    // Topics beyond the board's own commands, subscribed at each
    // connection; what arrives on them goes to messageArrived, retained
    // or not, for its taker to judge.
    void addSubscription(const QString& filter);
    // Publishes on any topic with QoS 1; the message id, or 0 when not
    // connected.
    int publishTopic(const QString& topic, const QByteArray& payload, bool retain);
    // What tells a refusal of a message on `topic` on the errors topic.
    TBoardDone errorteller(const QString& topic) { return teller(topic); }

signals:
    void connectedChanged(bool connected);
    void messageArrived(const QString& topic, const QByteArray& payload, bool retained);
    // The broker has the message with that id.
    void published(int messageId);

private:
    static void onConnect(mosquitto*, void* self, int rc);
    static void onDisconnect(mosquitto*, void* self, int rc);
    static void onMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void onPublish(mosquitto*, void* self, int messageId);

    // Connects on a thread of its own; connected() takes the answer.
    void connectToBroker();
    void connected(int rc);
    void handle(const QString& topic, const QByteArray& payload);
    // What tells a refusal of the message on `topic` on the errors topic.
    TBoardDone teller(const QString& topic);
    void publish(const QString& subtopic, const QByteArray& payload, bool retain);
    void publishState();
    // After each call into libmosquitto: the notifiers for the socket it
    // has now, the write notifier on while it has something to send, and
    // a reconnection when the call lost the connection.
    void sync(int rc);
    void lost();
    void dropNotifiers();
    void reconnect();

    struct TClient;

    TBoard& FBoard;
    Options FOptions;
    // Shared with a connection in the making, which may outlive the link.
    std::shared_ptr<TClient> FClient;
    mosquitto* FMosq { nullptr };
    // A connection is being made: the client belongs to its thread.
    bool FConnecting { false };
    int FSocket { -1 };
    std::unique_ptr<QSocketNotifier> FRead;
    std::unique_ptr<QSocketNotifier> FWrite;
    QTimer FMisc;
    QTimer FRetry;
    int FBackoff { 0 };
    bool FConnected { false };
    // The broker's last refusal, told once until it changes or a login works.
    int FRefused { 0 };
    QStringList FSubscriptions;
};
