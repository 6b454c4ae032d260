/*
 * Pulls item titles out of a feed in one forward pass, without building a tree. The root element
 * settles which of three layouts applies, and from then on depth counters alone decide whether an
 * element is an item or the title of one. Reading ends as soon as enough titles are gathered, so
 * markup after that point is not parsed. Parser errors are turned into a message with line and
 * column.
 */
#include "feedreader.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QString atomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");

// The text of an html title: tags out, the entities XML left escaped in.
QString plainHtml(QString html)
{
    // Tags go before the entities are decoded, so that an escaped "&lt;b&gt;" ends up as the
    // visible text "<b>" and is not removed as a tag.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    html.remove(tag);
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // Last on purpose: "&amp;lt;" must become the text "&lt;". Decoded first, it would be turned
    // into "<" by the replacement above.
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html;
}

}

namespace FeedReader {

TBoardRead<QStringList> titles(const QByteArray& xml, int count)
{
    // A count of 0 reads one title and a count of 50 reads maxTitles.
    count = std::clamp(count, 1, maxTitles);
    QXmlStreamReader reader(xml);
    // Entities that a DTD declares grow the text: a few are plenty for a title.
    reader.setEntityExpansionLimit(1024);
    enum class Kind { None, Rss, Rdf, Atom } kind = Kind::None;
    QStringList titles;
    // The element the reader is in: depth 1 is the root.
    int depth = 0;
    // The depth of the item or entry being read; 0 outside one.
    int itemDepth = 0;
    bool itemTitled = false;
    while (!reader.atEnd() && titles.size() < count) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // Compared before depth goes down, since an item's end tag is met at the item's own
            // depth.
            if (depth == itemDepth)
                itemDepth = 0;
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QStringView name = reader.name();
        if (depth == 1) {
            if (name == QLatin1String("rss"))
                kind = Kind::Rss;
            else if (name == QLatin1String("RDF"))
                kind = Kind::Rdf;
            else if (name == QLatin1String("feed") && reader.namespaceUri() == atomNamespace)
                kind = Kind::Atom;
            else
                return TBoardError { QString(), QStringLiteral("not a feed: its root is <%1>, not <rss>, <rdf:RDF> or Atom's <feed>").arg(reader.qualifiedName()) };
            continue;
        }
        // RSS 2.0: rss/channel/item; RSS 1.0: rdf:RDF/item; Atom: feed/entry.
        const int wantedDepth = kind == Kind::Rss ? 3 : 2;
        const QLatin1String wanted = kind == Kind::Atom ? QLatin1String("entry") : QLatin1String("item");
        // The exact depth keeps out elements of the same name nested elsewhere.
        if (itemDepth == 0 && depth == wantedDepth && name == wanted) {
            itemDepth = depth;
            itemTitled = false;
            continue;
        }
        // A channel's own title is passed over because itemDepth is still 0 there.
        if (itemDepth == 0 || depth != itemDepth + 1 || name != QLatin1String("title") || itemTitled)
            continue;
        // Set even if the title turns out empty, so a second title in the same item is not taken
        // instead.
        itemTitled = true;
        const QString type = reader.attributes().value(QLatin1String("type")).toString();
        QString title = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        // readElementText leaves the reader on the title's end.
        --depth;
        if (reader.hasError())
            break;
        if (kind == Kind::Atom && type == QLatin1String("html"))
            title = plainHtml(title);
        // Folded before the cut, so indentation and line breaks don't use up the allowed length.
        title = title.simplified();
        if (title.isEmpty())
            continue;
        titles.append(title.left(maxTitleLength));
    }
    if (reader.hasError()) {
        return TBoardError { QString(), QStringLiteral("line %1, column %2: %3")
                                            .arg(reader.lineNumber())
                                            .arg(reader.columnNumber())
                                            .arg(reader.errorString()) };
    }
    if (kind == Kind::None)
        return TBoardError { QString(), QStringLiteral("not a feed: no element in it") };
    return titles;
}

}
