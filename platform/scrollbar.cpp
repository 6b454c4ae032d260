#include <panneau/scrollbar.h>

#include <panneau/dispatch.h>

#include <QKeyEvent>
#include <QScrollBar>

namespace Panneau {

namespace {

// Keys move a bar of either kind the same way: the arrows pointing left
// or up step towards the minimum, those pointing right or down towards the
// maximum, the page keys by a page, Home and End to the ends. (Qt's own
// horizontal bar steps backwards on the right arrow.)
class KeyboardScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: triggerAction(SliderSingleStepSub); break;
        case Qt::Key_Right:
        case Qt::Key_Down: triggerAction(SliderSingleStepAdd); break;
        case Qt::Key_PageUp: triggerAction(SliderPageStepSub); break;
        case Qt::Key_PageDown: triggerAction(SliderPageStepAdd); break;
        case Qt::Key_Home: triggerAction(SliderToMinimum); break;
        case Qt::Key_End: triggerAction(SliderToMaximum); break;
        default: QScrollBar::keyPressEvent(event); return;
        }
        event->accept();
    }
};

}

TScrollBar::TScrollBar(TComponent* owner)
    : TControl(owner)
    , FBar(new KeyboardScrollBar(Qt::Horizontal, this))
{
    FBar->setRange(0, 100);
    FBar->setSingleStep(1);
    FBar->setPageStep(1);
    FBar->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(FBar);
    connect(FBar, &QScrollBar::valueChanged, this, [this] { Change(); });
    SetBounds(0, 0, 121, 17);
}

void TScrollBar::SetKind(int kind)
{
    if (FKind == kind)
        return;
    FKind = kind;
    FBar->setOrientation(kind == sbVertical ? Qt::Vertical : Qt::Horizontal);
}

int TScrollBar::Min() const { return FBar->minimum(); }
int TScrollBar::Max() const { return FBar->maximum(); }
int TScrollBar::Position() const { return FBar->value(); }
int TScrollBar::SmallChange() const { return FBar->singleStep(); }
int TScrollBar::LargeChange() const { return FBar->pageStep(); }

void TScrollBar::SetMin(int min) { FBar->setMinimum(min); }
void TScrollBar::SetMax(int max) { FBar->setMaximum(max); }
void TScrollBar::SetPosition(int position) { FBar->setValue(position); }
void TScrollBar::SetSmallChange(int change) { FBar->setSingleStep(change); }
void TScrollBar::SetLargeChange(int change) { FBar->setPageStep(change); }

void TScrollBar::SetTabStop(bool tabStop)
{
    FTabStop = tabStop;
    FBar->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TScrollBar::Change()
{
    SafeDispatch([this] { if (OnChange) OnChange(this); });
}

void TScrollBar::resizeEvent(QResizeEvent* event)
{
    FBar->setGeometry(rect());
    TControl::resizeEvent(event);
}

}
