// panneau-board: a sign that people run and feed over the network.
// docs/board.md tells how to run it and every endpoint and topic.

#include "board.h"
#include "boardfile.h"
#include "boardserver.h"
#include "boardview.h"
#include "mqttlink.h"
#include "home/homeassistant.h"
#include "outputs/boardoutputs.h"
#include "schedule/scheduler.h"

#include <panneau/dotmatrixitem.h>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QQuickWindow>
#include <QSysInfo>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <optional>

using namespace Panneau;

namespace {

[[noreturn]] void Refuse(const QString& message)
{
    std::fprintf(stderr, "panneau-board: %s\n", qPrintable(message));
    std::exit(2);
}

struct HostPort
{
    QHostAddress Address;
    QString Host;
    quint16 Port { 0 };
};

std::optional<HostPort> ParseHostPort(const QString& text, bool literalOnly)
{
    const QUrl url(QStringLiteral("tcp://") + text);
    if (!url.isValid() || url.port() < 0 || url.host().isEmpty() || !url.path().isEmpty())
        return std::nullopt;
    HostPort result;
    result.Host = url.host();
    result.Port = quint16(url.port());
    result.Address = result.Host == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(result.Host);
    if (literalOnly && result.Address.isNull())
        return std::nullopt;
    return result;
}

QString DefaultStatePath(const QString& name)
{
    // Qt 6.4 has no StateLocation; the XDG rule by hand.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("panneau-board/%1.json").arg(name));
}

QByteArray ReadSecret(const QString& path, const char* what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Refuse(QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, file.errorString()));
    const QByteArray secret = file.readAll().trimmed();
    if (secret.isEmpty())
        Refuse(QStringLiteral("%1 %2 is empty").arg(QLatin1String(what), path));
    return secret;
}

// Whether the command line asks only for the help or the version, which
// are printed without a display.
bool OnlyPrints(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "-h" || argument == "-?" || argument == "--help" || argument == "--help-all" || argument == "-v"
            || argument == "--version")
            return true;
    }
    return false;
}

// A time in seconds from the command line (fractions allowed).
std::chrono::milliseconds Seconds(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    const double seconds = parser.value(option).toDouble(&ok);
    if (!ok || seconds <= 0 || seconds > 86400)
        Refuse(QStringLiteral("--%1 must be a number of seconds, more than 0").arg(option.names().first()));
    return std::chrono::milliseconds(qint64(seconds * 1000));
}

}

