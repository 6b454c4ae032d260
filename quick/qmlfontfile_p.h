#pragma once

#include <panneau/dotfont.h>

#include <QString>
#include <QUrl>

#include <optional>

class QObject;

// The local file (or resource) that a QML property's URL names, relative to
// the QML file that set it on `owner`; empty for one that is neither.
QString QmlSourceFile(const QObject* owner, const QUrl& source);

// The font file a QML property names, relative to the QML file that set it
// on `owner`. A file that cannot be read gives nothing, with a warning on
// `owner` that names the property and says why.
std::optional<TDotFont> LoadQmlFontFile(const QObject* owner, const QUrl& source, const char* property);
