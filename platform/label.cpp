/*
 * Draws one line of text over a filled background and keeps the control's size in step with it. A
 * new caption, a change of AutoSize and a font change all lead to AdjustSize, which measures the
 * text; painting only reads the stored caption and alignment.
 */
#include <panneau/label.h>

#include <QEvent>
#include <QPainter>

namespace Panneau {

TLabel::TLabel(TComponent* owner)
    : TControl(owner)
{
    SetBounds(0, 0, 65, 17);
}

void TLabel::SetCaption(const QString& caption)
{
    if (FCaption == caption)
        return;
    FCaption = caption;
    AdjustSize();
    update();
}

void TLabel::SetAlignment(int alignment)
{
    if (FAlignment == alignment)
        return;
    FAlignment = alignment;
    update();
}

void TLabel::SetAutoSize(bool autoSize)
{
    if (FAutoSize == autoSize)
        return;
    FAutoSize = autoSize;
    AdjustSize();
}

// With AutoSize off the size stays as it is. An empty caption gives a width of 0 but still the
// height of one line.
void TLabel::AdjustSize()
{
    if (!FAutoSize)
        return;
    const QFontMetrics metrics = fontMetrics();
    SetBounds(Left(), Top(), metrics.horizontalAdvance(FCaption), metrics.height());
}

void TLabel::changeEvent(QEvent* event)
{
    // The font comes from the parent, so it is known only once the label
    // has one, and it may change later.
    if (event->type() == QEvent::FontChange)
        AdjustSize();
    TControl::changeEvent(event);
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // Values other than taCenter and taRightJustify draw at the left.
    int horizontal = Qt::AlignLeft;
    if (FAlignment == taCenter)
        horizontal = Qt::AlignHCenter;
    else if (FAlignment == taRightJustify)
        horizontal = Qt::AlignRight;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), horizontal | Qt::AlignTop | Qt::TextSingleLine, FCaption);
}

}
