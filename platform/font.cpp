/*
 * Keeps a widget's font and text colour in step with a stored name, height, colour and set of
 * style bits. A setter that changes its value stores it and calls Apply. Apply rebuilds the whole
 * QFont from the fields, so the setters may come in any order.
 */
#include <panneau/font.h>

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace Panneau {

namespace {

// Fonts that the component API's programs expect but Linux seldom has get
// a sans-serif stand-in of about the same build.
void InsertSubstitutes()
{
    static const bool done = [] {
        const QStringList sans { QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("DejaVu Sans"), QStringLiteral("Arial") };
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
        QFont::insertSubstitutions(QStringLiteral("MS Shell Dlg"), sans);
        return true;
    }();
    (void)done;
}

}

TFont::TFont(QWidget* widget)
    : QObject(widget)
    , FWidget(widget)
{
    InsertSubstitutes();
    Apply();
}

void TFont::SetName(const QString& name)
{
    if (FName == name)
        return;
    FName = name;
    Apply();
}

void TFont::SetHeight(int height)
{
    // Zero gives no usable size, so the old height stays.
    if (FHeight == height || height == 0)
        return;
    FHeight = height;
    Apply();
}

void TFont::SetColor(TColor color)
{
    if (FColor == color)
        return;
    FColor = color;
    Apply();
}

void TFont::SetStyle(int style)
{
    if (FStyle == style)
        return;
    FStyle = style;
    Apply();
}

void TFont::Apply()
{
    // A height of -11 gives 11 pixels and 20 gives 16; 1 works out to 0, which qMax lifts to 1,
    // since QFont refuses a pixel size of zero.
    QFont font(FName);
    font.setStyleHint(QFont::SansSerif);
    // A positive height includes the internal leading, about a fifth of it.
    font.setPixelSize(FHeight < 0 ? -FHeight : qMax(1, FHeight * 4 / 5));
    font.setBold(FStyle & 1);
    font.setItalic(FStyle & 2);
    font.setUnderline(FStyle & 4);
    font.setStrikeOut(FStyle & 8);
    FWidget->setFont(font);
    // Starts from the widget's present palette so that its other colour roles survive.
    QPalette palette = FWidget->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(FColor));
    palette.setColor(QPalette::ButtonText, ColorToQColor(FColor));
    FWidget->setPalette(palette);
}

}
