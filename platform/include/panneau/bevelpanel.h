/*
 * Holds a panel's caption, colour, bevel and keyboard settings as Qt properties, so that a form
 * description can set them by name once the panel exists.
 */
#pragma once

#include <panneau/color.h>
#include <panneau/controltypes.h>
#include <panneau/control.h>

namespace Panneau {

// A bevelled area filled with its colour, with an optional centred caption.
class TPanel : public TControl
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)

public:
    // Q_INVOKABLE lets the class registry construct a panel through its meta-object; without it,
    // descriptions could not create one.
    Q_INVOKABLE explicit TPanel(TComponent* owner = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    int BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(int bevel);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int width);
    int TabOrder() const { return FTabOrder; }
    // Only records the number and leaves Qt's focus chain as it is; a form applies the keyboard
    // order after reading its whole description.
    void SetTabOrder(int tabOrder) { FTabOrder = tabOrder; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool tabStop);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FCaption;
    TColor FColor { clBtnFace };
    // An int holding a TBevelCut value: bvRaised is stored as 2.
    int FBevelOuter { bvRaised };
    int FBevelWidth { 1 };
    int FTabOrder { -1 };
    bool FTabStop { false };
};

}
