#pragma once

#include <panneau/color.h>

#include <QObject>
#include <QString>

class QWidget;

namespace Panneau {

// The font of a form: what its labels and buttons write with. Height is
// in pixels; a negative height is the height of the characters without
// their internal leading, as the component API stores it.
class TFont : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Style READ Style WRITE SetStyle)

public:
    // Applies itself to `widget`, whose children inherit it.
    explicit TFont(QWidget* widget);

    QString Name() const { return FName; }
    void SetName(const QString& name);
    int Height() const { return FHeight; }
    void SetHeight(int height);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // Bold 1, italic 2, underline 4, strike-out 8.
    int Style() const { return FStyle; }
    void SetStyle(int style);

private:
    void Apply();

    QWidget* FWidget;
    QString FName { QStringLiteral("MS Sans Serif") };
    int FHeight { -11 };
    TColor FColor { clWindowText };
    int FStyle { 0 };
};

}
