#pragma once

#include <panneau/dotfont.h>

#include <QUrl>

#include <optional>

class QObject;

// The font file a QML property names, relative to the QML file that set it
// on `owner`. A file that cannot be read gives nothing, with a warning on
// `owner` that names the property and says why.
std::optional<TDotFont> LoadQmlFontFile(const QObject* owner, const QUrl& source, const char* property);
