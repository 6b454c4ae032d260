#pragma once

#include "boardread.h"

#include <QByteArray>
#include <QStringList>

// The titles of a news feed: the items of RSS 2.0 (and 0.9x), of RSS 1.0
// (RDF) and the entries of Atom, in the feed's order. A title's markup
// (Atom's "html" and "xhtml" titles) is dropped and its white space
// folded; an item without a title is passed over.
namespace FeedReader {
constexpr int maxTitles = 20;
constexpr int maxTitleLength = 256;

// The first `count` titles (1 to maxTitles), each cut at maxTitleLength
// characters; an error for what is not well-formed XML or not a feed.
TBoardRead<QStringList> titles(const QByteArray& xml, int count);
}
