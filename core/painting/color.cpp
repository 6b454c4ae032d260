/*
 * Converts between TColor, whose low byte is red, and Qt's colours, looking negative values up in
 * the application's palette.
 */
#include <panneau/color.h>

#include <QGuiApplication>
#include <QPalette>

namespace Panneau {

namespace {

QColor SystemColorToQColor(int index)
{
    // Read on each call, so a changed palette shows at the next conversion.
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5: return palette.color(QPalette::Base);
    case 8: return palette.color(QPalette::WindowText);
    case 13: return palette.color(QPalette::Highlight);
    case 14: return palette.color(QPalette::HighlightedText);
    case 15: return palette.color(QPalette::Button);
    case 16: return palette.color(QPalette::Dark);
    case 18: return palette.color(QPalette::ButtonText);
    case 20: return palette.color(QPalette::Light);
    default: return palette.color(QPalette::Window);
    }
}

}

QRgb ColorToRgb(TColor color)
{
    // A negative value carries a palette index in its low byte; 0xFF8000 is positive and gives red
    // 0, green 128, blue 255.
    if (color < 0)
        return SystemColorToQColor(color & 0xFF).rgb();
    return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QColor ColorToQColor(TColor color)
{
    return QColor::fromRgb(ColorToRgb(color));
}

TColor QColorToColor(const QColor& color)
{
    return RGBToColor(color.red(), color.green(), color.blue());
}

}
