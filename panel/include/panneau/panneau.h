#pragma once

#include <panneau/color.h>
#include <panneau/graphiccontrol.h>
#include <panneau/panelmodel.h>

#include <QColor>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <type_traits>

// A dot-matrix sign board: ColCount x RowCount spots of ColWidth x
// RowHeight pixels with a one-pixel grid around and between them. A byte
// matrix that the owner keeps says which spots are lit (any byte other
// than 0); ScrollData rotates it in place to make the picture run.
//
// The panel's pixel size follows its grid: ColCount * (ColWidth + 1) + 1
// wide and RowCount * (RowHeight + 1) + 1 high. A size set from outside is
// brought back onto the grid at the next paint.
//
// The values, their setters and the rules they keep are TPanelModel's;
// the panel resizes, repaints and announces each change.
class TPanneau : public TGraphicControl, public TPanelModel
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
    Q_INVOKABLE explicit TPanneau(TComponent* owner = nullptr);
    // The same panel with no owner, placed in `parent` as Qt code (and
    // the code that uic generates from Designer forms) creates widgets.
    explicit TPanneau(QWidget* parent);
    explicit TPanneau(std::nullptr_t) : TPanneau(static_cast<TComponent*>(nullptr)) {}

    // Binds a matrix of width x height bytes, row by row, that the caller
    // keeps alive while it is bound; null unbinds. The panel never copies
    // or frees it.
    void SetData(std::uint8_t* data, std::int32_t width, std::int32_t height);
    // Rotates the whole bound matrix one step (0 left, 1 right, 2 up,
    // 3 down, as ScrollDirection names them; other codes rotate nothing)
    // and draws the visible spots again at once. Throws EOutOfMemory, with
    // nothing moved, when an up or down step cannot have its row buffer.
    void ScrollData(std::uint8_t direction);

    // spotClicked follows OnClick and OnMouseUp when the left button is
    // released over a spot (SpotAt), with the byte it shows (SpotValue).
signals:
    void spotClicked(int col, int row, int value);
protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

    // ---- The panel in Qt's spelling ------------------------------------
    // For uic, Designer, Qt bindings and QML. Every member forwards to the
    // API above and TPanelModel's, which hold the behaviour; each change of a value is
    // announced once by its ...Changed signal. Colours are QColor here: a
    // system colour reads as what it stands for now, and alpha is dropped.
    Q_PROPERTY(int colCount READ colCount WRITE setColCount NOTIFY colCountChanged)
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount NOTIFY rowCountChanged)
    Q_PROPERTY(int colWidth READ colWidth WRITE setColWidth NOTIFY colWidthChanged)
    Q_PROPERTY(int rowHeight READ rowHeight WRITE setRowHeight NOTIFY rowHeightChanged)
    Q_PROPERTY(int offsetX READ offsetX WRITE setOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(int offsetY READ offsetY WRITE setOffsetY NOTIFY offsetYChanged)
    Q_PROPERTY(QColor backGroundColor READ backGroundColor WRITE setBackGroundColor NOTIFY backGroundColorChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY gridColorChanged)
    Q_PROPERTY(QColor spotColor READ spotColor WRITE setSpotColor NOTIFY spotColorChanged)

public:
    // ScrollData's direction codes.
    enum ScrollDirection : int { ScrollLeft = 0, ScrollRight = 1, ScrollUp = 2, ScrollDown = 3 };
    Q_ENUM(ScrollDirection)

    int colCount() const { return ColCount(); }
    int rowCount() const { return RowCount(); }
    int colWidth() const { return ColWidth(); }
    int rowHeight() const { return RowHeight(); }
    int offsetX() const { return OffsetX(); }
    int offsetY() const { return OffsetY(); }
    QColor backGroundColor() const { return ColorToQColor(BackGroundColor()); }
    QColor gridColor() const { return ColorToQColor(GridColor()); }
    QColor spotColor() const { return ColorToQColor(SpotColor()); }

    void setColCount(int value) { SetColCount(value); }
    void setRowCount(int value) { SetRowCount(value); }
    void setColWidth(int value) { SetColWidth(value); }
    void setRowHeight(int value) { SetRowHeight(value); }
    void setOffsetX(int value) { SetOffsetX(value); }
    void setOffsetY(int value) { SetOffsetY(value); }
    void setBackGroundColor(const QColor& color) { SetBackGroundColor(QColorToColor(color)); }
    void setGridColor(const QColor& color) { SetGridColor(QColorToColor(color)); }
    void setSpotColor(const QColor& color) { SetSpotColor(QColorToColor(color)); }
    // A bare number would be Qt's 0xAARRGGBB to QColor but a TColor
    // (0x00BBGGRR) to SetSpotColor: it is refused here rather than guessed.
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    void setBackGroundColor(Number) = delete;
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    void setGridColor(Number) = delete;
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    void setSpotColor(Number) = delete;

    QColor valueColor(int value) const { return ColorToQColor(ValueColor(value)); }
    void setValueColor(int value, const QColor& color) { SetValueColor(value, QColorToColor(color)); }
    void clearValueColor(int value) { ClearValueColor(value); }
    void clearValueColors() { ClearValueColors(); }

    void ScrollData(ScrollDirection direction) { ScrollData(std::uint8_t(direction)); }

public slots:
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
    void scrollFailed(const QString& message);
    // ---- end of the panel in Qt's spelling -----------------------------

protected:
    void Paint() override;
    void PanelChanged(TPanelChange change) override;

private:
    void SnapSizeToGrid();
    void ApplyWidthRule();
    void ApplyHeightRule();
    void DrawSpots();
};