int main(int argc, char** argv)
{
    const std::unique_ptr<QCoreApplication> app =
        OnlyPrints(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QGuiApplication>(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("panneau-board"));
    QGuiApplication::setApplicationVersion(QString::fromUtf8(PANNEAU_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A dot-matrix sign fed over HTTP, WebSocket and MQTT."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption boardOption(QStringLiteral("board"), QStringLiteral("The board file (JSON)."), QStringLiteral("FILE"));
    const QCommandLineOption listenOption(QStringLiteral("listen"), QStringLiteral("Where the HTTP API listens (port 0 picks one)."),
                                          QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:8480"));
    const QCommandLineOption stateOption(QStringLiteral("state"), QStringLiteral("The state file (default under $XDG_STATE_HOME)."), QStringLiteral("FILE"));
    const QCommandLineOption tokenOption(QStringLiteral("token-file"), QStringLiteral("A file holding the bearer token that writes need."), QStringLiteral("FILE"));
    const QCommandLineOption rateOption(QStringLiteral("max-writes-per-second"), QStringLiteral("Writes a second one client address may make (0: no limit)."),
                                        QStringLiteral("N"), QStringLiteral("50"));
    const QCommandLineOption fullscreenOption(QStringLiteral("fullscreen"), QStringLiteral("Show the board full-screen."));
    const QCommandLineOption nameOption(QStringLiteral("name"), QStringLiteral("The board's name (MQTT topics, client id, state file)."), QStringLiteral("NAME"));
    const QCommandLineOption groupOption(QStringLiteral("group"), QStringLiteral("A group whose topics the board takes too (repeatable)."), QStringLiteral("GROUP"));
    const QCommandLineOption mqttOption(QStringLiteral("mqtt"), QStringLiteral("The MQTT broker."), QStringLiteral("HOST:PORT"));
    const QCommandLineOption userOption(QStringLiteral("mqtt-user"), QStringLiteral("The MQTT user."), QStringLiteral("USER"));
    const QCommandLineOption passwordOption(QStringLiteral("mqtt-password-file"), QStringLiteral("A file holding the MQTT password."), QStringLiteral("FILE"));
    const QCommandLineOption caOption(QStringLiteral("mqtt-cafile"), QStringLiteral("Speak TLS to the broker, trusting these certificates."), QStringLiteral("FILE"));
    const QCommandLineOption hostNameOption(QStringLiteral("host-name"),
                                            QStringLiteral("A name the board answers to beside its addresses and localhost (repeatable)."),
                                            QStringLiteral("NAME"));
    const QCommandLineOption privateOption(QStringLiteral("private"), QStringLiteral("Reads need the token too."));
    const QCommandLineOption haOption(QStringLiteral("ha-discovery"), QStringLiteral("Announce the board to Home Assistant over MQTT."));
    const QCommandLineOption haPrefixOption(QStringLiteral("ha-prefix"), QStringLiteral("Home Assistant's discovery prefix."),
                                            QStringLiteral("PREFIX"), QStringLiteral("homeassistant"));
    const QCommandLineOption haRemoveOption(QStringLiteral("ha-remove"),
                                            QStringLiteral("Empty the Home Assistant configs the board announced, then end."));
    parser.addOptions({ boardOption, listenOption, stateOption, tokenOption, rateOption, fullscreenOption, nameOption,
                        groupOption, mqttOption, userOption, passwordOption, caOption, hostNameOption, privateOption,
                        haOption, haPrefixOption, haRemoveOption });
    // The front's times, which the tests shorten.
    const QCommandLineOption headTimeoutOption(QStringLiteral("head-timeout"), QStringLiteral("Seconds a request's head may take."),
                                               QStringLiteral("S"), QStringLiteral("10"));
    const QCommandLineOption bodyTimeoutOption(QStringLiteral("body-timeout"), QStringLiteral("Seconds a request's body may take."),
                                               QStringLiteral("S"), QStringLiteral("30"));
    const QCommandLineOption idleTimeoutOption(QStringLiteral("idle-timeout"), QStringLiteral("Seconds a kept-alive connection may wait idle."),
                                               QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption sendTimeoutOption(QStringLiteral("send-timeout"), QStringLiteral("Seconds a client may leave an answer untaken."),
                                               QStringLiteral("S"), QStringLiteral("30"));
    const QCommandLineOption lagTimeoutOption(QStringLiteral("live-lag-timeout"),
                                              QStringLiteral("Seconds a live client may stay over its unsent bound."), QStringLiteral("S"),
                                              QStringLiteral("10"));
    parser.addOptions({ headTimeoutOption, bodyTimeoutOption, idleTimeoutOption, sendTimeoutOption, lagTimeoutOption });
    parser.process(*app);

    const QString name = parser.isSet(nameOption) ? parser.value(nameOption) : QStringLiteral("panneau");
    if (!BoardFile::IsZoneName(name) && !BoardMessage::IsId(name))
        Refuse(QStringLiteral("--name %1: use letters, digits, '-' and '_'").arg(name));
    for (const QString& group : parser.values(groupOption)) {
        if (!BoardMessage::IsId(group) || group.contains(QLatin1Char('.')))
            Refuse(QStringLiteral("--group %1: use letters, digits, '-' and '_'").arg(group));
    }

    const bool homeAssistant = parser.isSet(haOption) || parser.isSet(haRemoveOption);
    if (homeAssistant && !parser.isSet(mqttOption))
        Refuse(QStringLiteral("--%1 needs --mqtt: Home Assistant hears of the board through its broker")
                   .arg(parser.isSet(haOption) ? QStringLiteral("ha-discovery") : QStringLiteral("ha-remove")));
    if (parser.isSet(haOption) && parser.isSet(haRemoveOption))
        Refuse(QStringLiteral("--ha-discovery and --ha-remove: give one"));
    if (!Discovery::isPrefix(parser.value(haPrefixOption)))
        Refuse(QStringLiteral("--ha-prefix %1: give topic levels without + or #, as homeassistant").arg(parser.value(haPrefixOption)));

    TBoardFile file = BoardFile::DefaultBoard();
    if (parser.isSet(boardOption)) {
        const QString path = parser.value(boardOption);
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            Refuse(QStringLiteral("%1: %2").arg(path, in.errorString()));
        const TBoardRead<TBoardFile> read = BoardFile::Read(in.readAll(), QFileInfo(path).absolutePath());
        if (!read.Ok())
            Refuse(QStringLiteral("%1: %2").arg(path, read.Error().Text()));
        file = read.Value();
    }

    const std::optional<HostPort> listen = ParseHostPort(parser.value(listenOption), true);
    if (!listen)
        Refuse(QStringLiteral("--listen %1: give an address and a port, as 127.0.0.1:8480 or [::1]:8480").arg(parser.value(listenOption)));
    TBoardServer::Options options;
    if (parser.isSet(tokenOption))
        options.Token = ReadSecret(parser.value(tokenOption), "--token-file");
    bool rateOk = false;
    options.MaxWritesPerSecond = parser.value(rateOption).toInt(&rateOk);
    if (!rateOk || options.MaxWritesPerSecond < 0)
        Refuse(QStringLiteral("--max-writes-per-second must be 0 or more"));
    options.Front.HeadTimeout = Seconds(parser, headTimeoutOption);
    options.Front.BodyTimeout = Seconds(parser, bodyTimeoutOption);
    options.Front.IdleTimeout = Seconds(parser, idleTimeoutOption);
    options.Front.SendTimeout = Seconds(parser, sendTimeoutOption);
    options.Front.LiveLagTimeout = Seconds(parser, lagTimeoutOption);
    options.HostNames = parser.values(hostNameOption);
    for (const QString& hostName : std::as_const(options.HostNames)) {
        const QUrl url(QStringLiteral("http://") + hostName + QLatin1Char('/'), QUrl::StrictMode);
        if (!url.isValid() || url.host() != hostName.toLower() || url.port() >= 0)
            Refuse(QStringLiteral("--host-name %1: give a host name, as sign.lan, without a port").arg(hostName));
    }
    options.Private = parser.isSet(privateOption);
    if (options.Private && options.Token.isEmpty())
        Refuse(QStringLiteral("--private needs --token-file: without a token it would keep out no one"));
    if (!listen->Address.isLoopback() && options.Token.isEmpty())
        Refuse(QStringLiteral("--listen %1 is beyond this machine: give --token-file too, so that not anyone may write to the board")
                   .arg(parser.value(listenOption)));

    const QString statePath = parser.isSet(stateOption) ? parser.value(stateOption) : DefaultStatePath(name);
    // One board a state file: two would each write their own state over
    // the other's. A lock whose process has died is taken over.
    QDir().mkpath(QFileInfo(statePath).absolutePath());
    QLockFile stateLock(statePath + QStringLiteral(".lock"));
    stateLock.setStaleLockTime(0);
    if (!stateLock.tryLock(0)) {
        qint64 pid = 0;
        QString host, program;
        if (stateLock.error() == QLockFile::LockFailedError && stateLock.getLockInfo(&pid, &host, &program))
            Refuse(QStringLiteral("%1 is in use by another board (process %2 on %3); give this one --state or --name of its own")
                       .arg(statePath).arg(pid).arg(host));
        Refuse(QStringLiteral("%1: cannot take its lock %2.lock (%3)")
                   .arg(statePath, statePath, stateLock.error() == QLockFile::PermissionError ? QStringLiteral("permission denied") : QStringLiteral("unknown error")));
    }
    TBoard board(file, TStateStore(statePath));
    TBoardServer server(board, options);
    QString listenError;
    const quint16 port = server.Listen(listen->Address, listen->Port, &listenError);
    if (port == 0)
        Refuse(QStringLiteral("cannot listen on %1: %2").arg(parser.value(listenOption), listenError));
    const bool v6 = listen->Address.protocol() == QAbstractSocket::IPv6Protocol;
    const QString address = QStringLiteral("http://%1:%2").arg(v6 ? QLatin1Char('[') + listen->Address.toString() + QLatin1Char(']')
                                                                  : listen->Address.toString())
                                .arg(port);
    std::printf("%s\n", qPrintable(address));
    std::fflush(stdout);

    if (!parser.isSet(boardOption)) {
        TBoardMessage own;
        own.Spans = { { address.mid(7), 1, false } };
        board.SetStartingPlaylist(QStringLiteral("main"), { own });
    }
    for (const QString& report : board.Load())
        std::fprintf(stderr, "panneau-board: %s\n", qPrintable(report));

    QQuickWindow window;
    window.setTitle(QStringLiteral("panneau-board %1").arg(name));
    auto* item = new TDotMatrixItem(window.contentItem());
    TBoardView view(board, *item);
    server.SetView(&view);
    window.resize(int(item->width()), int(item->height()));
    if (parser.isSet(fullscreenOption))
        window.showFullScreen();
    else
        window.show();
    view.Start();
    TScheduler scheduler(board);
    scheduler.start();
    TBoardOutputs outputs(file.Outputs, name);
    outputs.Attach(item, &static_cast<const TPanelState&>(*item));
    board.SetOutputs(&outputs);

    std::unique_ptr<TMqttLink> mqtt;
    std::unique_ptr<THomeAssistant> home;
    if (parser.isSet(mqttOption)) {
        const std::optional<HostPort> broker = ParseHostPort(parser.value(mqttOption), false);
        if (!broker)
            Refuse(QStringLiteral("--mqtt %1: give a host and a port, as localhost:1883").arg(parser.value(mqttOption)));
        TMqttLink::Options mqttOptions;
        mqttOptions.Host = broker->Host;
        mqttOptions.Port = broker->Port;
        mqttOptions.Name = name;
        mqttOptions.Groups = parser.values(groupOption);
        mqttOptions.User = parser.value(userOption);
        if (parser.isSet(passwordOption))
            mqttOptions.Password = ReadSecret(parser.value(passwordOption), "--mqtt-password-file");
        mqttOptions.CaFile = parser.value(caOption);
        mqtt = std::make_unique<TMqttLink>(board, mqttOptions);
        const QString brokerName = parser.value(mqttOption);
        const auto tellMqtt = [&board, brokerName](bool connected) {
            board.setMqttStatus({ { QStringLiteral("broker"), brokerName }, { QStringLiteral("connected"), connected } });
        };
        tellMqtt(false);
        QObject::connect(mqtt.get(), &TMqttLink::connectedChanged, &board, tellMqtt);
        QObject::connect(&view, &TBoardView::Event, mqtt.get(), &TMqttLink::PublishEvent);
        if (homeAssistant) {
            THomeAssistant::Options haOptions;
            haOptions.prefix = parser.value(haPrefixOption);
            haOptions.version = QGuiApplication::applicationVersion();
            haOptions.remove = parser.isSet(haRemoveOption);
            home = std::make_unique<THomeAssistant>(board, *mqtt, &view, name, haOptions);
            QObject::connect(home.get(), &THomeAssistant::removed, app.get(), [&app](int count) {
                std::fprintf(stderr, "panneau-board: emptied the %d Home Assistant configs it had announced\n", count);
                app->quit();
            });
        }
        QString error;
        if (!mqtt->Start(&error))
            Refuse(QStringLiteral("--mqtt: %1").arg(error));
    }
    return app->exec();
}
