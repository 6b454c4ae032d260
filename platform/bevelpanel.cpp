#include <panneau/bevelpanel.h>

#include <QPainter>

namespace Panneau {

TPanel::TPanel(TComponent* owner)
    : TControl(owner)
{
    setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetCaption(const QString& caption)
{
    if (FCaption == caption)
        return;
    FCaption = caption;
    update();
}

void TPanel::SetColor(TColor color)
{
    if (FColor == color)
        return;
    FColor = color;
    update();
}

void TPanel::SetBevelOuter(int bevel)
{
    if (FBevelOuter == bevel)
        return;
    FBevelOuter = bevel;
    update();
}

void TPanel::SetBevelWidth(int width)
{
    if (FBevelWidth == width || width < 1)
        return;
    FBevelWidth = width;
    update();
}

void TPanel::SetTabStop(bool tabStop)
{
    FTabStop = tabStop;
    setFocusPolicy(tabStop ? Qt::TabFocus : Qt::NoFocus);
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorToQColor(FColor));
    if (FBevelOuter == bvRaised || FBevelOuter == bvLowered) {
        const bool raised = FBevelOuter == bvRaised;
        const QColor light = ColorToQColor(clBtnHighlight);
        const QColor dark = ColorToQColor(clBtnShadow);
        const int w = width();
        const int h = height();
        // Each pass draws a one-pixel frame, inset by i. For a panel of 185 by 41 and i = 1, the
        // top line starts at (1, 1) and is 183 long, and the bottom line lies at y = 39. Bottom
        // and right are drawn last, so they own the corners they share with left and top.
        for (int i = 0; i < FBevelWidth; ++i) {
            // Top and left edges catch the light on a raised bevel.
            painter.fillRect(i, i, w - 2 * i, 1, raised ? light : dark);
            painter.fillRect(i, i, 1, h - 2 * i, raised ? light : dark);
            painter.fillRect(i, h - 1 - i, w - 2 * i, 1, raised ? dark : light);
            painter.fillRect(w - 1 - i, i, 1, h - 2 * i, raised ? dark : light);
        }
    }
    if (!FCaption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, FCaption);
    }
}

}
