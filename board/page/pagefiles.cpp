/*
 * Answers requests for the board's page from files in Qt's resources. `answer` maps the path to a
 * file name, then checks the method, the name and the file in turn, and each answer it gives
 * passes through `withHeaders`.
 */
#include "pagefiles.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray Root = ":/board/page/";
const QByteArray PagePrefix = "/page/";

const QList<QPair<QByteArray, QByteArray>>& pageHeaders()
{
    static const QList<QPair<QByteArray, QByteArray>> headers {
        { "Content-Security-Policy", "default-src 'self'; img-src 'self' data:; base-uri 'none'; form-action 'self'; frame-ancestors 'none'" },
        { "X-Content-Type-Options", "nosniff" },
        { "Referrer-Policy", "no-referrer" },
        // A newer program may bring a newer page: the browser asks again.
        { "Cache-Control", "no-cache" },
    };
    return headers;
}

QByteArray typeOf(const QString& name)
{
    // The suffix is what follows the last dot, in its own case: "app.min.js" is a script, but
    // "APP.JS" goes out as plain bytes, which nosniff keeps browsers from guessing at.
    const QString suffix = QFileInfo(name).suffix();
    if (suffix == QLatin1String("html"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("css"))
        return "text/css; charset=utf-8";
    if (suffix == QLatin1String("js"))
        return "text/javascript; charset=utf-8";
    if (suffix == QLatin1String("ico"))
        return "image/x-icon";
    if (suffix == QLatin1String("svg"))
        return "image/svg+xml";
    return "application/octet-stream";
}

TFrontAnswer withHeaders(TFrontAnswer answer)
{
    // Added after the answer's own headers, so a 405 keeps its Allow.
    answer.headers.append(pageHeaders());
    return answer;
}

// A file name under /page/: letters, digits, '-', '_' and one dot
// before its suffix, optionally in one folder; never "..".
bool isPageName(const QByteArray& name)
{
    // "css/page.css" passes and "a/b/page.css" doesn't. Single dots may repeat, as in
    // "app.min.js"; two in a row are refused.
    if (name.isEmpty() || name.size() > 64 || name.contains("..") || name.startsWith('/') || name.endsWith('/') || name.count('/') > 1)
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '/';
        if (!ok)
            return false;
    }
    return true;
}

}

std::optional<TFrontAnswer> PageFiles::answer(const TFrontRequest& request)
{
    QByteArray name;
    if (request.path == "/")
        name = "index.html";
    else if (request.path == "/favicon.ico")
        name = "favicon.ico";
    else if (request.path.startsWith(PagePrefix))
        name = request.path.mid(PagePrefix.size());
    else
        return std::nullopt;
    // Tested only once the path is known to be the page's, so a POST elsewhere returns none
    // instead of a 405. HEAD is refused too.
    if (request.method != "GET") {
        return withHeaders({ 405, "text/plain; charset=utf-8", "the page is read with GET\n", { { "Allow", "GET" } }, false });
    }
    QFile file(QString::fromLatin1(Root + name));
    // The name is checked before the file is opened, and the order of the two tests keeps it so.
    // "/page/" alone gives an empty name and a 404.
    if (!isPageName(name) || !file.open(QIODevice::ReadOnly))
        return withHeaders({ 404, "text/plain; charset=utf-8", "no such page\n", {}, false });
    return withHeaders({ 200, typeOf(QString::fromLatin1(name)), file.readAll(), {}, false });
}
