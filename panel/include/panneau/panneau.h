#pragma once

#include <panneau/color.h>
#include <panneau/graphiccontrol.h>
#include <panneau/matrixboard.h>
#include <panneau/panelface.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelstate.h>

#include <QColor>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

// A dot-matrix sign board: ColCount x RowCount spots of ColWidth x
// RowHeight pixels with a one-pixel grid around and between them. A byte
// matrix that the owner keeps says which spots are lit (any byte other
// than 0); ScrollData rotates it in place to make the picture run.
//
// The panel's pixel size follows its grid: ColCount * (ColWidth + 1) + 1
// wide and RowCount * (RowHeight + 1) + 1 high. A size set from outside is
// brought back onto the grid just before the next paint (never inside one,
// where a resize or a signal has no place).
//
// The values, their setters and the rules they keep are TPanelState's;
// the panel resizes, repaints and announces each change.
class TPanneau : public Panneau::TGraphicControl, public TPanelState
{
    Q_OBJECT
    // The names a stored description sets the panel's values by. Designer
    // edits the same values under their Qt names, declared further down.
    Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount NOTIFY colCountChanged DESIGNABLE false)
    Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount NOTIFY rowCountChanged DESIGNABLE false)
    Q_PROPERTY(int ColWidth READ ColWidth WRITE SetColWidth NOTIFY colWidthChanged DESIGNABLE false)
    Q_PROPERTY(int RowHeight READ RowHeight WRITE SetRowHeight NOTIFY rowHeightChanged DESIGNABLE false)
    Q_PROPERTY(int OffsetX READ OffsetX WRITE SetOffsetX NOTIFY offsetXChanged DESIGNABLE false)
    Q_PROPERTY(int OffsetY READ OffsetY WRITE SetOffsetY NOTIFY offsetYChanged DESIGNABLE false)
    Q_PROPERTY(int BackGroundColor READ BackGroundColor WRITE SetBackGroundColor NOTIFY backGroundColorChanged DESIGNABLE false)
    Q_PROPERTY(int GridColor READ GridColor WRITE SetGridColor NOTIFY gridColorChanged DESIGNABLE false)
    Q_PROPERTY(int SpotColor READ SpotColor WRITE SetSpotColor NOTIFY spotColorChanged DESIGNABLE false)

public:
    // A panel of 5 x 5 spots of 2 x 2 pixels, 16 x 16 pixels, no matrix bound.
    Q_INVOKABLE explicit TPanneau(Panneau::TComponent* owner = nullptr);
    // The same panel with no owner, placed in `parent` as Qt code (and
    // the code that uic generates from Designer forms) creates widgets.
    explicit TPanneau(QWidget* parent);
    explicit TPanneau(std::nullptr_t) : TPanneau(static_cast<Panneau::TComponent*>(nullptr)) {}

    // Binds a matrix of width x height bytes, row by row, that the caller
    // keeps alive while it is bound; null unbinds. The panel never copies
    // or frees it.
    void SetData(std::uint8_t* data, std::int32_t width, std::int32_t height);
    // Rotates the whole bound matrix one step (0 left, 1 right, 2 up,
    // 3 down, as ScrollDirection names them; other codes rotate nothing)
    // and draws the visible spots again at once: they are on the screen
    // when it returns (repainted at once, spots only where the window kept
    // the rest). Throws EOutOfMemory, with nothing moved, when an up or
    // down step cannot have its row buffer, and EInvalidOperation, after
    // the step, when there are spots to draw but no parent window.
    void ScrollData(std::uint8_t direction);

    void ScrollData(ScrollDirection direction) { ScrollData(std::uint8_t(direction)); }
    // Any other enum would reach the byte code as its number: Qt::AlignLeft
    // is 1, a step to the right.
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum> && !std::is_same_v<Enum, ScrollDirection>>>
    void ScrollData(Enum) = delete;

    // The panel in Qt's spelling, for uic, Designer, Qt bindings and QML,
    // as the Qt Quick item has it; the members are TPanelState's.
    PANNEAU_PANEL_FACE
    Q_PROPERTY(Panneau::SpotShape spotShape READ spotShape WRITE setSpotShape NOTIFY spotShapeChanged)

public slots:
    // ScrollData for a plain QTimer: Qt's event loop cannot carry an
    // exception, so a step that fails returns false, with a warning and
    // errorOccurred(), instead of throwing.
    bool step(TPanneau::ScrollDirection direction);

signals:
    // Follows OnClick and OnMouseUp when the left button is released over
    // a spot (spotAt), with the byte it shows (spotValue).
    void spotClicked(int col, int row, int value);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void Paint() override;
    // The spots alone, for the repaint of a step.
    void PaintPart() override;
    void PreparePaint() override { SnapSizeToGrid(); }
    void TakeWidth(int width) override { SetWidth(width); }
    void TakeHeight(int height) override { SetHeight(height); }
    void Redraw() override { Invalidate(); }
    void Announce(TPanelChange change) override;
    double HostWidth() const override { return Width(); }
    double HostHeight() const override { return Height(); }

private:
    void DrawSpots();
    // The visible spots with the grid lines around them.
    QRect SpotsRect() const;
};

static_assert(Panneau::PanelGeometry::MaxPanelExtent <= Panneau::MaxControlExtent, "a panel's largest size fits a control");

// The panel as a board that a TMarquee or a TSign drives: TSign sign(panel).
std::unique_ptr<TMatrixBoard> makeMatrixBoard(TPanneau* panel);
