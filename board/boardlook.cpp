/*
 * Reads, combines and writes a board's look, in which a setting may be absent. The two read()
 * functions turn JSON into a TBoardLook holding just the settings given, merge() lays such a
 * partial look over another, and write() gives an object with the same keys. Absence is kept apart
 * from a value throughout, so that a change leaves alone what it does not mention. paletteColors()
 * turns a palette's name into its colours by value.
 */
#include "boardlook.h"

#include "jsonfields_p.h"

using namespace Panneau;

// Colours in `values` go over one by one: {2: green} over {1: red, 2: blue} gives {1: red, 2:
// green}. A setting cannot be made absent again this way, so a palette is taken away by the name
// "none".
void TBoardLook::merge(const TBoardLook& change)
{
    if (change.brightness)
        brightness = change.brightness;
    if (change.spot)
        spot = change.spot;
    if (change.unlit)
        unlit = change.unlit;
    if (change.background)
        background = change.background;
    if (change.grid)
        grid = change.grid;
    if (change.glow)
        glow = change.glow;
    if (change.shape)
        shape = change.shape;
    if (change.palette)
        palette = change.palette;
    for (auto it = change.values.begin(); it != change.values.end(); ++it)
        values.insert(it.key(), it.value());
}

// An absent setting differs from one that is present, whatever its value. A field added to
// TBoardLook must be added here too, and in merge(), read() and write().
bool operator==(const TBoardLook& a, const TBoardLook& b)
{
    return a.brightness == b.brightness && a.spot == b.spot && a.unlit == b.unlit && a.background == b.background
        && a.grid == b.grid && a.glow == b.glow && a.shape == b.shape && a.palette == b.palette && a.values == b.values;
}

namespace BoardLook {

// A name's position is the number of its SpotShape: read() casts the index and write() looks the
// name up by it, so the order must match the enum.
const QStringList& shapeNames()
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

// Reads one setting with the given TJsonFields method. `out` is set only when the key is there and
// reads well; `start` merely gives the local value something to begin with and does not reach
// `out` on a failure.
template <class T, class Read>
void Optional(TJsonFields& fields, const QString& key, std::optional<T>& out, T start, Read read)
{
    if (!fields.has(key)) {
        fields.take(key);
        return;
    }
    T value = start;
    if ((fields.*read)(key, value))
        out = value;
}

}

TBoardRead<TBoardLook> read(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        return TBoardError { path, QStringLiteral("must be an object, not %1").arg(BoardJson::typeName(value)) };
    TJsonFields fields(value.toObject(), path);
    TBoardLook look;
    if (fields.has(QStringLiteral("brightness"))) {
        // Read without Optional(), whose reader takes only a key and a value, while this one needs
        // its range.
        int brightness = 100;
        if (fields.readInt(QStringLiteral("brightness"), 0, 100, brightness))
            look.brightness = brightness;
    }
    Optional(fields, QStringLiteral("spot"), look.spot, QColor(), &TJsonFields::readColor);
    Optional(fields, QStringLiteral("unlit"), look.unlit, QColor(), &TJsonFields::readColor);
    Optional(fields, QStringLiteral("background"), look.background, QColor(), &TJsonFields::readColor);
    Optional(fields, QStringLiteral("grid"), look.grid, QColor(), &TJsonFields::readColor);
    Optional(fields, QStringLiteral("glow"), look.glow, false, &TJsonFields::readBool);
    if (fields.has(QStringLiteral("shape"))) {
        int shape = 0;
        if (fields.readChoice(QStringLiteral("shape"), shapeNames(), shape))
            look.shape = Panneau::SpotShape(shape);
    }
    if (fields.has(QStringLiteral("palette"))) {
        int palette = 0;
        // Kept by name, not by index as the shape is, so the order of PaletteNames() may change.
        if (fields.readChoice(QStringLiteral("palette"), PaletteNames(), palette))
            look.palette = PaletteNames()[palette];
    }
    const QJsonValue values = fields.take(QStringLiteral("values"));
    if (!fields.failed() && !values.isUndefined()) {
        const QString valuesPath = fields.pathOf(QStringLiteral("values"));
        if (!values.isObject()) {
            fields.fail(valuesPath, QStringLiteral("must be an object of value: colour, as {\"2\": \"#00ff00\"}"));
        } else {
            const QJsonObject colors = values.toObject();
            for (auto it = colors.begin(); it != colors.end() && !fields.failed(); ++it) {
                bool number = false;
                const int key = it.key().toInt(&number);
                const QString itemPath = valuesPath + QLatin1Char('.') + it.key();
                const std::optional<QColor> color = BoardJson::parseColor(it.value());
                // The comparison with the number written back refuses "07" and "+7", which toInt()
                // accepts; otherwise two keys could set the same value.
                if (!number || key < 1 || key > 255 || it.key() != QString::number(key))
                    fields.fail(itemPath, QStringLiteral("must be a value from 1 to 255"));
                else if (!color)
                    fields.fail(itemPath, QStringLiteral("must be a colour: \"#rrggbb\" or a colour name"));
                else
                    look.values.insert(key, *color);
            }
        }
    }
    if (const auto error = fields.finish())
        return *error;
    return look;
}

// A name other than "cube", "none" among them, gives an empty map. In the cube, value 214 is 110
// 101 10 in bits: red 6 * 255 / 7 = 218, green 5 * 255 / 7 = 182, blue 2 * 255 / 3 = 170.
// Multiplying before dividing lets the top level reach 255; 7 * (255 / 7) would stop at 252.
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

TBoardRead<TBoardLook> read(const QByteArray& json)
{
    const TBoardRead<QJsonValue> document = BoardJson::parseDocument(json);
    if (!document.ok())
        return document.error();
    return read(document.value(), QString());
}

QJsonObject write(const TBoardLook& look)
{
    QJsonObject object;
    // name() gives "#rrggbb", a form that read() takes; any alpha is dropped.
    const auto color = [&](const char* key, const std::optional<QColor>& value) {
        if (value)
            object.insert(QLatin1String(key), value->name());
    };
    // Tests whether the setting is present, not its value: a brightness of 0 is written, and so is
    // a glow of false below.
    if (look.brightness)
        object.insert(QStringLiteral("brightness"), *look.brightness);
    color("spot", look.spot);
    color("unlit", look.unlit);
    color("background", look.background);
    color("grid", look.grid);
    if (look.glow)
        object.insert(QStringLiteral("glow"), *look.glow);
    if (look.shape)
        object.insert(QStringLiteral("shape"), shapeNames().value(int(*look.shape)));
    if (look.palette)
        object.insert(QStringLiteral("palette"), *look.palette);
    if (!look.values.isEmpty()) {
        QJsonObject values;
        // Plain decimal keys, as "7", are the only form read() accepts.
        for (auto it = look.values.begin(); it != look.values.end(); ++it)
            values.insert(QString::number(it.key()), it.value().name());
        object.insert(QStringLiteral("values"), values);
    }
    return object;
}

}
