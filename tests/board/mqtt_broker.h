#pragma once

#include "board_process.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// mosquitto on a loopback port, its persistence in a temporary folder.
class TBroker
{
public:
    // `access` says who may connect; `user` and `password` are the
    // clients' own login then.
    explicit TBroker(const QByteArray& access = "allow_anonymous true\n", const QString& user = QString(),
                     const QString& password = QString())
        : FPort(FreePort())
        , FUser(user)
        , FPassword(password)
    {
        const QByteArray config = "listener " + QByteArray::number(FPort) + " 127.0.0.1\n"
                                  + access +
                                  "persistence true\n"
                                  "persistence_location " + FDir.path().toUtf8() + "/\n"
                                  "user root\n";
        FConfig = WriteFile(FDir, QStringLiteral("mosquitto.conf"), config);
        Start();
    }
    ~TBroker() { Stop(); }
    bool Start()
    {
        FProcess.start(QString::fromUtf8(MOSQUITTO_PROGRAM), { QStringLiteral("-c"), FConfig });
        return WaitForListener(FPort);
    }
    // A clean stop, so that the broker writes its sessions down.
    void Stop()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.terminate();
        if (!FProcess.waitForFinished(5000))
            FProcess.kill();
        FProcess.waitForFinished(2000);
    }
    QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
    QStringList Client() const
    {
        QStringList client { QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(FPort) };
        if (!FUser.isEmpty())
            client += { QStringLiteral("-u"), FUser, QStringLiteral("-P"), FPassword };
        return client;
    }

    enum ERetain { NotRetained, Retained };
    // mosquitto_pub with QoS 1, the payload from its standard input.
    bool Publish(const QString& topic, const QByteArray& payload, ERetain retain = NotRetained) const
    {
        QProcess pub;
        QStringList arguments = Client() + QStringList { QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-t"), topic,
                                                         payload.isEmpty() ? QStringLiteral("-n") : QStringLiteral("-s") };
        if (retain == Retained)
            arguments.append(QStringLiteral("-r"));
        pub.start(QString::fromUtf8(MOSQUITTO_PUB_PROGRAM), arguments);
        if (!pub.waitForStarted(5000))
            return false;
        pub.write(payload);
        pub.closeWriteChannel();
        return pub.waitForFinished(5000) && pub.exitCode() == 0;
    }
    // The first message on `topic` after `send` (which says whether it
    // sent), or nothing within 10 s.
    QByteArray FirstAfter(const QString& topic, const std::function<bool()>& send) const
    {
        QProcess sub;
        sub.start(QString::fromUtf8(MOSQUITTO_SUB_PROGRAM),
                  Client() + QStringList { QStringLiteral("-t"), topic, QStringLiteral("-C"), QStringLiteral("1"), QStringLiteral("-W"),
                                           QStringLiteral("10") });
        if (!sub.waitForStarted())
            return QByteArray();
        // Subscribed before anything is sent.
        WaitFor([] { return false; }, 300);
        if (!send())
            return QByteArray();
        sub.waitForFinished(12000);
        return sub.readAllStandardOutput().trimmed();
    }
    // mosquitto_sub printing every message on `topic`, a line each, for
    // `seconds`; stopped with the pointer.
    struct TStop
    {
        void operator()(QProcess* sub) const
        {
            sub->kill();
            sub->waitForFinished(2000);
            delete sub;
        }
    };
    std::unique_ptr<QProcess, TStop> Watch(const QString& topic, int seconds) const
    {
        std::unique_ptr<QProcess, TStop> sub(new QProcess);
        sub->start(QString::fromUtf8(MOSQUITTO_SUB_PROGRAM),
                   Client() + QStringList { QStringLiteral("-t"), topic, QStringLiteral("-W"), QString::number(seconds) });
        sub->waitForStarted();
        return sub;
    }
    // The first message on `topic` (a retained one at once), or nothing
    // within `seconds`.
    QByteArray First(const QString& topic, int seconds = 5) const
    {
        QProcess sub;
        sub.start(QString::fromUtf8(MOSQUITTO_SUB_PROGRAM), Client() + QStringList { QStringLiteral("-t"), topic, QStringLiteral("-C"),
                                                                                 QStringLiteral("1"), QStringLiteral("-W"),
                                                                                 QString::number(seconds) });
        sub.waitForFinished(seconds * 1000 + 2000);
        return sub.readAllStandardOutput().trimmed();
    }

private:
    QTemporaryDir FDir;
    quint16 FPort;
    QString FUser;
    QString FPassword;
    QString FConfig;
    QProcess FProcess;
};
