// The board's one table of operations: how a path or a topic finds its
// operation, and that docs/board.md lists each of them.

#include "operations/boardoperations.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Table of pattern, path, whether they fit and what the placeholders must capture. The misses mark
// the edges: a trailing slash adds an empty segment, so "/api/board/" is not "/api/board", and
// {zone} refuses an empty segment, so "/api/zones/" fails.
TEST(BoardOperations, PatternsMatchSegmentBySegment)
{
    struct Case { const char* pattern; const char* path; bool fits; QHash<QString, QString> arguments; };
    const Case cases[] = {
        { "/api/board", "/api/board", true, {} },
        { "/api/board", "/api/board/", false, {} },
        { "/api/zones/{zone}", "/api/zones/top", true, { { "zone", "top" } } },
        { "/api/zones/{zone}", "/api/zones/", false, {} },
        { "/api/zones/{zone}/messages/{id}", "/api/zones/top/messages/m2", true, { { "zone", "top" }, { "id", "m2" } } },
        { "/api/zones/{zone}/messages/{id}", "/api/zones/top/messages", false, {} },
        { "zones/{zone}/messages/add", "zones/0/messages/add", true, { { "zone", "0" } } },
        { "zones/{zone}/messages/add", "zones/0/messages/set", false, {} },
    };
    for (const Case& c : cases) {
        // A new map for each case, so a capture from an earlier row cannot satisfy a later one.
        QHash<QString, QString> arguments;
        EXPECT_EQ(BoardOperations::matches(QString::fromLatin1(c.pattern), QString::fromLatin1(c.path), &arguments), c.fits) << c.path;
        // Captures are compared only on a fit; what a failed match leaves in the map is left open
        // here.
        if (c.fits) {
            EXPECT_EQ(arguments, c.arguments) << c.path;
        }
    }
}

TEST(BoardOperations, APathFindsEachMethodAndATopicItsOne)
{
    QByteArrayList methods;
    // The result is compared as a list, so the order in which the operations come back counts as
    // well as the set.
    for (const TBoardOperation* operation : BoardOperations::forPath(QStringLiteral("/api/zones/top/messages")))
        methods.append(operation->method);
    EXPECT_EQ(methods, (QByteArrayList { "GET", "POST", "PUT", "DELETE" }));
    EXPECT_TRUE(BoardOperations::forPath(QStringLiteral("/api/nothing")).isEmpty());

    QHash<QString, QString> arguments;
    const TBoardOperation* replace = BoardOperations::forTopic(QStringLiteral("zones/top/messages/replace"), &arguments);
    // Fatal on null, because the next check reads through the pointer.
    ASSERT_NE(replace, nullptr);
    EXPECT_STREQ(replace->name, "message.replace");
    EXPECT_EQ(arguments.value(QStringLiteral("zone")), QStringLiteral("top"));
    EXPECT_EQ(BoardOperations::forTopic(QStringLiteral("zones/top/messages/remove"), &arguments), nullptr);
}

TEST(BoardOperations, EveryOneIsInTheDocs)
{
    QFile file(QStringLiteral(PANNEAU_SOURCE_DIR "/docs/board.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString docs = QString::fromUtf8(file.readAll());
    for (const TBoardOperation& operation : BoardOperations::all()) {
        // The search is for a whole table cell, backquotes and bars included: GET on /api/board
        // needs the text | `GET /api/board` | exactly, spacing too.
        const QString http = QStringLiteral("| `%1 %2` |").arg(QString::fromLatin1(operation.method), operation.path);
        EXPECT_TRUE(docs.contains(http)) << operation.name << ": docs/board.md has no row " << qPrintable(http);
        // An operation with an empty topic is not reachable by topic, so it needs only its HTTP
        // row.
        if (!operation.topic.isEmpty()) {
            const QString mqtt = QStringLiteral("| `%1` |").arg(operation.topic);
            EXPECT_TRUE(docs.contains(mqtt)) << operation.name << ": docs/board.md has no row " << qPrintable(mqtt);
        }
    }
}

}
