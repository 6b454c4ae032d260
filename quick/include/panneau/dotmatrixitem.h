#pragma once

#include <panneau/color.h>
#include <panneau/dotfont.h>
#include <panneau/bytematrix.h>
#include <panneau/marquee.h>
#include <panneau/panelface.h>
#include <panneau/panelimage.h>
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
    PANNEAU_PANEL_FACE
    // A number, so that Python (PyQt6) reads it too: DotMatrix.Square,
    // DotMatrix.Round or DotMatrix.RoundedSquare.
    Q_PROPERTY(int spotShape READ spotShapeNumber WRITE setSpotShapeNumber NOTIFY spotShapeChanged)
    Q_PROPERTY(int dataWidth READ dataWidth NOTIFY matrixChanged)
    Q_PROPERTY(int dataHeight READ dataHeight NOTIFY matrixChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QUrl fontSource READ fontSource WRITE setFontSource NOTIFY fontSourceChanged)
    Q_PROPERTY(TMarquee* marquee READ marquee CONSTANT)

public:
    // The directions of step, named on every host.
    using ScrollDirection = Panneau::ScrollDirection;
    static constexpr ScrollDirection ScrollLeft = Panneau::ScrollLeft;
    static constexpr ScrollDirection ScrollRight = Panneau::ScrollRight;
    static constexpr ScrollDirection ScrollUp = Panneau::ScrollUp;
    static constexpr ScrollDirection ScrollDown = Panneau::ScrollDown;
    using TPanelChange = TPanelState::TPanelChange;

    explicit TDotMatrixItem(QQuickItem* parent = nullptr);
    ~TDotMatrixItem() override;

    // The bound matrix, and the spots drawn from it, as TPanelState has
    // them.
    std::uint8_t* data() const;
    std::int32_t dataWidth() const;
    std::int32_t dataHeight() const;
    std::int32_t lastDataCol() const;
    std::int32_t lastDataRow() const;
    std::int32_t lastVisibleCol() const;
    std::int32_t lastVisibleRow() const;

    // The item's state, read-only, for code that reads any host's state
    // (static_cast<const TPanelState&>(item)). That code runs in the static
    // core that the program links, so it is bound to the package it was
    // built with; PanelImage::of(item) draws inside the library instead.
    explicit operator const TPanelState&() const;

    // Binds a matrix of width x height bytes, row by row, that the caller
    // keeps alive while it is bound; null unbinds. As with the widget, the
    // item never copies or frees it.
    void setData(std::uint8_t* data, std::int32_t width, std::int32_t height);
    // Shows `matrix`, which the item keeps from now on.
    void setMatrix(TByteMatrix matrix);
    // A line of text in font(), from the top left spot on. A text too long
    // to render is refused with a warning and errorOccurred(), showing
    // what it showed.
    QString text() const;
    void setText(const QString& value);
    // The font of the text and of the marquee; the standard 6 x 7 font
    // unless set.
    const TDotFont& font() const;
    void setFont(const TDotFont& font);
    // Runs text across the item, made on first use and owned by the item.
    TMarquee* marquee();

    // Rotates the whole bound matrix one step and draws the spots again,
    // as the widget's step: a step that fails (memory running out, with
    // nothing moved) returns false with a warning and errorOccurred(), and
    // is raised in the calling script when a script called it.
    bool step(Panneau::ScrollDirection direction);
    // step for QML and Python, which pass a direction as a number
    // (DotMatrix.ScrollLeft is 0): one that is no direction (an effect,
    // SignMessage.ScrollLeft, is one) is refused with a warning.
    Q_INVOKABLE void step(int direction);
    // Any other enum would reach step(int) as its number: Qt::AlignLeft
    // is 1, a step to the right.
    template <typename Enum, typename = std::enable_if_t<std::is_enum_v<Enum> && !std::is_same_v<Enum, ScrollDirection>>>
    void step(Enum) = delete;
    // spotShape for QML and Python; a number that is no shape is refused
    // with a warning.
    int spotShapeNumber() const { return int(spotShape()); }
    void setSpotShapeNumber(int value);
    // Shows a copy of `bytes` (an array of numbers or an ArrayBuffer) as a
    // matrix of width x height; fewer bytes than that bind nothing.
    Q_INVOKABLE void setBytes(const QVariant& bytes, int width, int height);
    // A font file in the dot font format, relative to the QML file that
    // sets it; empty: the standard font. A file that cannot be read leaves
    // the standard font, with a warning that says why.
    QUrl fontSource() const;
    void setFontSource(const QUrl& value);
    // "DotMatrix(0x...)", as QML names the type, for console.log.
    Q_INVOKABLE QString toString() const;

signals:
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

// The item's picture as it shows it, drawn inside the item's library;
// with Look::Flat, the plain board.
namespace PanelImage {
QImage of(const TDotMatrixItem& item);
QImage of(const TDotMatrixItem& item, Look look);
}

// The item as a board that a TMarquee or a TSign drives: TSign sign(item).
std::unique_ptr<TMatrixBoard> makeMatrixBoard(TDotMatrixItem* item);
