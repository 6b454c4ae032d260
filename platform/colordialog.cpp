#include <panneau/colordialog.h>

#include <QApplication>
#include <QColorDialog>

namespace {

// Qt keeps one set of custom colours for every colour dialog of the
// program, and changes it as soon as the user adds one, OK or not.
void OfferCustomColors(const std::vector<TColor>& colors)
{
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, std::size_t(i) < colors.size() ? ColorToQColor(colors[std::size_t(i)]) : QColor(Qt::white));
}

std::vector<TColor> OfferedCustomColors()
{
    std::vector<TColor> colors;
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        colors.push_back(QColorToColor(QColorDialog::customColor(i)));
    return colors;
}

}

TColorDialog::TColorDialog(TComponent* owner)
    : TComponent(owner)
{
}

bool TColorDialog::Execute()
{
    OfferCustomColors(FCustomColors);
    QColorDialog dialog(QColor::fromRgb(ColorToRgb(FColor)), QApplication::activeWindow());
    dialog.setWindowModality(Qt::ApplicationModal);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) {
        FColor = QColorToColor(dialog.selectedColor());
        FCustomColors = OfferedCustomColors();
    } else {
        OfferCustomColors(FCustomColors);
    }
    return accepted;
}
