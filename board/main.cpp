// panneau-board: a sign that people run and feed over the network.
// docs/board.md tells how to run it and every endpoint and topic.

#include "board.h"
#include "boardfile.h"
#include "boardserver.h"
#include "boardview.h"
#include "mqttlink.h"
#include "home/homeassistant.h"
#include "inputs/boardinputs.h"
#include "outputs/boardoutputs.h"
#include "schedule/scheduler.h"
#include "service/servicenotifier.h"
#include "sources/sources.h"

#include <panneau/dotmatrixitem.h>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QQuickWindow>
#include <QSysInfo>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <optional>

using namespace Panneau;

namespace {

// Ends the program with status 2 and one line on stderr. std::exit does not unwind main(), so the
// destructors of its local objects do not run on this path.
[[noreturn]] void refuse(const QString& message)
{
    std::fprintf(stderr, "panneau-board: %s\n", qPrintable(message));
    std::exit(2);
}

// A parsed HOST:PORT. The address is null when the host is a name that would need a lookup; host
// keeps the text, without the brackets of an IPv6 literal.
struct HostPort
{
    QHostAddress address;
    QString host;
    quint16 port { 0 };
};

// Splits HOST:PORT, returning nothing when it does not fit. With literalOnly the host must be a
// numeric address or "localhost", so that the caller can bind to it without a lookup.
std::optional<HostPort> parseHostPort(const QString& text, bool literalOnly)
{
    // The made-up scheme lets QUrl do the splitting, brackets included: "[::1]:8480" gives host
    // "::1" and port 8480.
    const QUrl url(QStringLiteral("tcp://") + text);
    // QUrl gives port -1 when there is none, so a bare host is refused, while port 0 passes for a
    // listener that wants a free one picked.
    if (!url.isValid() || url.port() < 0 || url.host().isEmpty() || !url.path().isEmpty())
        return std::nullopt;
    HostPort result;
    result.host = url.host();
    result.port = quint16(url.port());
    // QHostAddress parses numeric forms and looks nothing up, so "localhost" needs its own case;
    // it becomes 127.0.0.1.
    result.address = result.host == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(result.host);
    if (literalOnly && result.address.isNull())
        return std::nullopt;
    return result;
}

QString defaultStatePath(const QString& name)
{
    // Qt 6.4 has no StateLocation; the XDG rule by hand.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rule ignores a relative path as if the variable were unset. The name "panneau" then
    // gives ~/.local/state/panneau-board/panneau.json.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("panneau-board/%1.json").arg(name));
}

// Reads a token or password from a file, or ends the program. The `what` text is the option's
// name, which opens the message.
QByteArray readSecret(const QString& path, const char* what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, file.errorString()));
    // Editors and echo leave a newline at the end of a file, which would otherwise become part of
    // the secret.
    const QByteArray secret = file.readAll().trimmed();
    // An empty token would look the same as no token to the checks in main(), so it is refused
    // here.
    if (secret.isEmpty())
        refuse(QStringLiteral("%1 %2 is empty").arg(QLatin1String(what), path));
    return secret;
}

// Whether the command line asks only for the help or the version, which
// are printed without a display.
bool onlyPrints(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // After "--" the arguments are no longer options, so a "-h" there asks for nothing.
        if (argument == "--")
            break;
        if (argument == "-h" || argument == "-?" || argument == "--help" || argument == "--help-all" || argument == "-v"
            || argument == "--version")
            return true;
    }
    return false;
}

// A time in seconds from the command line (fractions allowed).
std::chrono::milliseconds seconds(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    const double seconds = parser.value(option).toDouble(&ok);
    // The upper bound is one day. It also keeps the result within an int, which the source timeout
    // is cast to: 86400 s is 86400000 ms.
    if (!ok || seconds <= 0 || seconds > 86400)
        refuse(QStringLiteral("--%1 must be a number of seconds, more than 0").arg(option.names().first()));
    // Fractions below a millisecond are cut off: 2.5 gives 2500, and 0.0125 gives 12.
    return std::chrono::milliseconds(qint64(seconds * 1000));
}

}

