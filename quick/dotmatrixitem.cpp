#include <panneau/dotmatrixitem.h>

#include "itemsurface_p.h"

#include "dotmatrixtarget_p.h"
#include "qmlfontfile_p.h"
#include "qmlnames_p.h"
#include "surfacenodes_p.h"

#include <panneau/marquee.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelnotify.h>
#include <panneau/panelrenderer.h>

#include <QAccessible>
#include <QMetaEnum>
#include <QtQml/qqml.h>
#include <QQmlEngine>
#include <QQmlInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

using namespace Panneau;

using namespace PanelGeometry;

TDotMatrixItem::TDotMatrixItem(QQuickItem* parent)
    : QQuickItem(parent)
    , FSurface(std::make_unique<TItemSurface>())
{
    setFlag(ItemHasContents);
    SetDefaultColors();
    ApplyWidthRule();
    ApplyHeightRule();
}

void TDotMatrixItem::UpdateAccessible(AccessibleUpdate update)
{
    // Qt Quick keeps an item's role and name in its Accessible attached
    // object, whose class is not public API: it is found by its meta-type,
    // which Qt Quick registers, and set through its properties as QML's
    // Accessible.role and Accessible.name would be. Setting them tells
    // assistive technology of the change.
    // Looked up until found: an item made before Qt Quick's types are
    // registered finds none yet.
    static const QMetaObject* attachedType = nullptr;
    if (!attachedType)
        attachedType = QMetaType::fromName("QQuickAccessibleAttached*").metaObject();
    if (!attachedType)
        return;
    QObject* attached = qmlAttachedPropertiesObject(this, qmlAttachedPropertiesFunction(this, attachedType), true);
    if (!attached)
        return;
    // What the program wrote in QML (Accessible.role, Accessible.name)
    // stays until the item has a text of its own to tell.
    if (attached->property("role").toInt() == QAccessible::NoRole)
        attached->setProperty("role", QVariant::fromValue(QAccessible::StaticText));
    if (update == AccessibleUpdate::TextChanged || !AccessibleText().isEmpty())
        attached->setProperty("name", AccessibleText());
    if (attached->property("description").toString().isEmpty())
        attached->setProperty("description", QStringLiteral("Dot-matrix sign"));
}

TDotMatrixItem::~TDotMatrixItem()
{
    FMarquee.reset();
}

void TDotMatrixItem::TakeWidth(int width)
{
    // The grid's width becomes the implicit width, and a width set from
    // outside is dropped, so the item measures its grid again.
    setImplicitWidth(qreal(width));
    resetWidth();
}

void TDotMatrixItem::TakeHeight(int height)
{
    setImplicitHeight(qreal(height));
    resetHeight();
}

void TDotMatrixItem::Announce(TPanelChange change)
{
    if (change == TPanelChange::AccessibleText)
        UpdateAccessible(AccessibleUpdate::TextChanged);
    EmitValueChanged(*this, change);
    if (change == TPanelChange::Data)
        emit matrixChanged();
    if ((change == TPanelChange::ColCount || change == TPanelChange::RowCount) && FMarquee)
        FMarquee->TargetResized();
}

void TDotMatrixItem::Bind(std::uint8_t* data, std::int32_t width, std::int32_t height, TByteMatrix kept, Source source)
{
    if (source == Source::Owner && FMarquee)
        FMarquee->Stop();
    // The matrix kept before goes only when this call ends, no longer
    // bound; the new one is in place before the change is announced.
    std::swap(FKept, kept);
    BindData(data, width, height);
}

void TDotMatrixItem::SetData(std::uint8_t* data, std::int32_t width, std::int32_t height)
{
    ClearText();
    Bind(data, width, height, TByteMatrix(), Source::Owner);
}

void TDotMatrixItem::SetMatrix(TByteMatrix matrix)
{
    ClearText();
    std::uint8_t* data = matrix.Data();
    const std::int32_t width = matrix.Width();
    const std::int32_t height = matrix.Height();
    Bind(data, width, height, std::move(matrix), Source::Owner);
}

void TDotMatrixItem::SetText(const QString& value)
{
    if (FText == value)
        return;
    TByteMatrix rendered = FFont.Render(value);
    FText = value;
    std::uint8_t* data = rendered.Data();
    const std::int32_t width = rendered.Width();
    const std::int32_t height = rendered.Height();
    Bind(data, width, height, std::move(rendered), Source::Owner);
    SetShownText(FText);
    emit textChanged(FText);
}

void TDotMatrixItem::ClearText()
{
    if (FText.isEmpty())
        return;
    FText.clear();
    SetShownText(FText);
    emit textChanged(FText);
}

void TDotMatrixItem::SetFont(const TDotFont& font)
{
    if (FFont == font)
        return;
    FFont = font;
    if (FMarquee)
        FMarquee->SetFont(FFont);
    if (!FText.isEmpty()) {
        // The same text again, in the new font.
        const QString text = std::exchange(FText, QString());
        SetText(text);
    }
}

TMarquee* TDotMatrixItem::Marquee()
{
    if (!FMarquee) {
        FMarquee = std::make_unique<TMarquee>(std::make_unique<TDotMatrixTarget>(*this));
        FMarquee->SetFont(FFont);
    }
    return FMarquee.get();
}

