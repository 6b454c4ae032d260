#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <memory>

struct mosquitto;
struct mosquitto_message;
class TBoard;

// The board on an MQTT broker, through libmosquitto driven from Qt's event
// loop: its socket watched by socket notifiers (made again whenever the
// socket changes), its housekeeping on a timer, and a reconnection with a
// back-off of its own when the broker goes away (libmosquitto's own works
// only in its threaded loop). It keeps a persistent session under the
// board's name and subscribes with QoS 1, so that what was published while
// the board was away arrives when it is back.
//
// Topics, under panneau/NAME/ and each panneau/GROUP/: taken
// zones/{zone}/messages/add, …/set, …/clear, notify, look; published
// (panneau/NAME/ only) status ("online"; "offline" as the last will, both
// retained), state (retained, on each change), events, errors.
class TMqttLink : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString Host;
        quint16 Port { 1883 };
        QString Name;
        QStringList Groups;
        QString User;
        QByteArray Password;
        QString CaFile;
        int KeepAlive { 30 };
    };
    TMqttLink(TBoard& board, Options options, QObject* parent = nullptr);
    ~TMqttLink() override;

    // Starts connecting; false, with why, for settings libmosquitto
    // refuses. A broker that cannot be reached is tried again and again.
    bool Start(QString* error);
    bool IsConnected() const { return FConnected; }
    void PublishEvent(const QJsonObject& event);

signals:
    void connectedChanged(bool connected);

private:
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);

    void Handle(const QString& topic, const QByteArray& payload);
    void Publish(const QString& subtopic, const QByteArray& payload, bool retain);
    void PublishState();
    // After each call into libmosquitto: the notifiers for the socket it
    // has now, the write notifier on while it has something to send, and
    // a reconnection when the call lost the connection.
    void Sync(int rc);
    void Lost();
    void DropNotifiers();
    void Reconnect();

    TBoard& FBoard;
    Options FOptions;
    mosquitto* FMosq { nullptr };
    int FSocket { -1 };
    std::unique_ptr<QSocketNotifier> FRead;
    std::unique_ptr<QSocketNotifier> FWrite;
    QTimer FMisc;
    QTimer FRetry;
    int FBackoff { 0 };
    bool FConnected { false };
    // The broker's last refusal, told once until it changes or a login works.
    int FRefused { 0 };
};
