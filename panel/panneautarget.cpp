#include "panneautarget_p.h"

#include <panneau/dispatch.h>
#include <panneau/matrixrotation.h>
#include <panneau/panneau.h>

#include <QEvent>

using namespace Panneau;

TPanneauTarget::TPanneauTarget(TPanneau* panel)
    : FPanel(panel)
{
    // The panel resizes whenever its counts change, so its resize events
    // tell the marquee when to lay the text out again.
    if (panel)
        panel->installEventFilter(this);
}

void TPanneauTarget::bindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept
{
    TPanneau* panel = Panel();
    if (!panel)
        return;
    // Unbinding leaves alone a matrix that someone else bound since.
    if (!data && panel->Data() != FBound)
        return;
    panel->SetData(data, width, height);
    FBound = data;
}

void TPanneauTarget::step(Panneau::ScrollDirection direction)
{
    if (TPanneau* panel = Panel())
        panel->ScrollData(direction);
}

void TPanneauTarget::stepBy(Panneau::ScrollDirection direction, std::int32_t count)
{
    TPanneau* panel = Panel();
    if (!panel || !panel->Data() || count <= 0)
        return;
    // Drawn once for all the steps: each ScrollData would repaint at once.
    for (std::int32_t i = 0; i < count; ++i)
        RotateMatrix(panel->Data(), panel->DataWidth(), panel->DataHeight(), direction);
    present();
}

void TPanneauTarget::present()
{
    // A step by a code that rotates nothing draws the spots again at once,
    // which is what a frame composed in place needs. A panel not yet in a
    // window has nowhere to draw at once: it paints when it is shown.
    TPanneau* panel = Panel();
    if (!panel)
        return;
    if (!panel->parentWidget()) {
        panel->Invalidate();
        return;
    }
    panel->ScrollData(std::uint8_t(0xFF));
}

QList<QColor> TPanneauTarget::palette() const
{
    const TPanneau* panel = Panel();
    return panel ? panel->valuePalette() : QList<QColor>();
}

int TPanneauTarget::visibleCols() const
{
    const TPanneau* panel = Panel();
    return panel ? panel->ColCount() : 0;
}

int TPanneauTarget::visibleRows() const
{
    const TPanneau* panel = Panel();
    return panel ? panel->RowCount() : 0;
}

void TPanneauTarget::showText(const QString& text) noexcept
{
    if (TPanneau* panel = Panel())
        SafeDispatch([&] { panel->setShownText(text); });
}

bool TPanneauTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == FPanel)
        tellResized();
    return false;
}

TPanneau* TPanneauTarget::Panel() const
{
    return qobject_cast<TPanneau*>(FPanel.data());
}

std::unique_ptr<TMatrixBoard> makeMatrixBoard(TPanneau* panel)
{
    return std::make_unique<TPanneauTarget>(panel);
}
