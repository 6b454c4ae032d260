/*
 * Builds the lists of choices for a message: fixed names from BoardMessage and file names read
 * from the asset folders at each call.
 */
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
    // An empty path would make QDir list the current directory.
    if (folder.isEmpty())
        return names;
    const QStringList entries = QDir(folder).entryList(filters, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : entries) {
        // Counts names accepted, so refused ones don't use up the limit.
        if (names.size() >= PageOptions::MaxNames)
            break;
        if (BoardJson::isPlainName(name))
            names.append(name);
    }
    return names;
}

}

QJsonObject PageOptions::json(const TBoardAssets& assets)
{
    // Animations come from the pictures folder, so a GIF can appear in both lists.
    return { { QStringLiteral("effects"), QJsonArray::fromStringList(BoardMessage::effectNames()) },
             { QStringLiteral("align"), QJsonArray::fromStringList(BoardMessage::alignNames()) },
             { QStringLiteral("fonts"), namesIn(assets.fonts) },
             { QStringLiteral("pictures"), namesIn(assets.pictures) },
             { QStringLiteral("animations"), namesIn(assets.pictures, { QStringLiteral("*.gif"), QStringLiteral("*.GIF") }) } };
}
