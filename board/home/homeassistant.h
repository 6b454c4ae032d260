#pragma once

#include "discovery.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

class TBoard;
class TBoardView;
class TMqttLink;

// The board as Home Assistant's MQTT integration sees it: announced at
// each connection and whenever PREFIX/status says "online" (Home
// Assistant's birth message), its states published retained when they
// change, Home Assistant's commands taken as the board's operations, and
// what it announced recorded in the state file. With `remove`, it
// empties those retained configs instead and says `removed`.
class THomeAssistant : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString prefix { QStringLiteral("homeassistant") };
        QString version;
        bool remove { false };
    };
    THomeAssistant(TBoard& board, TMqttLink& link, TBoardView* view, const QString& name, Options options, QObject* parent = nullptr);

signals:
    // The configs named in the state file are emptied and the record with them.
    void removed(int count);

private:
    void onConnected(bool connected);
    void onMessage(const QString& topic, const QByteArray& payload, bool retained);
    void onPublished(int messageId);
    void announce();
    void removeAnnounced();
    // Publishes the states that changed since they were last published
    // (all of them with `all`).
    void publishStates(bool all);
    void command(const QString& topic, const QString& what, const QByteArray& payload);

    TBoard& FBoard;
    TMqttLink& FLink;
    TBoardView* FView;
    QString FName;
    Options FOptions;
    QString FBase;
    QHash<QString, QByteArray> FStates;
    QSet<int> FRemoving;
    int FRemovedCount { 0 };
    // The schedule's brightness and what the zones show change with no
    // signal of the board's.
    QTimer FPoll;
};
