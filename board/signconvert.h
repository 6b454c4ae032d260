#pragma once

#include "boardmessage.h"

#include <panneau/dotanimation.h>
#include <panneau/dotfont.h>
#include <panneau/signmessage.h>

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The fonts and pictures of a board's folders, read once each (an
// animation once per palette it is matched against). The reader checked
// each name; a file may have changed since, so each can still fail, with
// the reason in `error`.
class TAssetCache
{
public:
    explicit TAssetCache(TBoardAssets assets) : FAssets(std::move(assets)) {}
    // The font of that name; the standard font when it cannot be read.
    const TDotFont& font(const QString& name, QString* error);
    // The picture of that name; a null image when it cannot be read.
    QImage icon(const QString& name, QString* error);
    // The GIF of that name as spots of `palette` (the board's colours by
    // value); no frames when it cannot be read.
    TDotAnimation animation(const QString& name, const QList<QColor>& palette, QString* error);

private:
    TBoardAssets FAssets;
    QHash<QString, TDotFont> FFonts;
    QHash<QString, QImage> FIcons;
    struct TReadAnimation
    {
        QList<QColor> palette;
        TDotAnimation animation;
    };
    QHash<QString, TReadAnimation> FAnimations;
};

namespace SignConvert {
// `{time:FORMAT}` and `{date:FORMAT}` in a text, as `now` shows them in
// Qt's date-time formats; anything else stays as it is.
QString expandClock(const QString& text, const QDateTime& now);
bool hasClock(const QString& text);
// The sign's message for a board's message: the one place where the
// board's plain message meets the engine. Its animation's spots take the
// colours of `palette`, the board's by value. A font or picture that
// cannot be read is left out, the reasons in `errors`.
TSignMessage toSignMessage(const TBoardMessage& message, TAssetCache& assets, const QList<QColor>& palette,
                           QStringList* errors = nullptr,
                           std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); });
}
