#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QString>

#include <optional>
#include <type_traits>

// The panel in Qt's spelling, for uic, Designer, QML and Qt code: the
// members, properties, slots and signals that the widget (TPanneau) and
// the Qt Quick item (TDotMatrixItem) share, declared here once and placed
// in each host's class body, where moc reads them as its own:
//
//   class TDotMatrixItem : public QQuickItem
//   {
//       Q_OBJECT
//       PANNEAU_PANEL_FACE
//       ...
//
// The rules behind every member are TPanelState's; each host defines the
// members with PANNEAU_PANEL_FACE_DEFINITIONS, over its state. A change of
// a value is announced once by its ...Changed signal. Colours are QColor:
// a system colour reads as what it stands for now, and alpha is dropped;
// an invalid unlit colour is none. The spot shape's property line is each
// host's own, since QML and Python read it as a number on the item.
#define PANNEAU_PANEL_FACE \
    Q_PROPERTY(int colCount READ colCount WRITE setColCount NOTIFY colCountChanged) \
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount NOTIFY rowCountChanged) \
    Q_PROPERTY(int colWidth READ colWidth WRITE setColWidth NOTIFY colWidthChanged) \
    Q_PROPERTY(int rowHeight READ rowHeight WRITE setRowHeight NOTIFY rowHeightChanged) \
    Q_PROPERTY(int offsetX READ offsetX WRITE setOffsetX NOTIFY offsetXChanged) \
    Q_PROPERTY(int offsetY READ offsetY WRITE setOffsetY NOTIFY offsetYChanged) \
    Q_PROPERTY(QColor backGroundColor READ backGroundColor WRITE setBackGroundColor NOTIFY backGroundColorChanged) \
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor NOTIFY gridColorChanged) \
    Q_PROPERTY(QColor spotColor READ spotColor WRITE setSpotColor NOTIFY spotColorChanged) \
    Q_PROPERTY(QColor unlitColor READ unlitColor WRITE setUnlitColor NOTIFY unlitColorChanged) \
    Q_PROPERTY(bool glow READ glow WRITE setGlow NOTIFY glowChanged) \
    Q_PROPERTY(int brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged) \
    Q_PROPERTY(QString accessibleText READ accessibleText WRITE setAccessibleText NOTIFY accessibleTextChanged) \
\
public: \
    int colCount() const; \
    int rowCount() const; \
    int colWidth() const; \
    int rowHeight() const; \
    int offsetX() const; \
    int offsetY() const; \
    QColor backGroundColor() const; \
    QColor gridColor() const; \
    QColor spotColor() const; \
    Panneau::SpotShape spotShape() const; \
    QColor unlitColor() const; \
    bool glow() const; \
    int brightness() const; \
    QString accessibleText() const; \
    /* The text that whatever drives the panel shows, for assistive */ \
    /* technology when the program set none of its own. */ \
    void setShownText(const QString& value); \
\
    Q_INVOKABLE QColor valueColor(int value) const; \
    bool hasValueColor(int value) const; \
    Q_INVOKABLE void setValueColor(int value, const QColor& color); \
    Q_INVOKABLE void clearValueColor(int value); \
    Q_INVOKABLE void clearValueColors(); \
    QList<QColor> valuePalette() const; \
\
    std::optional<QPoint> spotAt(const QPoint& pixel) const; \
    int spotValue(int col, int row) const; \
\
    /* A bare number would be Qt's 0xAARRGGBB to QColor but a TColor */ \
    /* (0x00BBGGRR) to SetSpotColor: it is refused rather than guessed. */ \
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>> \
    void setBackGroundColor(Number) = delete; \
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>> \
    void setGridColor(Number) = delete; \
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>> \
    void setSpotColor(Number) = delete; \
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>> \
    void setUnlitColor(Number) = delete; \
    template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>> \
    void setValueColor(int value, Number) = delete; \
