#pragma once

#include <panneau/color.h>
#include <panneau/paneldefaults.h>
#include <panneau/scrolldirection.h>
#include <panneau/valuecolors.h>

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>

namespace Panneau {
struct TPanelView;
}

// The state of a dot-matrix panel and the rules that keep it, whatever
// shows the panel: the grid, the data window onto a borrowed matrix and
// the colours. A setter ignores an equal or unusable value; otherwise it
// stores it, works out the visible area again where that depends on it,
// and has its host take the grid's new size (TakeWidth, TakeHeight) or
// draw again (Redraw), then announce the change (Announce). The widget
// (TPanneau) and the Qt Quick item (TDotMatrixItem, through its private
// part) are the two hosts.
class TPanelState
{
public:
    // ScrollData's direction codes, named on every host.
    using ScrollDirection = Panneau::ScrollDirection;
    static constexpr ScrollDirection ScrollLeft = Panneau::ScrollLeft;
    static constexpr ScrollDirection ScrollRight = Panneau::ScrollRight;
    static constexpr ScrollDirection ScrollUp = Panneau::ScrollUp;
    static constexpr ScrollDirection ScrollDown = Panneau::ScrollDown;

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    int ColWidth() const { return FColWidth; }
    int RowHeight() const { return FRowHeight; }
    int OffsetX() const { return FOffsetX; }
    int OffsetY() const { return FOffsetY; }
    TColor BackGroundColor() const { return FBackGroundColor; }
    TColor GridColor() const { return FGridColor; }
    TColor SpotColor() const { return FSpotColor; }

    // Counts and spot sizes of 0 or less, or too large for the host's
    // pixel size, are ignored.
    void SetColCount(int value);
    void SetRowCount(int value);
    void SetColWidth(int value);
    void SetRowHeight(int value);
    // The data column and row shown in the first spot column and row.
    void SetOffsetX(int value);
    void SetOffsetY(int value);
    void SetBackGroundColor(TColor value);
    void SetGridColor(TColor value);
    void SetSpotColor(TColor value);
    // An enum is no colour here: Qt::red is the number 7, which as a TColor
    // is near black. Qt's colours go through setSpotColor(QColor) and the
    // like, or QColorToColor.
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>>
    void SetBackGroundColor(Enum) = delete;
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>>
    void SetGridColor(Enum) = delete;
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>>
    void SetSpotColor(Enum) = delete;

    // The LED look. spotShape: Square (the default) fills each spot;
    // Round and RoundedSquare draw a dot in it, blended into the
    // background at its edge. unlitColor: the colour of spots showing 0,
    // drawn in the spot's shape; none (an invalid colour, the default)
    // leaves them the background. glow: a soft halo of a lit spot's colour around its dot,
    // inside its spot. At the defaults the panel is the plain board:
    // square spots, no unlit dots, no glow.
    Panneau::SpotShape spotShape() const { return FSpotShape; }
    void setSpotShape(Panneau::SpotShape value);
    QColor unlitColor() const { return FUnlitColor == Panneau::clNone ? QColor() : Panneau::ColorToQColor(FUnlitColor); }
    void setUnlitColor(const QColor& color);
    bool glow() const { return FGlow; }
    void setGlow(bool value);

    // The board's brightness in percent, 0 (dark) to 100 (the default, the
    // colours as set): lit spots, the unlit colour and the glow are drawn
    // with each channel scaled by it, for a board that dims at night. The
    // colours themselves, the value colours among them, stay as they were
    // set, and the background and grid keep theirs. Values outside 0 to
    // 100 are ignored.
    int brightness() const { return FBrightness; }
    void setBrightness(int value);

    // What assistive technology is told that the panel shows. The program
    // may set a text of its own (setAccessibleText); otherwise it is the
    // text that whatever drives the panel shows (setShownText: a marquee,
    // a sign), which the driver sets when its message changes, not per
    // step. An empty program text gives way to the shown one.
    QString accessibleText() const { return FAccessibleText.isEmpty() ? FShownText : FAccessibleText; }
    void setAccessibleText(const QString& value);
    void setShownText(const QString& value);

    // Colours of their own for data values 1 to 255, for boards of several
    // colours or brightness levels. Value 0 is always unlit
    // (BackGroundColor); a value without a colour of its own shows
    // SpotColor, so a panel given none shows every lit spot in SpotColor. valueColor
    // tells the colour in which spots of a value show. Values outside 1 to
    // 255 cannot be given a colour.
    QColor valueColor(int value) const;
    bool hasValueColor(int value) const { return FValueColors.Has(value); }
    void setValueColor(int value, const QColor& color);
    void clearValueColor(int value);
    void clearValueColors();
    // The colours spots show in, by value: 0 (BackGroundColor), then 1 up
    // to the last value with a colour of its own, at least SpotColor for 1.
    // What pictures are matched against when they become spots.
    QList<QColor> valuePalette() const;

    std::uint8_t* Data() const { return FData; }
    std::int32_t DataWidth() const { return FDataWidth; }
    std::int32_t DataHeight() const { return FDataHeight; }
    std::int32_t LastDataCol() const { return FLastDataCol; }
    std::int32_t LastDataRow() const { return FLastDataRow; }
    std::int32_t LastVisibleCol() const { return FLastVisibleCol; }
    std::int32_t LastVisibleRow() const { return FLastVisibleRow; }

