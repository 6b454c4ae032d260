#pragma once

#include "boardread.h"

#include <panneau/scrolldirection.h>

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QMap>

#include <optional>

// How a board looks: each field set or left as it is, so that the same
// value is a board file's look and a change that a client asks for.
struct TBoardLook
{
    std::optional<int> brightness;
    std::optional<QColor> spot;
    std::optional<QColor> unlit;
    std::optional<QColor> background;
    std::optional<QColor> grid;
    std::optional<bool> glow;
    std::optional<Panneau::SpotShape> shape;
    // A set of value colours that the ones of their own go over:
    // "cube", 255 colours that pictures and streams keep their colours in.
    std::optional<QString> palette;
    // Colours of their own for values 1 to 255.
    QMap<int, QColor> values;

    // `change` over this look: its set fields and value colours win.
    void merge(const TBoardLook& change);
    friend bool operator==(const TBoardLook& a, const TBoardLook& b);
};

namespace BoardLook {
// "square", "round", "rounded-square", in the enumeration's order.
const QStringList& shapeNames();
TBoardRead<TBoardLook> read(const QByteArray& json);
// The value colours of a named palette, by value (1 to 255); empty for
// none.
QMap<int, QColor> paletteColors(const QString& name);
TBoardRead<TBoardLook> read(const QJsonValue& value, const QString& path);
QJsonObject write(const TBoardLook& look);
}