\
public Q_SLOTS: \
    void setColCount(int value); \
    void setRowCount(int value); \
    void setColWidth(int value); \
    void setRowHeight(int value); \
    void setOffsetX(int value); \
    void setOffsetY(int value); \
    void setBackGroundColor(const QColor& color); \
    void setGridColor(const QColor& color); \
    void setSpotColor(const QColor& color); \
    void setSpotShape(Panneau::SpotShape value); \
    void setUnlitColor(const QColor& color); \
    void setGlow(bool value); \
    void setBrightness(int value); \
    void setAccessibleText(const QString& value); \
\
Q_SIGNALS: \
    void colCountChanged(int colCount); \
    void rowCountChanged(int rowCount); \
    void colWidthChanged(int colWidth); \
    void rowHeightChanged(int rowHeight); \
    void offsetXChanged(int offsetX); \
    void offsetYChanged(int offsetY); \
    void backGroundColorChanged(const QColor& backGroundColor); \
    void gridColorChanged(const QColor& gridColor); \
    void spotColorChanged(const QColor& spotColor); \
    void spotShapeChanged(Panneau::SpotShape spotShape); \
    void unlitColorChanged(const QColor& unlitColor); \
    void glowChanged(bool glow); \
    void brightnessChanged(int brightness); \
    void accessibleTextChanged(const QString& accessibleText); \
    /* A step that failed (memory running out), with why. */ \
    void errorOccurred(const QString& message); \
\
private:

// The members above for `Host`, each handing on to its state through
// `state`: `TPanelState::` for a host that is a TPanelState, `d->` for one
// that keeps its state behind its private pointer.
#define PANNEAU_PANEL_FACE_DEFINITIONS(Host, state) \
    int Host::colCount() const { return state colCount(); } \
    int Host::rowCount() const { return state rowCount(); } \
    int Host::colWidth() const { return state colWidth(); } \
    int Host::rowHeight() const { return state rowHeight(); } \
    int Host::offsetX() const { return state offsetX(); } \
    int Host::offsetY() const { return state offsetY(); } \
    QColor Host::backGroundColor() const { return state backGroundColor(); } \
    QColor Host::gridColor() const { return state gridColor(); } \
    QColor Host::spotColor() const { return state spotColor(); } \
    Panneau::SpotShape Host::spotShape() const { return state spotShape(); } \
    QColor Host::unlitColor() const { return state unlitColor(); } \
    bool Host::glow() const { return state glow(); } \
    int Host::brightness() const { return state brightness(); } \
    QString Host::accessibleText() const { return state accessibleText(); } \
    void Host::setShownText(const QString& value) { state setShownText(value); } \
    QColor Host::valueColor(int value) const { return state valueColor(value); } \
    bool Host::hasValueColor(int value) const { return state hasValueColor(value); } \
    void Host::setValueColor(int value, const QColor& color) { state setValueColor(value, color); } \
    void Host::clearValueColor(int value) { state clearValueColor(value); } \
    void Host::clearValueColors() { state clearValueColors(); } \
    QList<QColor> Host::valuePalette() const { return state valuePalette(); } \
    std::optional<QPoint> Host::spotAt(const QPoint& pixel) const { return state spotAt(pixel); } \
    int Host::spotValue(int col, int row) const { return state spotValue(col, row); } \
    void Host::setColCount(int value) { state setColCount(value); } \
    void Host::setRowCount(int value) { state setRowCount(value); } \
    void Host::setColWidth(int value) { state setColWidth(value); } \
    void Host::setRowHeight(int value) { state setRowHeight(value); } \
    void Host::setOffsetX(int value) { state setOffsetX(value); } \
    void Host::setOffsetY(int value) { state setOffsetY(value); } \
    void Host::setBackGroundColor(const QColor& color) { state setBackGroundColor(color); } \
    void Host::setGridColor(const QColor& color) { state setGridColor(color); } \
    void Host::setSpotColor(const QColor& color) { state setSpotColor(color); } \
    void Host::setSpotShape(Panneau::SpotShape value) { state setSpotShape(value); } \
    void Host::setUnlitColor(const QColor& color) { state setUnlitColor(color); } \
    void Host::setGlow(bool value) { state setGlow(value); } \
    void Host::setBrightness(int value) { state setBrightness(value); } \
    void Host::setAccessibleText(const QString& value) { state setAccessibleText(value); }
