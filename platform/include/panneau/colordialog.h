#pragma once

#include <panneau/color.h>
#include <panneau/component.h>

#include <QObject>
#include <vector>

namespace Panneau {

// The system's colour dialog, run modally by Execute. It opens on Color
// and, on OK, keeps the chosen colour and the custom colours for the next
// opening; Cancel or closing it changes nothing.
class TColorDialog : public QObject, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)

public:
    Q_INVOKABLE explicit TColorDialog(TComponent* owner = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor color) { FColor = color; }
    // Kept for descriptions that store them: Qt's dialog has one form,
    // always lets the user define custom colours and has no help button.
    int Options() const { return FOptions; }
    void SetOptions(int options) { FOptions = options; }
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool ctl3D) { FCtl3D = ctl3D; }

    // The custom colours confirmed with OK so far; empty before.
    const std::vector<TColor>& CustomColors() const { return FCustomColors; }

    // Runs the dialog over the active window; true when the user chose OK.
    // Other windows take no input meanwhile, but timers keep ticking.
    bool Execute();

private:
    TColor FColor { clBlack };
    int FOptions { 0 };
    bool FCtl3D { true };
    std::vector<TColor> FCustomColors;
};

}