int main(int argc, char** argv)
{
    // QGuiApplication needs a display platform to start, which a plain --help or --version should
    // not depend on. The choice has to be made from the raw arguments, because the parser runs on
    // an application that exists already.
    const std::unique_ptr<QCoreApplication> app =
        onlyPrints(argc, argv) ? std::make_unique<QCoreApplication>(argc, argv) : std::make_unique<QGuiApplication>(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("panneau-board"));
    QGuiApplication::setApplicationVersion(QString::fromUtf8(PANNEAU_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A dot-matrix sign fed over HTTP, WebSocket and MQTT."));
    parser.addHelpOption();
    parser.addVersionOption();
    // An option's default comes back from value() while isSet() stays false. The code below uses
    // isSet() where it matters whether the user gave the option, and value() where the default
    // will do.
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
    const QCommandLineOption sourcesCaOption(QStringLiteral("sources-cafile"),
                                             QStringLiteral("Certificates that the sources' https servers may show, beside the system's."),
                                             QStringLiteral("FILE"));
    parser.addOption(sourcesCaOption);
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
    const QCommandLineOption sourceTimeoutOption(QStringLiteral("source-timeout"),
                                                 QStringLiteral("Seconds a source may leave its answer without a byte."),
                                                 QStringLiteral("S"), QStringLiteral("10"));
    parser.addOption(sourceTimeoutOption);
    parser.addOptions({ headTimeoutOption, bodyTimeoutOption, idleTimeoutOption, sendTimeoutOption, lagTimeoutOption });
    // Prints and exits by itself for help, the version, an unknown option or a missing value, so
    // the code below deals with arguments that parsed. Every option must have been added before
    // this.
    parser.process(*app);

    const QString name = parser.isSet(nameOption) ? parser.value(nameOption) : QStringLiteral("panneau");
    if (!BoardFile::isZoneName(name) && !BoardMessage::isId(name))
        refuse(QStringLiteral("--name %1: use letters, digits, '-' and '_'").arg(name));
    // Group names are held to the message id rule and may not contain a dot either.
    for (const QString& group : parser.values(groupOption)) {
        if (!BoardMessage::isId(group) || group.contains(QLatin1Char('.')))
            refuse(QStringLiteral("--group %1: use letters, digits, '-' and '_'").arg(group));
    }

    // Announcing and removing both go through the broker, so they share the need for --mqtt and
    // the set-up further down.
    const bool homeAssistant = parser.isSet(haOption) || parser.isSet(haRemoveOption);
    if (homeAssistant && !parser.isSet(mqttOption))
        refuse(QStringLiteral("--%1 needs --mqtt: Home Assistant hears of the board through its broker")
                   .arg(parser.isSet(haOption) ? QStringLiteral("ha-discovery") : QStringLiteral("ha-remove")));
    // The two are opposite: haOptions.remove is set from --ha-remove alone, so with both given the
    // announcement would silently lose.
    if (parser.isSet(haOption) && parser.isSet(haRemoveOption))
        refuse(QStringLiteral("--ha-discovery and --ha-remove: give one"));
    // Checked even when Home Assistant is off; the default prefix has to pass too.
    if (!Discovery::isPrefix(parser.value(haPrefixOption)))
        refuse(QStringLiteral("--ha-prefix %1: give topic levels without + or #, as homeassistant").arg(parser.value(haPrefixOption)));

    // Stands as it is when no --board is given; otherwise the file replaces it whole, or the start
    // is refused.
    TBoardFile file = BoardFile::defaultBoard();
    if (parser.isSet(boardOption)) {
        const QString path = parser.value(boardOption);
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            refuse(QStringLiteral("%1: %2").arg(path, in.errorString()));
        const TBoardRead<TBoardFile> read = BoardFile::read(in.readAll(), QFileInfo(path).absolutePath());
        if (!read.ok())
            refuse(QStringLiteral("%1: %2").arg(path, read.error().text()));
        file = read.value();
    }

    // Literal addresses only, because the loopback check further down has to judge the very
    // address that will be bound.
    const std::optional<HostPort> listen = parseHostPort(parser.value(listenOption), true);
    if (!listen)
        refuse(QStringLiteral("--listen %1: give an address and a port, as 127.0.0.1:8480 or [::1]:8480").arg(parser.value(listenOption)));
    TBoardServer::Options options;
    if (parser.isSet(tokenOption))
        options.token = readSecret(parser.value(tokenOption), "--token-file");
    // toInt() returns 0 for text that is no number, and 0 means no limit here. Without the flag a
    // typing error would switch the limit off.
    bool rateOk = false;
    options.maxWritesPerSecond = parser.value(rateOption).toInt(&rateOk);
    if (!rateOk || options.maxWritesPerSecond < 0)
        refuse(QStringLiteral("--max-writes-per-second must be 0 or more"));
    options.front.headTimeout = seconds(parser, headTimeoutOption);
    options.front.bodyTimeout = seconds(parser, bodyTimeoutOption);
    options.front.idleTimeout = seconds(parser, idleTimeoutOption);
    options.front.sendTimeout = seconds(parser, sendTimeoutOption);
    options.front.liveLagTimeout = seconds(parser, lagTimeoutOption);
    options.hostNames = parser.values(hostNameOption);
    for (const QString& hostName : std::as_const(options.hostNames)) {
        // A bare host name must come back from QUrl unchanged but for case, as QUrl lowers it.
        // "Sign.LAN" passes as "sign.lan"; "sign.lan:8480" is refused because the host part is
        // shorter than what was given.
        const QUrl url(QStringLiteral("http://") + hostName + QLatin1Char('/'), QUrl::StrictMode);
        if (!url.isValid() || url.host() != hostName.toLower() || url.port() >= 0)
            refuse(QStringLiteral("--host-name %1: give a host name, as sign.lan, without a port").arg(hostName));
    }
    options.privateReads = parser.isSet(privateOption);
    if (options.privateReads && options.token.isEmpty())
        refuse(QStringLiteral("--private needs --token-file: without a token it would keep out no one"));
    if (!listen->address.isLoopback() && options.token.isEmpty())
        refuse(QStringLiteral("--listen %1 is beyond this machine: give --token-file too, so that not anyone may write to the board")
                   .arg(parser.value(listenOption)));

    const QString statePath = parser.isSet(stateOption) ? parser.value(stateOption) : defaultStatePath(name);
    // One board a state file: two would each write their own state over
    // the other's. A lock whose process has died is taken over.
    QDir().mkpath(QFileInfo(statePath).absolutePath());
    QLockFile stateLock(statePath + QStringLiteral(".lock"));
    // Zero turns off staleness by age. QLockFile's default of 30 seconds suits short jobs, while a
    // board holds its lock for as long as it runs.
    stateLock.setStaleLockTime(0);
    // Does not wait: a holder is a running board, which will not let go soon.
    if (!stateLock.tryLock(0)) {
        qint64 pid = 0;
        QString host, program;
        // The holder can be named only if the lock is really held and its file can be read; other
        // failures fall through to the general message.
        if (stateLock.error() == QLockFile::LockFailedError && stateLock.getLockInfo(&pid, &host, &program))
            refuse(QStringLiteral("%1 is in use by another board (process %2 on %3); give this one --state or --name of its own")
                       .arg(statePath).arg(pid).arg(host));
        refuse(QStringLiteral("%1: cannot take its lock %2.lock (%3)")
                   .arg(statePath, statePath, stateLock.error() == QLockFile::PermissionError ? QStringLiteral("permission denied") : QStringLiteral("unknown error")));
    }
    // Built after the lock is taken, so that a second board does not come near the state file. The
    // lock lives in main() and is held until it returns.
    TBoard board(file, TStateStore(statePath));
    TBoardServer server(board, options);
    QString listenError;
    // Returns the port in use, which differs from the one asked for when that was 0; a result of 0
    // means failure.
    const quint16 port = server.listen(listen->address, listen->port, &listenError);
    if (port == 0)
        refuse(QStringLiteral("cannot listen on %1: %2").arg(parser.value(listenOption), listenError));
    const bool v6 = listen->address.protocol() == QAbstractSocket::IPv6Protocol;
    const QString address = QStringLiteral("http://%1:%2").arg(v6 ? QLatin1Char('[') + listen->address.toString() + QLatin1Char(']')
                                                                  : listen->address.toString())
                                .arg(port);
    std::printf("%s\n", qPrintable(address));
    // Stdout is buffered in full when it goes to a pipe, so without the flush a program waiting
    // for the address would not see it while the board runs.
    std::fflush(stdout);

    if (!parser.isSet(boardOption)) {
        TBoardMessage own;
        own.spans = { { address.mid(7), 1, false } };
        board.setStartingPlaylist(QStringLiteral("main"), { own });
    }
    // What load() reports goes to stderr and does not stop the start.
    for (const QString& report : board.load())
        std::fprintf(stderr, "panneau-board: %s\n", qPrintable(report));

    TSources::Options sourceOptions;
    sourceOptions.timeoutMs = int(seconds(parser, sourceTimeoutOption).count());
    sourceOptions.caFile = parser.value(sourcesCaOption);
    sourceOptions.userAgent = "panneau-board/" PANNEAU_VERSION;
    // Built here but started near the end of main(), once the listeners for its events are
    // connected.
    TSources sources(file.sources, sourceOptions);
    board.setSources(&sources);
    QObject::connect(&sources, &TSources::eventOccurred, &board, &TBoard::eventOccurred);

    QQuickWindow window;
    window.setTitle(QStringLiteral("panneau-board %1").arg(name));
    auto* item = new TDotMatrixItem(window.contentItem());
    TBoardView view(board, *item);
    server.setView(&view);
    // The item's size is read after the view has been built on it; the window takes that size, cut
    // to whole pixels.
    window.resize(int(item->width()), int(item->height()));
    if (parser.isSet(fullscreenOption))
        window.showFullScreen();
    else
        window.show();
    view.start();
    TScheduler scheduler(board);
    scheduler.start();
    TBoardOutputs outputs(file.outputs, name);
    // The same item is passed twice, the second time as its TPanelState base, read-only.
    outputs.attach(item, &static_cast<const TPanelState&>(*item));
    board.setOutputs(&outputs);
    TBoardInputs inputs(file.inputs, file.zones);
    QString inputError;
    // Must succeed before the board goes on: an input that cannot listen ends the program, with
    // the message that listen() filled in.
    if (!inputs.listen(&inputError))
        refuse(inputError);
    // The palette is handed over as a function, so it is read from the item when called and not
    // fixed at this moment.
    inputs.attach(&view.sign(), [item] { return item->valuePalette(); });
    // The lambda holds inputs by reference, which stays valid while main() is in app->exec().
    board.setInputs([&inputs] { return inputs.json(); });
    QObject::connect(&inputs, &TBoardInputs::eventOccurred, &server, &TBoardServer::broadcast);

    // Both stay null without --mqtt. Declared in this order so that home, which is given a
    // reference to the link, is destroyed before it.
    std::unique_ptr<TMqttLink> mqtt;
    std::unique_ptr<THomeAssistant> home;
    if (parser.isSet(mqttOption)) {
        // A host name is fine here: the link gets the host as text, and the parsed address goes
        // unused.
        const std::optional<HostPort> broker = parseHostPort(parser.value(mqttOption), false);
        if (!broker)
            refuse(QStringLiteral("--mqtt %1: give a host and a port, as localhost:1883").arg(parser.value(mqttOption)));
        TMqttLink::Options mqttOptions;
        mqttOptions.host = broker->host;
        mqttOptions.port = broker->port;
        mqttOptions.name = name;
        mqttOptions.groups = parser.values(groupOption);
        mqttOptions.user = parser.value(userOption);
        if (parser.isSet(passwordOption))
            mqttOptions.password = readSecret(parser.value(passwordOption), "--mqtt-password-file");
        mqttOptions.caFile = parser.value(caOption);
        mqtt = std::make_unique<TMqttLink>(board, mqttOptions);
        const QString brokerName = parser.value(mqttOption);
        // Used twice, for the first status and as the slot for later changes. It copies
        // brokerName, which goes out of scope with this block, and refers to board, which does
        // not.
        const auto tellMqtt = [&board, brokerName](bool connected) {
            board.setMqttStatus({ { QStringLiteral("broker"), brokerName }, { QStringLiteral("connected"), connected } });
        };
        // Gives the status a value before the first signal, so that it reads as not connected from
        // the start.
        tellMqtt(false);
        QObject::connect(mqtt.get(), &TMqttLink::connectedChanged, &board, tellMqtt);
        QObject::connect(&view, &TBoardView::eventOccurred, mqtt.get(), &TMqttLink::publishEvent);
        QObject::connect(&inputs, &TBoardInputs::eventOccurred, mqtt.get(), &TMqttLink::publishEvent);
        // Created before the link starts, so that it is in place when the connection comes up.
        if (homeAssistant) {
            THomeAssistant::Options haOptions;
            haOptions.prefix = parser.value(haPrefixOption);
            haOptions.version = QGuiApplication::applicationVersion();
            haOptions.remove = parser.isSet(haRemoveOption);
            home = std::make_unique<THomeAssistant>(board, *mqtt, &view, name, haOptions);
            // Ends --ha-remove: quitting makes app->exec() return, and the program leaves through
            // the normal end of main().
            QObject::connect(home.get(), &THomeAssistant::removed, app.get(), [&app](int count) {
                std::fprintf(stderr, "panneau-board: emptied the %d Home Assistant configs it had announced\n", count);
                app->quit();
            });
        }
        // Started after the connections above, so that the first change of state already has its
        // listeners.
        QString error;
        if (!mqtt->start(&error))
            refuse(QStringLiteral("--mqtt: %1").arg(error));
        // A source that fails goes to the errors topic beside the events.
        QObject::connect(&sources, &TSources::eventOccurred, mqtt.get(), [&mqtt, name](const QJsonObject& event) {
            // Sources send other events through the same signal; those without an "error" field
            // are not failures.
            if (!event.contains(QStringLiteral("error")))
                return;
            // A new object with just these two fields, so the rest of the event stays off the
            // topic.
            const QJsonObject error { { QStringLiteral("source"), event.value(QStringLiteral("source")) },
                                      { QStringLiteral("error"), event.value(QStringLiteral("error")) } };
            mqtt->publishTopic(QStringLiteral("panneau/%1/errors").arg(name), QJsonDocument(error).toJson(QJsonDocument::Compact), false);
        });
    }
    // Its refusal (the certificates) is said already.
    if (!sources.start())
        return 2;
    TServiceNotifier service;
    // Comes last, when the ports are bound and the sources have started, so that ready is not
    // announced for a start that is then refused.
    service.notifyReady(QStringLiteral("listening on %1").arg(address));
    return app->exec();
}
