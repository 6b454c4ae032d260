/*
 * Polls each configured source on its own timer and keeps its latest value, error and age. An
 * answer is gathered in pieces under a size limit, then ends in either succeeded or failed. A
 * failure leaves the last value in place; only checkStale, run every second, decides from the
 * value's age that it is stale. Signals are sent on changes, not on every poll. Handlers find a
 * source by its index, so the list of states must keep its order once polling has begun.
 */
#include "sources.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>

namespace {

// Why a reply failed, in words of the board's own: Qt's errorString
// names the URL, which may hold a key.
QString failure(QNetworkReply* reply, int timeoutMs)
{
    // The attribute is absent when no HTTP answer came, which makes this 0 and skips the status
    // branch below.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("the server refused the connection");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("the server closed the connection");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("its host is not found");
    // A transfer timeout ends the reply as a cancelled operation. The board's own aborts for size
    // end the same way, but finished reports those before it calls this function.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError: return QStringLiteral("no answer within %1 s").arg(timeoutMs / 1000.0);
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("TLS: %1").arg(reply->errorString());
    case QNetworkReply::TooManyRedirectsError: return QStringLiteral("more than %1 redirects").arg(TSources::maxRedirects);
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("a redirect from https to http, which is not followed");
    default: break;
    }
    if (status >= 400) {
        // The reason phrase is the server's own text, so its length is limited. It may be empty,
        // hence the trimming of the space before it.
        const QString reason = QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray()).left(80);
        return QStringLiteral("the server answered %1 %2").arg(status).arg(reason).trimmed();
    }
    QString why = reply->errorString();
    why.replace(reply->request().url().toString(), QStringLiteral("its URL"));
    // After a redirect the reply's URL differs from the requested one, so both are replaced.
    why.replace(reply->url().toString(), QStringLiteral("its URL"));
    return why;
}

}

TSources::TSources(QList<TSourceConfig> configs, Options options, QObject* parent)
    : QObject(parent)
    , FOptions(std::move(options))
{
    for (TSourceConfig& config : configs) {
        auto state = std::make_unique<TState>();
        state->config = std::move(config);
        FStates.push_back(std::move(state));
    }
    FNetwork.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    connect(&FStaleTimer, &QTimer::timeout, this, &TSources::checkStale);
}

TSources::~TSources()
{
    // abort can emit finished at once, and its handler looks into FStates, so this has to happen
    // while the states still exist.
    for (const auto& state : FStates) {
        if (state->reply)
            state->reply->abort();
    }
}

// Prepares TLS, then starts the timers. A CA file that gives no certificate ends it before
// anything is polled, with the reason logged and, if asked for, put in `error`.
bool TSources::start(QString* error)
{
    FSsl = QSslConfiguration::defaultConfiguration();
    if (!FOptions.caFile.isEmpty()) {
        QFile file(FOptions.caFile);
        const QList<QSslCertificate> certificates =
            file.open(QIODevice::ReadOnly) ? QSslCertificate::fromData(file.readAll(), QSsl::Pem) : QList<QSslCertificate>();
        if (certificates.isEmpty()) {
            // An empty list has two causes: the file could not be read, which the file's own error
            // tells, or it was read and holds no certificate.
            const QString why = QStringLiteral("%1: %2").arg(FOptions.caFile,
                                                             file.error() != QFileDevice::NoError ? file.errorString()
                                                                                                  : QStringLiteral("no PEM certificate in it"));
            qWarning("panneau-board: %s", qPrintable(why));
            if (error)
                *error = why;
            return false;
        }
        // Added to the system's defaults, not put in their place, so publicly signed servers still
        // pass.
        FSsl.addCaCertificates(certificates);
    }
    for (int i = 0; i < int(FStates.size()); ++i) {
        TState& state = *FStates[i];
        state.timer = std::make_unique<QTimer>();
        // The longest interval, seven days, is 604,800,000 ms and fits an int.
        state.timer->setInterval(state.config.intervalSeconds * 1000);
        connect(state.timer.get(), &QTimer::timeout, this, [this, i] { poll(i); });
        state.timer->start();
        // A timer fires only after its first interval, so the first request is made here.
        poll(i);
    }
    FStaleTimer.start(1000);
    return true;
}

QStringList TSources::names() const
{
    QStringList names;
    for (const auto& state : FStates)
        names.append(state->config.name);
    return names;
}

