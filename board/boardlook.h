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
    std::optional<int> Brightness;
    std::optional<QColor> Spot;
    std::optional<QColor> Unlit;
    std::optional<QColor> Background;
    std::optional<QColor> Grid;
    std::optional<bool> Glow;
    std::optional<Panneau::SpotShape> Shape;
    // A set of value colours that the ones of their own go over:
    // "cube", 255 colours that pictures and streams keep their colours in.
    std::optional<QString> Palette;
    // Colours of their own for values 1 to 255.
    QMap<int, QColor> Values;

    // `change` over this look: its set fields and value colours win.
    void Merge(const TBoardLook& change);
    friend bool operator==(const TBoardLook& a, const TBoardLook& b);
};

namespace BoardLook {
// "square", "round", "rounded-square", in the enumeration's order.
const QStringList& ShapeNames();
TBoardRead<TBoardLook> Read(const QByteArray& json);
// The value colours of a named palette, by value (1 to 255); empty for
// none.
QMap<int, QColor> paletteColors(const QString& name);
TBoardRead<TBoardLook> Read(const QJsonValue& value, const QString& path);
QJsonObject Write(const TBoardLook& look);
}
