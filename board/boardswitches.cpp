// The board's power, presets and the record of what it announced: the
// changes that are not one zone's playlist nor the clients' look alone.

#include "board.h"

#include <QJsonArray>

namespace {

void tell(const TBoardDone& done, const TBoardReply& reply)
{
    if (done)
        done(reply);
}

}

void TBoard::setPower(bool on, TBoardDone done)
{
    const QJsonObject power { { QStringLiteral("on"), on } };
    if (FNext.on == on)
        return tell(done, { 200, power, {} });
    FNext.on = on;
    take({ LookChange, { { QStringLiteral("event"), QStringLiteral("power") }, { QStringLiteral("on"), on } }, { 200, power, {} }, std::move(done) });
}

void TBoard::switchPreset(const QString& name, TBoardDone done)
{
    const auto preset = FFile.presets.constFind(name);
    if (preset == FFile.presets.cend())
        return tell(done, TBoardReply::fail(404, QStringLiteral("preset"), QStringLiteral("the board file has no preset \"%1\"").arg(name)));
    // Every zone of the preset and the look go into one write, so that
    // the board never shows half a preset.
    const qint64 now = FClock().toMSecsSinceEpoch();
    for (auto it = preset->playlists.cbegin(); it != preset->playlists.cend(); ++it) {
        const int zone = zoneNamed(it.key());
        if (zone < 0)
            continue;
        QList<TStoredMessage> list;
        QJsonArray ids;
        for (TBoardMessage message : it.value()) {
            if (message.id.isEmpty())
                message.id = newId();
            ids.append(message.id);
            list.append({ message, message.lifetime > 0 ? now + message.lifetime : 0 });
        }
        FNext.playlists[it.key()] = list;
        FWaiting.append({ zone,
                          { { QStringLiteral("event"), QStringLiteral("playlist") }, { QStringLiteral("zone"), it.key() }, { QStringLiteral("ids"), ids } },
                          {},
                          nullptr });
    }
    FNext.look.merge(preset->look);
    FNext.preset = name;
    const QJsonObject answer { { QStringLiteral("preset"), name } };
    take({ LookChange, { { QStringLiteral("event"), QStringLiteral("preset") }, { QStringLiteral("preset"), name } }, { 200, answer, {} }, std::move(done) });
}

void TBoard::setAnnounced(const QStringList& topics, TBoardDone done)
{
    if (FNext.announced == topics)
        return tell(done, { 200, {}, {} });
    FNext.announced = topics;
    // Nothing on the screen changes: the write is told to nobody.
    take({ RecordChange, {}, { 200, {}, {} }, std::move(done) });
}