// Gives -1 for an unknown name. The lookups by name below turn that into an empty text, false or
// 0.
int TSources::indexOf(const QString& name) const
{
    for (int i = 0; i < int(FStates.size()); ++i) {
        if (FStates[i]->config.name == name)
            return i;
    }
    return -1;
}

QString TSources::text(const QString& name) const
{
    const int index = indexOf(name);
    if (index < 0)
        return QString();
    const TState& state = *FStates[index];
    return SourceConfig::shown(state.config, state.value, state.hasValue, state.stale || !state.hasValue);
}

// False for a source that has never answered, although text and json treat such a source as stale.
// Here only a value that has grown too old counts.
bool TSources::isStale(const QString& name) const
{
    const int index = indexOf(name);
    return index >= 0 && FStates[index]->stale;
}

// Not 0 only when an old value is being shown as it is, the same case in which SourceConfig::shown
// keeps the value in its format. A stale text takes precedence and gives 0.
int TSources::shownValue(const QString& name) const
{
    const int index = indexOf(name);
    if (index < 0)
        return 0;
    const TState& state = *FStates[index];
    return state.stale && state.hasValue && state.config.staleText.isEmpty() ? state.config.staleValue : 0;
}

QJsonArray TSources::json() const
{
    QJsonArray sources;
    for (const auto& state : FStates) {
        const TSourceConfig& config = state->config;
        QJsonObject source { { QStringLiteral("name"), config.name },
                             { QStringLiteral("kind"), config.kind == TSourceConfig::Kind::Json ? QStringLiteral("json") : QStringLiteral("feed") },
                             { QStringLiteral("every"), config.intervalSeconds },
                             { QStringLiteral("text"), text(config.name) },
                             { QStringLiteral("stale"), state->stale || !state->hasValue } };
        // Value, update time and error are null when there is none, so a reader can tell a missing
        // value from an empty string.
        source.insert(QStringLiteral("value"), state->hasValue ? QJsonValue(state->value) : QJsonValue());
        source.insert(QStringLiteral("updated"), state->updated.isValid() ? QJsonValue(state->updated.toUTC().toString(Qt::ISODate)) : QJsonValue());
        source.insert(QStringLiteral("error"), state->error.isEmpty() ? QJsonValue() : QJsonValue(state->error));
        sources.append(source);
    }
    return sources;
}

// Needs the TLS configuration that start sets. The next tick comes whether or not this request
// succeeds, so a failure needs no retry of its own.
void TSources::poll(int index)
{
    TState& state = *FStates[index];
    // A source slower than its interval is not asked twice at once.
    if (state.reply)
        return;
    QNetworkRequest request(state.config.url);
    request.setTransferTimeout(FOptions.timeoutMs);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setSslConfiguration(FSsl);
    request.setHeader(QNetworkRequest::UserAgentHeader, FOptions.userAgent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Accept", state.config.kind == TSourceConfig::Kind::Json
                                       ? QByteArray("application/json")
                                       : QByteArray("application/rss+xml, application/atom+xml, application/xml;q=0.9, text/xml;q=0.9"));
    // Cleared for each request, or an earlier answer would be put in front of this one and an old
    // abort reason would make it fail.
    state.answer.clear();
    state.abortReason.clear();
    state.tried = FClock();
    QNetworkReply* reply = FNetwork.get(request);
    // Set before the handlers are connected, since each compares its reply with this one to know
    // whether it is still the current one.
    state.reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, index, reply] {
        // A length told beforehand ends it before a byte of the body.
        TState& s = *FStates[index];
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // Without a length header this is 0 and passes; readSome then applies the limit to the
        // bytes that come in.
        if (s.reply == reply && length > maxAnswerBytes && s.abortReason.isEmpty()) {
            s.abortReason = QStringLiteral("its answer is larger than %1 KiB").arg(maxAnswerBytes / 1024);
            reply->abort();
        }
    });
    // A reply that the board ended may still tell its end after the next
    // one has started: each tells only of itself.
    connect(reply, &QNetworkReply::readyRead, this, [this, index, reply] {
        if (FStates[index]->reply == reply)
            readSome(index);
    });
    connect(reply, &QNetworkReply::finished, this, [this, index, reply] {
        if (FStates[index]->reply == reply)
            finished(index);
        else
            reply->deleteLater();
    });
}

