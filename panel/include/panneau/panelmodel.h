#pragma once

#include <panneau/color.h>
#include <panneau/paneldefaults.h>
#include <panneau/valuecolors.h>

#include <QPoint>

#include <cstdint>
#include <optional>

struct TPanelView;

// The values of a dot-matrix panel and the rules that keep them, whatever
// shows the panel: the grid, the data window onto a borrowed matrix and
// the colours. A setter ignores an equal or unusable value; otherwise it
// stores it, works out the visible area again where that depends on it,
// and tells its host through PanelChanged, which resizes, draws and
// announces the change the host's own way. The widget (TPanneau) and the
// Qt Quick item (TDotMatrixItem) are the two hosts.
class TPanelModel
{
public:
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

    // Colours of their own for data values 1 to 255, for boards of several
    // colours or brightness levels. Value 0 is always unlit
    // (BackGroundColor); a value without a colour of its own shows
    // SpotColor, so a panel given none looks as it always did. ValueColor
    // tells the colour in which spots of a value show. Values outside 1 to
    // 255 cannot be given a colour.
    TColor ValueColor(int value) const;
    bool HasValueColor(int value) const { return FValueColors.Has(value); }
    void SetValueColor(int value, TColor color);
    void ClearValueColor(int value);
    void ClearValueColors();

    std::uint8_t* Data() const { return FData; }
    std::int32_t DataWidth() const { return FDataWidth; }
    std::int32_t DataHeight() const { return FDataHeight; }
    std::int32_t LastDataCol() const { return FLastDataCol; }
    std::int32_t LastDataRow() const { return FLastDataRow; }
    std::int32_t LastVisibleCol() const { return FLastVisibleCol; }
    std::int32_t LastVisibleRow() const { return FLastVisibleRow; }

    // Spots under the mouse, for editors and boards that answer clicks.
    // SpotAt gives the spot under a pixel of the panel, none on a grid line
    // or outside the grid; SpotValue the data byte a spot shows, -1 where
    // it shows none.
    std::optional<QPoint> SpotAt(const QPoint& pixel) const;
    int SpotValue(int col, int row) const;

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
    };

    // What a change asks of the host: to take the grid's new width or
    // height as its size, or to draw the panel again.
    enum class TPanelEffect { Width, Height, Picture };
    static constexpr TPanelEffect EffectOf(TPanelChange change)
    {
        switch (change) {
        case TPanelChange::ColCount:
        case TPanelChange::ColWidth: return TPanelEffect::Width;
        case TPanelChange::RowCount:
        case TPanelChange::RowHeight: return TPanelEffect::Height;
        default: return TPanelEffect::Picture;
        }
    }

protected:
    // Counts and spot sizes start at the defaults, stored as they are;
    // the colours start at 0, so that the host's constructor sets them
    // through the setters with the host's own side effects.
    TPanelModel() = default;
    TPanelModel(const TPanelModel&) = delete;
    TPanelModel& operator=(const TPanelModel&) = delete;
    ~TPanelModel() = default;

    // Called after every change a setter makes, once, with the new value
    // in place.
    virtual void PanelChanged(TPanelChange change) = 0;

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
    TPanelView View() const;

private:
    void UpdateVisibleArea();

    int FColCount { PanneauDefaults::ColCount };
    int FRowCount { PanneauDefaults::RowCount };
    int FColWidth { PanneauDefaults::ColWidth };
    int FRowHeight { PanneauDefaults::RowHeight };
    int FOffsetX { PanneauDefaults::OffsetX };
    int FOffsetY { PanneauDefaults::OffsetY };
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
};