    // Spots under the mouse, for editors and boards that answer clicks.
    // spotAt gives the spot under a pixel of the panel, none on a grid line
    // or outside the grid; spotValue the data byte a spot shows, -1 where
    // it shows none.
    std::optional<QPoint> spotAt(const QPoint& pixel) const;
    int spotValue(int col, int row) const;

    // What a setter changed, for the host to act on.
    enum class TPanelChange {
        ColCount,
        RowCount,
        ColWidth,
        RowHeight,
        OffsetX,
        OffsetY,
        BackGroundColor,
        GridColor,
        SpotColor,
        ValueColors,
        Data,
        SpotShape,
        UnlitColor,
        Glow,
        Brightness,
        AccessibleText,
    };

    // The values above in Qt's spelling, which every host's face
    // (panelface.h) hands on to. Colours are QColor here: a system colour
    // reads as what it stands for now, and alpha is dropped.
    int colCount() const { return ColCount(); }
    int rowCount() const { return RowCount(); }
    int colWidth() const { return ColWidth(); }
    int rowHeight() const { return RowHeight(); }
    int offsetX() const { return OffsetX(); }
    int offsetY() const { return OffsetY(); }
    QColor backGroundColor() const { return Panneau::ColorToQColor(BackGroundColor()); }
    QColor gridColor() const { return Panneau::ColorToQColor(GridColor()); }
    QColor spotColor() const { return Panneau::ColorToQColor(SpotColor()); }
    void setColCount(int value) { SetColCount(value); }
    void setRowCount(int value) { SetRowCount(value); }
    void setColWidth(int value) { SetColWidth(value); }
    void setRowHeight(int value) { SetRowHeight(value); }
    void setOffsetX(int value) { SetOffsetX(value); }
    void setOffsetY(int value) { SetOffsetY(value); }
    void setBackGroundColor(const QColor& color) { SetBackGroundColor(Panneau::QColorToColor(color)); }
    void setGridColor(const QColor& color) { SetGridColor(Panneau::QColorToColor(color)); }
    void setSpotColor(const QColor& color) { SetSpotColor(Panneau::QColorToColor(color)); }
    // A bare number would be Qt's 0xAARRGGBB to QColor but a TColor
    // (0x00BBGGRR) to SetSpotColor: it is refused here rather than guessed.
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    void setBackGroundColor(Number) = delete;
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    void setGridColor(Number) = delete;
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    void setSpotColor(Number) = delete;
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    void setUnlitColor(Number) = delete;
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
    void setValueColor(int value, Number) = delete;

protected:
    // Counts and spot sizes start at the defaults, stored as they are;
    // the colours start at 0, so that the host's constructor sets them
    // through the setters with the host's own side effects.
    TPanelState() = default;
    TPanelState(const TPanelState&) = delete;
    TPanelState& operator=(const TPanelState&) = delete;
    ~TPanelState() = default;

    // What the host does for a change, called once per change with the new
    // value in place: it takes the grid's width or height as its own size
    // (ApplyWidthRule, ApplyHeightRule), or draws again; then it announces
    // the change in its own way.
    virtual void TakeWidth(int width) = 0;
    virtual void TakeHeight(int height) = 0;
    virtual void Redraw() = 0;
    virtual void Announce(TPanelChange change) = 0;
    // The host's size as it stands now, which may be off the grid when it
    // was set from outside.
    virtual double HostWidth() const = 0;
    virtual double HostHeight() const = 0;

    // The size rule: the host takes the grid's pixel width or height.
    void ApplyWidthRule();
    void ApplyHeightRule();
    // Brings a size set from outside back onto the grid, columns and width
    // first, then rows and height; hosts call it before they paint.
    void SnapSizeToGrid();

    // Sets the default colours through the setters, background first;
    // for the host's constructor.
    void SetDefaultColors();

    // Binds a matrix of width x height bytes, row by row, borrowed; null
    // unbinds. Announced as TPanelChange::Data.
    void BindData(std::uint8_t* data, std::int32_t width, std::int32_t height);
    // Rotates the bound matrix one step (0 left, 1 right, 2 up, 3 down;
    // other codes rotate nothing); false when no matrix is bound. Throws
    // EOutOfMemory, with nothing moved, when an up or down step cannot have
    // its row buffer.
    bool RotateData(std::uint8_t direction);

    // The state that the renderer draws from.
    Panneau::TPanelView View() const;

private:
    void UpdateVisibleArea();
    void PanelChanged(TPanelChange change);

    int FColCount { Panneau::PanneauDefaults::ColCount };
    int FRowCount { Panneau::PanneauDefaults::RowCount };
    int FColWidth { Panneau::PanneauDefaults::ColWidth };
    int FRowHeight { Panneau::PanneauDefaults::RowHeight };
    int FOffsetX { Panneau::PanneauDefaults::OffsetX };
    int FOffsetY { Panneau::PanneauDefaults::OffsetY };
    std::uint8_t* FData { nullptr };
    std::int32_t FLastVisibleCol { 0 };
    std::int32_t FLastVisibleRow { 0 };
    std::int32_t FDataWidth { 0 };
    std::int32_t FLastDataCol { 0 };
    std::int32_t FDataHeight { 0 };
    std::int32_t FLastDataRow { 0 };
    TColor FBackGroundColor { 0 };
    TColor FGridColor { 0 };
    TColor FSpotColor { 0 };
    TValueColors FValueColors;
    Panneau::SpotShape FSpotShape { Panneau::Square };
    TColor FUnlitColor { Panneau::clNone };
    bool FGlow { false };
    int FBrightness { 100 };
    QString FAccessibleText;
    QString FShownText;
};
