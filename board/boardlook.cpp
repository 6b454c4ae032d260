#include "boardlook.h"

#include "jsonfields_p.h"

using namespace Panneau;

void TBoardLook::Merge(const TBoardLook& change)
{
    if (change.Brightness)
        Brightness = change.Brightness;
    if (change.Spot)
        Spot = change.Spot;
    if (change.Unlit)
        Unlit = change.Unlit;
    if (change.Background)
        Background = change.Background;
    if (change.Grid)
        Grid = change.Grid;
    if (change.Glow)
        Glow = change.Glow;
    if (change.Shape)
        Shape = change.Shape;
    if (change.Palette)
        Palette = change.Palette;
    for (auto it = change.Values.begin(); it != change.Values.end(); ++it)
        Values.insert(it.key(), it.value());
}

bool operator==(const TBoardLook& a, const TBoardLook& b)
{
    return a.Brightness == b.Brightness && a.Spot == b.Spot && a.Unlit == b.Unlit && a.Background == b.Background
        && a.Grid == b.Grid && a.Glow == b.Glow && a.Shape == b.Shape && a.Palette == b.Palette && a.Values == b.Values;
}

namespace BoardLook {

const QStringList& ShapeNames()
{
    static const QStringList names { QStringLiteral("square"), QStringLiteral("round"), QStringLiteral("rounded-square") };
    return names;
}

namespace {

// "none" takes a named palette's colours away again, for a client.
const QStringList& PaletteNames()
{
    static const QStringList names { QStringLiteral("cube"), QStringLiteral("none") };
    return names;
}

template <class T, class Read>
void Optional(TJsonFields& fields, const QString& key, std::optional<T>& out, T start, Read read)
{
    if (!fields.Has(key)) {
        fields.Take(key);
        return;
    }
    T value = start;
    if ((fields.*read)(key, value))
        out = value;
}

}

TBoardRead<TBoardLook> Read(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        return TBoardError { path, QStringLiteral("must be an object, not %1").arg(BoardJson::TypeName(value)) };
    TJsonFields fields(value.toObject(), path);
    TBoardLook look;
    if (fields.Has(QStringLiteral("brightness"))) {
        int brightness = 100;
        if (fields.Int(QStringLiteral("brightness"), 0, 100, brightness))
            look.Brightness = brightness;
    }
    Optional(fields, QStringLiteral("spot"), look.Spot, QColor(), &TJsonFields::Color);
    Optional(fields, QStringLiteral("unlit"), look.Unlit, QColor(), &TJsonFields::Color);
    Optional(fields, QStringLiteral("background"), look.Background, QColor(), &TJsonFields::Color);
    Optional(fields, QStringLiteral("grid"), look.Grid, QColor(), &TJsonFields::Color);
    Optional(fields, QStringLiteral("glow"), look.Glow, false, &TJsonFields::Bool);
    if (fields.Has(QStringLiteral("shape"))) {
        int shape = 0;
        if (fields.Choice(QStringLiteral("shape"), ShapeNames(), shape))
            look.Shape = Panneau::SpotShape(shape);
    }
    if (fields.Has(QStringLiteral("palette"))) {
        int palette = 0;
        if (fields.Choice(QStringLiteral("palette"), PaletteNames(), palette))
            look.Palette = PaletteNames()[palette];
    }
    const QJsonValue values = fields.Take(QStringLiteral("values"));
    if (!fields.Failed() && !values.isUndefined()) {
        const QString valuesPath = fields.PathOf(QStringLiteral("values"));
        if (!values.isObject()) {
            fields.Fail(valuesPath, QStringLiteral("must be an object of value: colour, as {\"2\": \"#00ff00\"}"));
        } else {
            const QJsonObject colors = values.toObject();
            for (auto it = colors.begin(); it != colors.end() && !fields.Failed(); ++it) {
                bool number = false;
                const int key = it.key().toInt(&number);
                const QString itemPath = valuesPath + QLatin1Char('.') + it.key();
                const std::optional<QColor> color = BoardJson::ParseColor(it.value());
                if (!number || key < 1 || key > 255 || it.key() != QString::number(key))
                    fields.Fail(itemPath, QStringLiteral("must be a value from 1 to 255"));
                else if (!color)
                    fields.Fail(itemPath, QStringLiteral("must be a colour: \"#rrggbb\" or a colour name"));
                else
                    look.Values.insert(key, *color);
            }
        }
    }
    if (const auto error = fields.Finish())
        return *error;
    return look;
}

QMap<int, QColor> paletteColors(const QString& name)
{
    QMap<int, QColor> colors;
    if (name != QLatin1String("cube"))
        return colors;
    // Three bits of red, three of green, two of blue: value 0, black, is
    // the dark LED; the 255 others are a cube of evenly spaced levels.
    for (int value = 1; value < 256; ++value)
        colors.insert(value, QColor((value >> 5) * 255 / 7, ((value >> 2) & 7) * 255 / 7, (value & 3) * 255 / 3));
    return colors;
}

TBoardRead<TBoardLook> Read(const QByteArray& json)
{
    const TBoardRead<QJsonValue> document = BoardJson::ParseDocument(json);
    if (!document.Ok())
        return document.Error();
    return Read(document.Value(), QString());
}

QJsonObject Write(const TBoardLook& look)
{
    QJsonObject object;
    const auto color = [&](const char* key, const std::optional<QColor>& value) {
        if (value)
            object.insert(QLatin1String(key), value->name());
    };
    if (look.Brightness)
        object.insert(QStringLiteral("brightness"), *look.Brightness);
    color("spot", look.Spot);
    color("unlit", look.Unlit);
    color("background", look.Background);
    color("grid", look.Grid);
    if (look.Glow)
        object.insert(QStringLiteral("glow"), *look.Glow);
    if (look.Shape)
        object.insert(QStringLiteral("shape"), ShapeNames().value(int(*look.Shape)));
    if (look.Palette)
        object.insert(QStringLiteral("palette"), *look.Palette);
    if (!look.Values.isEmpty()) {
        QJsonObject values;
        for (auto it = look.Values.begin(); it != look.Values.end(); ++it)
            values.insert(QString::number(it.key()), it.value().name());
        object.insert(QStringLiteral("values"), values);
    }
    return object;
}

}
