#include "pageoptions.h"

#include "boardmessage.h"
#include "jsonfields_p.h"

#include <QDir>
#include <QJsonArray>

namespace {

// The names a message may give from `folder`: plain, visible files.
QJsonArray namesIn(const QString& folder, const QStringList& filters = {})
{
    QJsonArray names;
    if (folder.isEmpty())
        return names;
    const QStringList entries = QDir(folder).entryList(filters, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : entries) {
        if (names.size() >= PageOptions::MaxNames)
            break;
        if (BoardJson::IsPlainName(name))
            names.append(name);
    }
    return names;
}

}

QJsonObject PageOptions::json(const TBoardAssets& assets)
{
    return { { QStringLiteral("effects"), QJsonArray::fromStringList(BoardMessage::EffectNames()) },
             { QStringLiteral("align"), QJsonArray::fromStringList(BoardMessage::AlignNames()) },
             { QStringLiteral("fonts"), namesIn(assets.Fonts) },
             { QStringLiteral("pictures"), namesIn(assets.Pictures) },
             { QStringLiteral("animations"), namesIn(assets.Pictures, { QStringLiteral("*.gif"), QStringLiteral("*.GIF") }) } };
}
