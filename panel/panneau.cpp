#include <panneau/panneau.h>

#include "panneauaccessible_p.h"

#include <panneau/dispatch.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelnotify.h>
#include <panneau/panelrenderer.h>

#include <exception>

#include <QAccessible>
#include <QMouseEvent>

using namespace Panneau;

TPanneau::TPanneau(TComponent* owner)
    : TGraphicControl(owner)
{
    TPanneauAccessible::Install();
    // Paint covers every pixel, so Qt lays nothing under the panel and
    // keeps its pixels between paints, over which a step draws the spots
    // alone.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetDefaultColors();
    ApplyWidthRule();
    ApplyHeightRule();
}

TPanneau::TPanneau(QWidget* parent)
    : TPanneau(static_cast<TComponent*>(nullptr))
{
    setParent(parent);
}

void TPanneau::Announce(TPanelChange change)
{
    if (change == TPanelChange::AccessibleText) {
        // Both, as a static text's name and value are this one text.
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
        QAccessibleValueChangeEvent value(this, accessibleText());
        QAccessible::updateAccessibility(&value);
    }
    EmitValueChanged(*this, change);
}

void TPanneau::SetData(std::uint8_t* data, std::int32_t width, std::int32_t height)
{
    BindData(data, width, height);
}

void TPanneau::Paint()
{
    // The size was snapped to the grid before the paint (PreparePaint).
    PanelRenderer::PaintPanel(*Canvas(), View());
}

void TPanneau::PaintPart()
{
    DrawSpots();
}

void TPanneau::DrawSpots()
{
    PanelRenderer::DrawSpots(*Canvas(), View());
}

QRect TPanneau::SpotsRect() const
{
    const TPanelView view = View();
    if (!view.Data || view.LastVisibleCol < 0 || view.LastVisibleRow < 0)
        return QRect();
    // Only spots whose byte lies in the matrix are drawn: with offsets past
    // its end there is nothing to repaint, and nothing that needs a window.
    const PanelGeometry::Span cols = PanelGeometry::dataSpan(view.LastVisibleCol, view.OffsetX, view.DataWidth);
    const PanelGeometry::Span rows = PanelGeometry::dataSpan(view.LastVisibleRow, view.OffsetY, view.DataHeight);
    if (cols.isEmpty() || rows.isEmpty())
        return QRect();
    return QRect(0, 0, int(PanelGeometry::extent(cols.last + 1, view.ColWidth)),
        int(PanelGeometry::extent(rows.last + 1, view.RowHeight)));
}

void TPanneau::ScrollData(std::uint8_t direction)
{
    if (!RotateData(direction))
        return;
    // The step shows now, not when the caller returns to the event loop, so
    // that several steps in one handler each reach the screen.
    RepaintPart(SpotsRect());
}

bool TPanneau::step(TPanneau::ScrollDirection direction)
{
    try {
        ScrollData(direction);
        return true;
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        qWarning("TPanneau: a scroll step failed: %s", qUtf8Printable(message));
        emit errorOccurred(message);
        return false;
    }
}

PANNEAU_PANEL_FACE_DEFINITIONS(TPanneau, TPanelState::)

void TPanneau::mouseReleaseEvent(QMouseEvent* event)
{
    // The control's own click and mouse-up handling runs first and
    // unchanged; the spot is reported after it.
    TGraphicControl::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !rect().contains(at))
        return;
    if (const std::optional<QPoint> spot = spotAt(at)) {
        const int value = spotValue(spot->x(), spot->y());
        SafeDispatch([&] { emit spotClicked(spot->x(), spot->y(), value); });
    }
}
