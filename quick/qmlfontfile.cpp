#include "qmlfontfile_p.h"

#include <QQmlContext>
#include <QQmlFile>
#include <QQmlInfo>
#include <QtQml/qqml.h>

#include <exception>

std::optional<TDotFont> LoadQmlFontFile(const QObject* owner, const QUrl& source, const char* property)
{
    const QQmlContext* context = qmlContext(owner);
    const QString file = QQmlFile::urlToLocalFileOrQrc(context ? context->resolvedUrl(source) : source);
    try {
        return TDotFont::Load(file);
    } catch (const std::exception& error) {
        qmlWarning(owner) << property << ": " << error.what();
        return std::nullopt;
    }
}