void TSources::readSome(int index)
{
    TState& state = *FStates[index];
    if (!state.reply || !state.abortReason.isEmpty())
        return;
    // Asks for at most one byte beyond the limit. That single byte proves the answer too large,
    // and no more than that is held in memory. With 10 bytes left to the limit, 11 are asked for.
    const QByteArray some = state.reply->read(maxAnswerBytes + 1 - state.answer.size());
    state.answer += some;
    if (state.answer.size() > maxAnswerBytes) {
        // Set before the abort, because finished may run inside that call and reads the reason.
        state.abortReason = QStringLiteral("its answer is larger than %1 KiB").arg(maxAnswerBytes / 1024);
        state.answer.clear();
        // Its finished signal, now or later, ends it.
        state.reply->abort();
    }
}

void TSources::finished(int index)
{
    TState& state = *FStates[index];
    QNetworkReply* reply = state.reply;
    if (!reply)
        return;
    // Frees the source for its next poll. The local pointer stays usable below, since deleteLater
    // waits for the event loop.
    state.reply.clear();
    reply->deleteLater();
    // Comes before the reply's own error, which after such an abort would be reported as a
    // timeout.
    if (!state.abortReason.isEmpty())
        return failed(index, state.abortReason);
    if (reply->error() != QNetworkReply::NoError)
        return failed(index, failure(reply, FOptions.timeoutMs));
    readSome(index);
    if (!state.abortReason.isEmpty())
        return failed(index, state.abortReason);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Redirects have been followed by now. Other success codes count as failures too, so a 204
    // without a body doesn't reach the parser.
    if (status != 200)
        return failed(index, QStringLiteral("the server answered %1, not 200").arg(status));
    const TBoardRead<QString> value = SourceConfig::valueOf(state.config, std::exchange(state.answer, QByteArray()));
    if (!value.ok())
        return failed(index, value.error().message);
    succeeded(index, value.value());
}

// Leaves value and update time alone, so the old text stays up until it is stale. Only the first
// failure in a row is kept and told: if a timeout is followed by a 500, the error remains the
// timeout until succeeded clears it.
void TSources::failed(int index, const QString& why)
{
    TState& state = *FStates[index];
    state.answer.clear();
    if (!state.error.isEmpty())
        return;
    state.error = why;
    const QString message = QStringLiteral("source %1: %2").arg(state.config.name, why);
    qWarning("panneau-board: %s", qPrintable(message));
    emit errorOccurred(message);
    emit eventOccurred({ { QStringLiteral("event"), QStringLiteral("source") },
                 { QStringLiteral("source"), state.config.name },
                 { QStringLiteral("error"), why } });
}

// Updates the whole state before the first signal, so a slot that calls text already gets the new
// one. The update time moves even when the value is the same, which keeps an unchanging source
// from turning stale.
void TSources::succeeded(int index, const QString& value)
{
    TState& state = *FStates[index];
    const bool recovered = !state.error.isEmpty();
    // Worked out before the fields are overwritten. Being stale counts as a change, since the same
    // value may be shown differently once it is fresh.
    const bool changed = !state.hasValue || state.value != value || state.stale;
    state.error.clear();
    state.value = value;
    state.hasValue = true;
    state.updated = FClock();
    const bool wasStale = std::exchange(state.stale, false);
    if (recovered)
        qInfo("panneau-board: source %s answers again", qPrintable(state.config.name));
    if (wasStale)
        emit staleChanged(state.config.name, false);
    // The usual quiet case: same value, not stale, no error before. A recovery with the same value
    // still sends an event, but no textChanged.
    if (!changed && !recovered)
        return;
    if (changed)
        emit textChanged(state.config.name);
    QJsonObject told { { QStringLiteral("event"), QStringLiteral("source") },
                       { QStringLiteral("source"), state.config.name },
                       { QStringLiteral("text"), text(state.config.name) } };
    if (recovered)
        told.insert(QStringLiteral("recovered"), true);
    emit eventOccurred(told);
}

void TSources::checkStale()
{
    const QDateTime now = FClock();
    for (const auto& state : FStates) {
        // A source without a value is skipped, as it is shown as stale already. With a limit of
        // 180 s, 179 s pass and 180 s make it stale.
        if (state->stale || !state->hasValue || state->updated.secsTo(now) < state->config.staleAfterSeconds)
            continue;
        // Set before the signals so that text gives the stale form, and so that later ticks skip
        // this source until succeeded resets it.
        state->stale = true;
        emit staleChanged(state->config.name, true);
        emit textChanged(state->config.name);
        emit eventOccurred({ { QStringLiteral("event"), QStringLiteral("source") },
                     { QStringLiteral("source"), state->config.name },
                     { QStringLiteral("text"), text(state->config.name) },
                     { QStringLiteral("stale"), true } });
    }
}
