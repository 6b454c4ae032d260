/*
 * Finds the file behind a URL set in QML and loads a dot font from it; the loader's error text
 * goes into the warning.
 */
#include "qmlfontfile_p.h"

#include <QQmlContext>
#include <QQmlFile>
#include <QQmlInfo>
#include <QtQml/qqml.h>

#include <exception>

QString QmlSourceFile(const QObject* owner, const QUrl& source)
{
    // An object without a QML context has its URL used as given.
    const QQmlContext* context = qmlContext(owner);
    return QQmlFile::urlToLocalFileOrQrc(context ? context->resolvedUrl(source) : source);
}

std::optional<TDotFont> LoadQmlFontFile(const QObject* owner, const QUrl& source, const char* property)
{
    const QString file = QmlSourceFile(owner, source);
    QString error;
    TDotFont font = TDotFont::load(file, &error);
    if (font.isValid())
        return font;
    qmlWarning(owner) << property << ": " << error;
    return std::nullopt;
}
