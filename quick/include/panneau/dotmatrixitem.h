#pragma once

#include <panneau/color.h>
#include <panneau/dotfont.h>
#include <panneau/bytematrix.h>
#include <panneau/marquee.h>
#include <panneau/panelstate.h>

#include <QColor>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <memory>
#include <type_traits>

class TItemSurface;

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
class TDotMatrixItem : public QQuickItem, public TPanelState
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DotMatrix)
    // DotMatrix.ScrollLeft and the other directions.
    QML_EXTENDED_NAMESPACE(Panneau)
    // The panel's values in Qt's spelling, TPanelState's members.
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
    explicit TDotMatrixItem(QQuickItem* parent = nullptr);
    ~TDotMatrixItem() override;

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
    QString Text() const { return FText; }
    void SetText(const QString& value);
    // The font of the text and of the marquee; the standard 6 x 7 font
    // unless set.
    const TDotFont& Font() const { return FFont; }
    void SetFont(const TDotFont& font);
    // Runs text across the item, made on first use and owned by the item.
    TMarquee* Marquee();

    void ScrollData(ScrollDirection direction) { ScrollData(std::uint8_t(direction)); }
    // Any other enum would reach the byte code as its number: Qt::AlignLeft
    // is 1, a step to the right.
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum> && !std::is_same_v<Enum, ScrollDirection>>>
    void ScrollData(Enum) = delete;

    // The setters as slots of this class, so that a signal connects to
    // them (connect(spin, &QSpinBox::valueChanged, board, &TDotMatrixItem::setColWidth)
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

public:
    // For QML, over TPanelState's members of the same names.
    Q_INVOKABLE QColor valueColor(int value) const { return TPanelState::valueColor(value); }
    Q_INVOKABLE void setValueColor(int value, const QColor& color) { TPanelState::setValueColor(value, color); }
    Q_INVOKABLE void clearValueColor(int value) { TPanelState::clearValueColor(value); }
    Q_INVOKABLE void clearValueColors() { TPanelState::clearValueColors(); }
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
    QUrl fontSource() const { return FFontSource; }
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
    void TakeWidth(int width) override;
    void TakeHeight(int height) override;
    // Asks for a full redraw of the surface before the next frame.
    void Redraw() override;
    void Announce(TPanelChange change) override;
    double HostWidth() const override { return width(); }
    double HostHeight() const override { return height(); }

private:
    void Paint();
    // Tells assistive technology the item's role and AccessibleText: when
    // the item is set up, or when the text changed.
    enum class AccessibleUpdate { SetUp, TextChanged };
    void UpdateAccessible(AccessibleUpdate update);
    void DrawSpots();
    friend class TDotMatrixTarget;
    // Binds a matrix and takes over `kept` (empty when the matrix is not
    // the item's); the marquee goes on only when it bound the matrix.
    enum class Source { Owner, Marquee };
    void Bind(std::uint8_t* data, std::int32_t width, std::int32_t height, TByteMatrix kept, Source source);
    void ClearText();

    // A matrix the item owns (bytes from QML, a rendered text); Data()
    // points into it then.
    TByteMatrix FKept;
    QString FText;
    TDotFont FFont { TDotFont::Standard() };
    QUrl FFontSource;
    // The item's picture, drawn by the panel's renderer and shown by the
    // scene graph: in full when something but the data changed, the spots
    // alone on a scroll step.
    std::unique_ptr<TItemSurface> FSurface;
    bool FNeedsPaint { true };
    bool FSurfaceChanged { false };
    bool FPolishing { false };
    // Last, so that it goes first: its end unbinds its matrix from a
    // whole item.
    std::unique_ptr<TMarquee> FMarquee;
};

// The item as a board that a TMarquee or a TSign drives: TSign sign(item).
std::unique_ptr<TMatrixBoard> MakeMatrixBoard(TDotMatrixItem* item);
