/*
 * Describes one widget, TPanneau, to Qt Designer. Designer reads the strings and flags to list the
 * widget, draws its entry with the icon built here, and calls createWidget for a real panel. The
 * class is spelled out in both name() and domXml(), and the two have to agree. The only state is
 * the flag that initialize() sets and isInitialized() reports.
 */
#include "panneauplugin.h"

#include <panneau/panneau.h>

#include <QIcon>
#include <QPainter>
#include <QPixmap>

using namespace Panneau;

namespace {

// A small lit "L" on the panel's default colours, drawn rather than shipped
// as an image file so that the plugin is one self-contained library.
QIcon PanelIcon()
{
    constexpr int Spots = 5;
    constexpr int Pitch = 4;
    // The extra pixel closes the grid on the right and bottom: 5 spots at a pitch of 4 give 21 x
    // 21 pixels.
    QPixmap pixmap(Spots * Pitch + 1, Spots * Pitch + 1);
    pixmap.fill(ColorToQColor(PanneauDefaults::GridColor));
    QPainter painter(&pixmap);
    for (int row = 0; row < Spots; ++row) {
        for (int col = 0; col < Spots; ++col) {
            const bool lit = (col == 1 && row >= 1 && row <= 3) || (row == 3 && col >= 1 && col <= 3);
            const TColor color = lit ? PanneauDefaults::SpotColor : PanneauDefaults::BackGroundColor;
            // Each spot fills 3 x 3 of its 4 x 4 cell; the pixel left out at the top and left
            // shows the grid colour filled in before.
            painter.fillRect(col * Pitch + 1, row * Pitch + 1, Pitch - 1, Pitch - 1, ColorToQColor(color));
        }
    }
    return QIcon(pixmap);
}

}

TPanneauDesignerPlugin::TPanneauDesignerPlugin(QObject* parent)
    : QObject(parent)
{
}

QString TPanneauDesignerPlugin::name() const
{
    return QStringLiteral("TPanneau");
}

QString TPanneauDesignerPlugin::group() const
{
    return QStringLiteral("Display Widgets");
}

QString TPanneauDesignerPlugin::toolTip() const
{
    return QStringLiteral("Dot-matrix display panel");
}

QString TPanneauDesignerPlugin::whatsThis() const
{
    return QStringLiteral("A grid of LED-like spots lit from a byte matrix that the program binds "
                          "with SetData and scrolls with ScrollData.");
}

QString TPanneauDesignerPlugin::includeFile() const
{
    return QStringLiteral("panneau/panneau.h");
}

QIcon TPanneauDesignerPlugin::icon() const
{
    return PanelIcon();
}

bool TPanneauDesignerPlugin::isContainer() const
{
    return false;
}

QString TPanneauDesignerPlugin::domXml() const
{
    // The name attribute is the object name a newly dropped panel starts from.
    return QStringLiteral("<ui language=\"c++\">\n"
                          " <widget class=\"TPanneau\" name=\"panneau\"/>\n"
                          "</ui>\n");
}

QWidget* TPanneauDesignerPlugin::createWidget(QWidget* parent)
{
    // The parent that Designer passes in owns the panel, as usual in Qt.
    return new TPanneau(parent);
}

bool TPanneauDesignerPlugin::isInitialized() const
{
    return FInitialized;
}

void TPanneauDesignerPlugin::initialize(QDesignerFormEditorInterface*)
{
    FInitialized = true;
}
