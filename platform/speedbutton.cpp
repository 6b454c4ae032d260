/*
 * Keeps a button's pressed and down states and pops up its group when it goes down. Code changes
 * the down state through SetDown, the mouse through press, move and release, and both call
 * PopUpOthers. No object stands for a group: its members are looked up among the parent's direct
 * children each time.
 */
#include <panneau/speedbutton.h>

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace Panneau {

TSpeedButton::TSpeedButton(TComponent* owner)
    : TControl(owner)
{
    setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetCaption(const QString& caption)
{
    if (FCaption == caption)
        return;
    FCaption = caption;
    update();
}

void TSpeedButton::SetGroupIndex(int groupIndex)
{
    if (FGroupIndex == groupIndex)
        return;
    FGroupIndex = groupIndex;
    if (FDown)
        PopUpOthers();
}

void TSpeedButton::SetDown(bool down)
{
    if (FDown == down)
        return;
    if (!down && FGroupIndex != 0 && !FAllowAllUp)
        return;
    // A button outside a group cannot be put down, so GroupIndex has to be set before Down.
    if (down && FGroupIndex == 0)
        return;
    FDown = down;
    if (FDown)
        PopUpOthers();
    update();
}

void TSpeedButton::SetAllowAllUp(bool allowAllUp)
{
    FAllowAllUp = allowAllUp;
}

void TSpeedButton::PopUpOthers()
{
    if (FGroupIndex == 0 || !parentWidget())
        return;
    for (TSpeedButton* other : parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly)) {
        if (other == this || other->FGroupIndex != FGroupIndex || !other->FDown)
            continue;
        // Written directly, since SetDown(false) would refuse for a member without AllowAllUp.
        other->FDown = false;
        other->update();
    }
}

void TSpeedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        FPressed = true;
        FMouseInside = true;
        update();
    }
    TControl::mousePressEvent(event);
}

void TSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    if (FPressed) {
        const bool inside = rect().contains(event->position().toPoint());
        // Only crossing the button's edge changes its look, so other moves cost no repaint.
        if (inside != FMouseInside) {
            FMouseInside = inside;
            update();
        }
    }
    TControl::mouseMoveEvent(event);
}

void TSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && FPressed) {
        FPressed = false;
        const bool inside = rect().contains(event->position().toPoint());
        // The state changes before the click handler runs, so the handler
        // sees the group as the user left it.
        if (inside && FGroupIndex != 0) {
            // With GroupIndex 1, a click on a raised button puts it down and pops up the rest; a
            // click on one that is down raises it with AllowAllUp and otherwise leaves it down.
            if (FDown && FAllowAllUp) {
                FDown = false;
            } else if (!FDown) {
                FDown = true;
                PopUpOthers();
            }
        }
        update();
    }
    // The base calls the click handler on a release over the button.
    TControl::mouseReleaseEvent(event);
}

void TSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect();
    option.text = FCaption;
    option.state |= IsSunken() ? QStyle::State_Sunken : QStyle::State_Raised;
    if (FDown)
        option.state |= QStyle::State_On;
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}

}
