#pragma once

#include <panneau/color.h>
#include <panneau/dotfont.h>
#include <panneau/bytematrix.h>
#include <panneau/marquee.h>
#include <panneau/panelstate.h>

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

class TDotMatrixItemPrivate;

// The dot-matrix panel as a Qt Quick item, QML type DotMatrix in module
// Panneau 1.0. It keeps the widget's values and rules, TPanelState's
// (defaults, ignored values, the size that follows the grid and snaps back
// when set from outside), and
// draws through the same renderer onto a surface of its own, which the
// scene graph shows as a texture. A scroll step redraws the spots only and
// reaches the screen in the next frame.
//
// From C++ a matrix is bound as with the widget, borrowed; from QML the
// item shows a text in a dot font, or bytes that it keeps a copy of. Its
// marquee (TMarquee, as on the widget) runs text across it. The data last
// given wins: binding a matrix, bytes or a text stops the marquee, and the
// marquee's own matrix replaces the text.
//
// The item lives in a shared library: its state, TPanelState among it, is
// held behind its private pointer and every member that reads or changes
// it is defined in the library, so that a value added to the board later
// changes neither the item's size nor the code a program was built with.
class TDotMatrixItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DotMatrix)
    // DotMatrix.ScrollLeft and the other directions.
    QML_EXTENDED_NAMESPACE(Panneau)
    // The panel's values in Qt's spelling, as on the widget.
    Q_PROPERTY(int colCount READ colCount WRITE setColCount NOTIFY colCountChanged)
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount NOTIFY rowCountChanged)
    Q_PROPERTY(int colWidth READ colWidth WRITE setColWidth NOTIFY colWidthChanged)
    Q_PROPERTY(int rowHeight READ rowHeight WRITE setRowHeight NOTIFY rowHeightChanged)
    Q_PROPERTY(int offsetX READ offsetX WRITE setOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(int offsetY READ offsetY WRITE setOffsetY NOTIFY offsetYChanged)
    Q_PROPERTY(QColor backGroundColor READ backGroundColor WRITE setBackGroundColor NOTIFY backGroundColorChanged)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY gridColorChanged)
    Q_PROPERTY(QColor spotColor READ spotColor WRITE setSpotColor NOTIFY spotColorChanged)
    // A number, so that Python (PyQt6) reads it too: DotMatrix.Square,
    // DotMatrix.Round or DotMatrix.RoundedSquare.
    Q_PROPERTY(int spotShape READ spotShapeNumber WRITE setSpotShapeNumber NOTIFY spotShapeChanged)
    Q_PROPERTY(QColor unlitColor READ unlitColor WRITE setUnlitColor NOTIFY unlitColorChanged)
    Q_PROPERTY(bool glow READ glow WRITE setGlow NOTIFY glowChanged)
    Q_PROPERTY(int brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(QString accessibleText READ accessibleText WRITE setAccessibleText NOTIFY accessibleTextChanged)
    Q_PROPERTY(int dataWidth READ DataWidth NOTIFY matrixChanged)
    Q_PROPERTY(int dataHeight READ DataHeight NOTIFY matrixChanged)
    Q_PROPERTY(QString text READ Text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QUrl fontSource READ fontSource WRITE setFontSource NOTIFY fontSourceChanged)
    Q_PROPERTY(TMarquee* marquee READ Marquee CONSTANT)

public:
    // ScrollData's direction codes, named on every host.
    using ScrollDirection = Panneau::ScrollDirection;
    static constexpr ScrollDirection ScrollLeft = Panneau::ScrollLeft;
    static constexpr ScrollDirection ScrollRight = Panneau::ScrollRight;
    static constexpr ScrollDirection ScrollUp = Panneau::ScrollUp;
    static constexpr ScrollDirection ScrollDown = Panneau::ScrollDown;
    using TPanelChange = TPanelState::TPanelChange;

    explicit TDotMatrixItem(QQuickItem* parent = nullptr);
    ~TDotMatrixItem() override;

    // ---- The panel's values and rules, as TPanelState documents them ----
    int ColCount() const;
    int RowCount() const;
    int ColWidth() const;
    int RowHeight() const;
    int OffsetX() const;
    int OffsetY() const;
    TColor BackGroundColor() const;
    TColor GridColor() const;
    TColor SpotColor() const;
    Panneau::SpotShape SpotShape() const;
    TColor UnlitColor() const;
    bool Glow() const;
    int Brightness() const;

    void SetColCount(int value);
    void SetRowCount(int value);
    void SetColWidth(int value);
    void SetRowHeight(int value);
    void SetOffsetX(int value);
    void SetOffsetY(int value);
    void SetBackGroundColor(TColor value);
    void SetGridColor(TColor value);
    void SetSpotColor(TColor value);
    void SetSpotShape(Panneau::SpotShape value);
    void SetUnlitColor(TColor value);
    void SetGlow(bool value);
    void SetBrightness(int value);
    // An enum is no colour here: Qt::red is the number 7, which as a TColor
    // is near black. Qt's colours go through setSpotColor(QColor) and the
    // like, or QColorToColor.
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>>
    void SetBackGroundColor(Enum) = delete;
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>>
    void SetGridColor(Enum) = delete;
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>>
    void SetSpotColor(Enum) = delete;
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>>
    void SetUnlitColor(Enum) = delete;

    QString AccessibleText() const;
    void SetAccessibleText(const QString& value);
    void SetShownText(const QString& value);

    TColor ValueColor(int value) const;
    bool HasValueColor(int value) const;
    void SetValueColor(int value, TColor color);
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum>>>
    void SetValueColor(int value, Enum) = delete;
    void ClearValueColor(int value);
    void ClearValueColors();
    QList<QColor> ValuePalette() const;

    std::uint8_t* Data() const;
    std::int32_t DataWidth() const;
    std::int32_t DataHeight() const;
    std::int32_t LastDataCol() const;
    std::int32_t LastDataRow() const;
    std::int32_t LastVisibleCol() const;
    std::int32_t LastVisibleRow() const;

    std::optional<QPoint> SpotAt(const QPoint& pixel) const;
    int SpotValue(int col, int row) const;

    // The item's state, read-only, for code that reads any host's state
    // (static_cast<const TPanelState&>(item)). That code runs in the static
    // core that the program links, so it is bound to the package it was
    // built with; PanelImage::Of(item) draws inside the library instead.
    explicit operator const TPanelState&() const;
    // ---- end of the panel's values and rules ----------------------------

    // Binds a matrix of width x height bytes, row by row, that the caller
    // keeps alive while it is bound; null unbinds. As with the widget, the
    // item never copies or frees it.
    void SetData(std::uint8_t* data, std::int32_t width, std::int32_t height);
    // Rotates the whole bound matrix one step (0 left, 1 right, 2 up,
    // 3 down, as ScrollDirection names them; other codes rotate nothing)
    // and draws the spots again. Throws EOutOfMemory, with nothing moved,
    // when an up or down step cannot have its row buffer.
    void ScrollData(std::uint8_t direction);

    // Shows `matrix`, which the item keeps from now on.
    void SetMatrix(TByteMatrix matrix);
    // A line of text in Font(), from the top left spot on. Throws
    // EOutOfMemory, showing what it showed, when the text is too long to
    // render.
    QString Text() const;
    void SetText(const QString& value);
    // The font of the text and of the marquee; the standard 6 x 7 font
    // unless set.
    const TDotFont& Font() const;
    void SetFont(const TDotFont& font);
    // Runs text across the item, made on first use and owned by the item.
    TMarquee* Marquee();

    void ScrollData(ScrollDirection direction) { ScrollData(std::uint8_t(direction)); }
    // Any other enum would reach the byte code as its number: Qt::AlignLeft
    // is 1, a step to the right.
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum> && !std::is_same_v<Enum, ScrollDirection>>>
    void ScrollData(Enum) = delete;

    // ---- The panel in Qt's spelling ------------------------------------
    // One-line forwarders to the names above, as TPanelState spells them.
    // Colours are QColor here: a system colour reads as what it stands for
    // now, and alpha is dropped.
    int colCount() const { return ColCount(); }
    int rowCount() const { return RowCount(); }
    int colWidth() const { return ColWidth(); }
    int rowHeight() const { return RowHeight(); }
    int offsetX() const { return OffsetX(); }
    int offsetY() const { return OffsetY(); }
    QColor backGroundColor() const { return Panneau::ColorToQColor(BackGroundColor()); }
    QColor gridColor() const { return Panneau::ColorToQColor(GridColor()); }
    QColor spotColor() const { return Panneau::ColorToQColor(SpotColor()); }
    Panneau::SpotShape spotShape() const { return SpotShape(); }
    QColor unlitColor() const { return UnlitColor() == Panneau::clNone ? QColor() : Panneau::ColorToQColor(UnlitColor()); }
    bool glow() const { return Glow(); }
    int brightness() const { return Brightness(); }
    QString accessibleText() const { return AccessibleText(); }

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
    // The setters as slots, so that a signal connects to them
    // (connect(spin, &QSpinBox::valueChanged, board, &TDotMatrixItem::setColWidth)
    // and by name).
public slots:
    void setColCount(int value) { SetColCount(value); }
    void setRowCount(int value) { SetRowCount(value); }
    void setColWidth(int value) { SetColWidth(value); }
    void setRowHeight(int value) { SetRowHeight(value); }
    void setOffsetX(int value) { SetOffsetX(value); }
    void setOffsetY(int value) { SetOffsetY(value); }
    void setBackGroundColor(const QColor& color) { SetBackGroundColor(Panneau::QColorToColor(color)); }
    void setGridColor(const QColor& color) { SetGridColor(Panneau::QColorToColor(color)); }
    void setSpotColor(const QColor& color) { SetSpotColor(Panneau::QColorToColor(color)); }
    // An invalid colour is none.
    void setUnlitColor(const QColor& color) { SetUnlitColor(color.isValid() ? Panneau::QColorToColor(color) : Panneau::clNone); }
    void setGlow(bool value) { SetGlow(value); }
    void setBrightness(int value) { SetBrightness(value); }
    void setAccessibleText(const QString& value) { SetAccessibleText(value); }
    void setSpotShape(Panneau::SpotShape value) { SetSpotShape(value); }

public:
    Q_INVOKABLE QColor valueColor(int value) const { return Panneau::ColorToQColor(ValueColor(value)); }
    Q_INVOKABLE void setValueColor(int value, const QColor& color) { SetValueColor(value, Panneau::QColorToColor(color)); }
    Q_INVOKABLE void clearValueColor(int value) { ClearValueColor(value); }
    Q_INVOKABLE void clearValueColors() { ClearValueColors(); }
    // ---- end of the panel in Qt's spelling -----------------------------

    // ScrollData in Qt's spelling, as the widget's step: an error of the
    // step (memory running out) is raised in the calling script rather
    // than thrown through the engine.
    void step(Panneau::ScrollDirection direction);
    // step for QML and Python, which pass a direction as a number
    // (DotMatrix.ScrollLeft is 0): one that is no direction (an effect,
    // SignMessage.ScrollLeft, is one) is refused with a warning.
    Q_INVOKABLE void step(int direction);
    // spotShape for QML and Python; a number that is no shape is refused
    // with a warning.
    int spotShapeNumber() const { return int(SpotShape()); }
    void setSpotShapeNumber(int value);
    // Shows a copy of `bytes` (an array of numbers or an ArrayBuffer) as a
    // matrix of width x height; fewer bytes than that bind nothing.
    Q_INVOKABLE void setBytes(const QVariant& bytes, int width, int height);
    // A font file in the dot font format, relative to the QML file that
    // sets it; empty: the standard font. A file that cannot be read leaves
    // the standard font, with a warning that says why.
    QUrl fontSource() const;
    void setFontSource(const QUrl& value);
    // SetText for QML: a text too long to render is a warning.
    void setText(const QString& value);
    // "DotMatrix(0x...)", as QML names the type, for console.log.
    Q_INVOKABLE QString toString() const;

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
    // Another matrix was bound (or none).
    void matrixChanged();
    void textChanged(const QString& text);
    void fontSourceChanged(const QUrl& fontSource);

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    friend class TDotMatrixItemPrivate;
    friend class TDotMatrixTarget;
    std::unique_ptr<TDotMatrixItemPrivate> const d;
};

// The item's picture as it shows it, drawn inside the item's library.
namespace PanelImage {
QImage Of(const TDotMatrixItem& item);
}

// The item as a board that a TMarquee or a TSign drives: TSign sign(item).
std::unique_ptr<TMatrixBoard> MakeMatrixBoard(TDotMatrixItem* item);
