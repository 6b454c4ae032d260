#pragma once

#include "boardmessage.h"

#include <panneau/dotfont.h>
#include <panneau/signmessage.h>

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>

// The fonts of a board's font folder, read once each.
class TFontCache
{
public:
    explicit TFontCache(TBoardAssets assets) : FAssets(std::move(assets)) {}
    // The font of that name; the standard font when it cannot be read
    // (the reader checked the name; the file may have changed since), with
    // the reason in `error`.
    const TDotFont& Font(const QString& name, QString* error);

private:
    TBoardAssets FAssets;
    QHash<QString, TDotFont> FFonts;
};

namespace SignConvert {
// `{time:FORMAT}` and `{date:FORMAT}` in a text, as `now` shows them in
// Qt's date-time formats; anything else stays as it is.
QString ExpandClock(const QString& text, const QDateTime& now);
bool HasClock(const QString& text);
// The sign's message for a board's message: the one place where the
// board's plain message meets the engine.
TSignMessage ToSignMessage(const TBoardMessage& message, TFontCache& fonts,
                           std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); });
}
