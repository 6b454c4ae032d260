#include <panneau/colordialog.h>

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace Panneau {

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

// Qt also loads that set from the user's settings file the first time it
// is used, and saves it there whenever a colour dialog goes away after the
// set was changed. The dialog keeps its custom colours for the run only,
// so for those two moments Qt's user settings are pointed below the
// program's own file, where no directory and no file can be: Qt finds
// nothing to load and has nowhere to save. Qt has no setting to turn this
// off, and names its settings location only through the files below it.
class SettingsOutOfReach
{
public:
    SettingsOutOfReach()
        : FSaved(QFileInfo(QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QtProject")).fileName()).path())
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::applicationFilePath());
    }
    ~SettingsOutOfReach() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSaved); }
    SettingsOutOfReach(const SettingsOutOfReach&) = delete;
    SettingsOutOfReach& operator=(const SettingsOutOfReach&) = delete;

private:
    QString FSaved;
};

}

TColorDialog::TColorDialog(TComponent* owner)
    : TComponent(owner)
{
}

bool TColorDialog::Execute()
{
    std::unique_ptr<QColorDialog> dialog;
    {
        SettingsOutOfReach settings;
        OfferCustomColors(FCustomColors);
        dialog = std::make_unique<QColorDialog>(QColor::fromRgb(ColorToRgb(FColor)), QApplication::activeWindow());
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (accepted) {
        FColor = QColorToColor(dialog->selectedColor());
        FCustomColors = OfferedCustomColors();
    } else {
        OfferCustomColors(FCustomColors);
    }
    SettingsOutOfReach settings;
    dialog.reset();
    return accepted;
}

}
