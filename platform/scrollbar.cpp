#include "scrollbar.h"

#include "dispatch.h"

#include <QScrollBar>

TScrollBar::TScrollBar(TComponent* owner)
    : TControl(owner)
    , FBar(new QScrollBar(Qt::Horizontal, this))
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
