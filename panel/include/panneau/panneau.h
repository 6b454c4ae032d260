#pragma once

#include <panneau/color.h>
#include <panneau/graphiccontrol.h>
#include <panneau/matrixboard.h>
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

    // spotClicked follows OnClick and OnMouseUp when the left button is
    // released over a spot (SpotAt), with the byte it shows (SpotValue).
signals:
    void spotClicked(int col, int row, int value);
protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

    // ---- The panel in Qt's spelling ------------------------------------
    // For uic, Designer, Qt bindings and QML: the members are TPanelState's,
    // shared with the Qt Quick item; here are what moc needs of this class.
    // Each change of a value is announced once by its ...Changed signal.
    Q_PROPERTY(int colCount READ colCount WRITE setColCount NOTIFY colCountChanged)
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount NOTIFY rowCountChanged)
    Q_PROPERTY(int colWidth READ colWidth WRITE setColWidth NOTIFY colWidthChanged)
    Q_PROPERTY(int rowHeight READ rowHeight WRITE setRowHeight NOTIFY rowHeightChanged)
    Q_PROPERTY(int offsetX READ offsetX WRITE setOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(int offsetY READ offsetY WRITE setOffsetY NOTIFY offsetYChanged)
    Q_PROPERTY(QColor backGroundColor READ backGroundColor WRITE setBackGroundColor NOTIFY backGroundColorChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY gridColorChanged)
    Q_PROPERTY(QColor spotColor READ spotColor WRITE setSpotColor NOTIFY spotColorChanged)
    Q_PROPERTY(Panneau::SpotShape spotShape READ spotShape WRITE setSpotShape NOTIFY spotShapeChanged)
    Q_PROPERTY(QColor unlitColor READ unlitColor WRITE setUnlitColor NOTIFY unlitColorChanged)
    Q_PROPERTY(bool glow READ glow WRITE setGlow NOTIFY glowChanged)
    Q_PROPERTY(int brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(QString accessibleText READ accessibleText WRITE setAccessibleText NOTIFY accessibleTextChanged)

public:
    void ScrollData(ScrollDirection direction) { ScrollData(std::uint8_t(direction)); }
    // Any other enum would reach the byte code as its number: Qt::AlignLeft
    // is 1, a step to the right.
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum> && !std::is_same_v<Enum, ScrollDirection>>>
    void ScrollData(Enum) = delete;

public:
    // The setters as slots of this class, so that a signal connects to
    // them (connect(spin, &QSpinBox::valueChanged, panel, &TPanneau::setColWidth)
    // and by name); each forwards to TPanelState's, which hold the rules.
    // The using lines keep TPanelState's refusal of bare numbers as colours.
    using TPanelState::setBackGroundColor;
    using TPanelState::setGridColor;
    using TPanelState::setSpotColor;
    using TPanelState::setUnlitColor;
public slots:
    void setColCount(int value) { TPanelState::setColCount(value); }
    void setRowCount(int value) { TPanelState::setRowCount(value); }
    void setColWidth(int value) { TPanelState::setColWidth(value); }
    void setRowHeight(int value) { TPanelState::setRowHeight(value); }
    void setOffsetX(int value) { TPanelState::setOffsetX(value); }
    void setOffsetY(int value) { TPanelState::setOffsetY(value); }
    void setBackGroundColor(const QColor& color) { TPanelState::setBackGroundColor(color); }
    void setGridColor(const QColor& color) { TPanelState::setGridColor(color); }
    void setSpotColor(const QColor& color) { TPanelState::setSpotColor(color); }
    void setUnlitColor(const QColor& color) { TPanelState::setUnlitColor(color); }
    void setGlow(bool value) { TPanelState::setGlow(value); }
    void setBrightness(int value) { TPanelState::setBrightness(value); }
    void setAccessibleText(const QString& value) { TPanelState::setAccessibleText(value); }
    void setSpotShape(Panneau::SpotShape value) { TPanelState::setSpotShape(value); }
    // ScrollData for a plain QTimer: Qt's event loop cannot carry an
    // exception, so an error of the step is reported by scrollFailed and
    // qWarning instead of being thrown.
    void step(TPanneau::ScrollDirection direction);

signals:
    void colCountChanged(int colCount);
    void rowCountChanged(int rowCount);
    void colWidthChanged(int colWidth);
    void rowHeightChanged(int rowHeight);
    void offsetXChanged(int offsetX);
    void offsetYChanged(int offsetY);
    void backGroundColorChanged(const QColor& backGroundColor);
    void gridColorChanged(const QColor& gridColor);
    void spotColorChanged(const QColor& spotColor);
    void spotShapeChanged(Panneau::SpotShape spotShape);
    void unlitColorChanged(const QColor& unlitColor);
    void glowChanged(bool glow);
    void brightnessChanged(int brightness);
    void accessibleTextChanged(const QString& accessibleText);
    void scrollFailed(const QString& message);
    // ---- end of the panel in Qt's spelling -----------------------------

protected:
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
std::unique_ptr<TMatrixBoard> MakeMatrixBoard(TPanneau* panel);
