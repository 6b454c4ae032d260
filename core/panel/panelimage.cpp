/*
 * Renders a panel into a new image without a window. The overload for a state copies its public
 * values into a view and passes that to the other, which sizes the image to the whole grid, lends
 * it to a temporary canvas and runs the panel renderer on it.
 */
#include <panneau/panelimage.h>

#include <panneau/canvas.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelstate.h>

using namespace Panneau;

QImage PanelImage::of(const TPanelView& view)
{
    const QSize size(int(PanelGeometry::extent(view.ColCount, view.ColWidth)), int(PanelGeometry::extent(view.RowCount, view.RowHeight)));
    // Opaque, as the Qt Quick item's surface: the panel covers every pixel.
    QImage image(size, QImage::Format_RGB32);
    // An empty size or a failed allocation gives a null image, which has no rows to bind.
    if (image.isNull())
        return image;
    TCanvas canvas;
    canvas.Bind(&image, QRegion(image.rect()));
    PanelRenderer::PaintPanel(canvas, view);
    canvas.Unbind();
    return image;
}

QImage PanelImage::of(const TPanelState& state, Look look)
{
    // The view from the state's public face: the host keeps its own view
    // to itself.
    TPanelView view;
    view.ColCount = state.ColCount();
    view.RowCount = state.RowCount();
    view.ColWidth = state.ColWidth();
    view.RowHeight = state.RowHeight();
    view.OffsetX = state.OffsetX();
    view.OffsetY = state.OffsetY();
    view.Data = state.Data();
    view.DataWidth = state.DataWidth();
    view.DataHeight = state.DataHeight();
    view.LastVisibleCol = PanelGeometry::lastVisible(state.ColCount(), state.OffsetX(), state.DataWidth());
    view.LastVisibleRow = PanelGeometry::lastVisible(state.RowCount(), state.OffsetY(), state.DataHeight());
    view.BackGroundColor = state.BackGroundColor();
    view.GridColor = state.GridColor();
    view.SpotColor = state.SpotColor();
    view.Brightness = state.brightness();
    // For another look the shape, unlit colour and glow stay at the view's defaults.
    if (look == Look::Whole) {
        view.Shape = state.spotShape();
        const QColor unlit = state.unlitColor();
        // An invalid colour means none was set; clNone makes unlit spots show the background.
        view.UnlitColor = unlit.isValid() ? QColorToColor(unlit) : clNone;
        view.Glow = state.glow();
    }
    TValueColors colors;
    // Value 0 is the unlit spot and takes no colour from this table.
    for (int value = 1; value <= 255; ++value) {
        if (state.hasValueColor(value))
            colors.Set(value, QColorToColor(state.valueColor(value)));
    }
    // The view only points to the local table, which outlives the painting below.
    view.ValueColors = &colors;
    return of(view);
}