void TDotMatrixItem::setBytes(const QVariant& bytes, int width, int height)
{
    if (width < 0 || height < 0) {
        qmlWarning(this) << "setBytes: negative size " << width << " x " << height;
        return;
    }
    QByteArray given;
    if (bytes.metaType() == QMetaType::fromType<QByteArray>()) {
        given = bytes.toByteArray();
    } else {
        for (const QVariant& value : bytes.toList())
            given.append(char(std::clamp(value.toInt(), 0, 255)));
    }
    if (std::size_t(given.size()) < std::size_t(width) * std::size_t(height)) {
        qmlWarning(this) << "setBytes: " << given.size() << " bytes for a matrix of " << width << " x " << height;
        return;
    }
    try {
        TByteMatrix matrix(width, height);
        if (matrix.Data())
            std::memcpy(matrix.Data(), given.constData(), std::size_t(width) * std::size_t(height));
        SetMatrix(std::move(matrix));
    } catch (const std::exception& error) {
        qmlWarning(this) << "setBytes: " << error.what();
    }
}

void TDotMatrixItem::setFontSource(const QUrl& value)
{
    if (FFontSource == value)
        return;
    FFontSource = value;
    emit fontSourceChanged(FFontSource);
    if (value.isEmpty())
        return SetFont(TDotFont::Standard());
    SetFont(LoadQmlFontFile(this, value, "fontSource").value_or(TDotFont::Standard()));
}

void TDotMatrixItem::setText(const QString& value)
{
    try {
        SetText(value);
    } catch (const std::exception& error) {
        qmlWarning(this) << "text: " << error.what();
    }
}

void TDotMatrixItem::ScrollData(std::uint8_t direction)
{
    if (RotateData(direction))
        DrawSpots();
}

void TDotMatrixItem::step(int direction)
{
    const QMetaEnum directions = QMetaEnum::fromType<Panneau::ScrollDirection>();
    if (!directions.valueToKey(direction)) {
        qmlWarning(this) << "step: " << direction
                         << " is no direction (DotMatrix.ScrollLeft, ScrollRight, ScrollUp or ScrollDown)";
        return;
    }
    step(Panneau::ScrollDirection(direction));
}

void TDotMatrixItem::setSpotShapeNumber(int value)
{
    if (!QMetaEnum::fromType<Panneau::SpotShape>().valueToKey(value)) {
        qmlWarning(this) << "spotShape: " << value << " is no shape (DotMatrix.Square, Round or RoundedSquare)";
        return;
    }
    SetSpotShape(Panneau::SpotShape(value));
}

QString TDotMatrixItem::toString() const
{
    return QmlObjectName(this, "DotMatrix");
}

void TDotMatrixItem::step(Panneau::ScrollDirection direction)
{
    try {
        ScrollData(direction);
    } catch (const std::exception& error) {
        const QString message = QStringLiteral("step: %1").arg(QString::fromUtf8(error.what()));
        if (QQmlEngine* engine = qmlEngine(this))
            engine->throwError(message);
        else
            qmlWarning(this) << message;
    }
}

void TDotMatrixItem::Redraw()
{
    FNeedsPaint = true;
    FSurface->Invalidate();
    // Inside a polish the paint follows at once.
    if (!FPolishing)
        polish();
}

void TDotMatrixItem::componentComplete()
{
    QQuickItem::componentComplete();
    // Not in the constructor: the engine sets up the item's QML data,
    // which holds its attached objects, only after that.
    UpdateAccessible(AccessibleUpdate::SetUp);
}

void TDotMatrixItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        Redraw();
}

void TDotMatrixItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    // A new window may have another pixel ratio, and the surface has not
    // been drawn for it.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        Redraw();
    // An item made in C++ tells its role once it is in a scene.
    if (change == ItemSceneChange && value.window)
        UpdateAccessible(AccessibleUpdate::SetUp);
    QQuickItem::itemChange(change, value);
}

void TDotMatrixItem::updatePolish()
{
    // As the widget does at the start of each paint: a size set from
    // outside is brought back onto the grid first.
    FPolishing = true;
    SnapSizeToGrid();
    FPolishing = false;
    if (FNeedsPaint)
        Paint();
}

void TDotMatrixItem::Paint()
{
    FNeedsPaint = false;
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1;
    FSurface->SetSize(QSize(WholePixels(width()), WholePixels(height())), scale);
    FSurface->Paint(View());
    FSurfaceChanged = true;
    update();
}

void TDotMatrixItem::DrawSpots()
{
    // A paint that is due draws the spots anyway.
    if (FNeedsPaint)
        return;
    FSurface->DrawSpots(View());
    FSurfaceChanged = true;
    update();
}

QSGNode* TDotMatrixItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    if (!FSurface->Latest()) {
        delete oldNode;
        return nullptr;
    }
    const bool changed = std::exchange(FSurfaceChanged, false) || !oldNode;
    // The picture's own device pixels, 1:1. At a fractional scale the
    // item's logical size is a fraction of device pixels, and drawing the
    // picture into it would stretch it by that fraction, doubling or
    // dropping a row of pixels here and there; at a whole scale both are
    // the same.
    const QImage& latest = *FSurface->Latest();
    const QRectF rect(QPointF(0, 0), QSizeF(latest.size()) / latest.devicePixelRatio());
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto* node = oldNode ? static_cast<TSurfacePainterNode*>(oldNode) : new TSurfacePainterNode(window());
        // A scene graph with a render thread of its own calls this from
        // there, with the item's thread waiting.
        if (changed)
            node->Show(FSurface->Share(QThread::currentThread() != thread()), rect);
        return node;
    }
    auto* node = oldNode ? static_cast<TSurfaceTextureNode*>(oldNode) : new TSurfaceTextureNode;
    if (changed)
        node->Show(window()->createTextureFromImage(*FSurface->Latest()));
    node->setRect(rect);
    return node;
}
