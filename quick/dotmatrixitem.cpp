#include <panneau/dotmatrixitem.h>

#include "dotmatrixitem_p.h"
#include "itemsurface_p.h"

#include "dotmatrixtarget_p.h"
#include "qmlfontfile_p.h"
#include "qmlnames_p.h"
#include "surfacenodes_p.h"

#include <panneau/marquee.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelimage.h>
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

TDotMatrixItemPrivate::TDotMatrixItemPrivate(TDotMatrixItem& item)
    : Item(item)
    , Surface(std::make_unique<TItemSurface>())
{
}

TDotMatrixItemPrivate::~TDotMatrixItemPrivate() = default;

TDotMatrixItem::TDotMatrixItem(QQuickItem* parent)
    : QQuickItem(parent)
    , d(std::make_unique<TDotMatrixItemPrivate>(*this))
{
    setFlag(ItemHasContents);
    d->SetDefaultColors();
    d->ApplyWidthRule();
    d->ApplyHeightRule();
}

void TDotMatrixItemPrivate::UpdateAccessible(AccessibleUpdate update)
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
    QObject* attached = qmlAttachedPropertiesObject(&Item, qmlAttachedPropertiesFunction(&Item, attachedType), true);
    if (!attached)
        return;
    // What the program wrote in QML (Accessible.role, Accessible.name)
    // stays until the item has a text of its own to tell.
    if (attached->property("role").toInt() == QAccessible::NoRole)
        attached->setProperty("role", QVariant::fromValue(QAccessible::StaticText));
    if (update == AccessibleUpdate::TextChanged || !accessibleText().isEmpty())
        attached->setProperty("name", accessibleText());
    if (attached->property("description").toString().isEmpty())
        attached->setProperty("description", QStringLiteral("Dot-matrix sign"));
}

TDotMatrixItem::~TDotMatrixItem()
{
    // While the item is whole: the marquee's end unbinds its matrix.
    d->Marquee.reset();
}

void TDotMatrixItemPrivate::TakeWidth(int width)
{
    // The grid's width becomes the implicit width, and a width set from
    // outside is dropped, so the item measures its grid again.
    Item.setImplicitWidth(qreal(width));
    Item.resetWidth();
}

void TDotMatrixItemPrivate::TakeHeight(int height)
{
    Item.setImplicitHeight(qreal(height));
    Item.resetHeight();
}

double TDotMatrixItemPrivate::HostWidth() const
{
    return Item.width();
}

double TDotMatrixItemPrivate::HostHeight() const
{
    return Item.height();
}

void TDotMatrixItemPrivate::Announce(TPanelChange change)
{
    if (change == TPanelChange::AccessibleText)
        UpdateAccessible(AccessibleUpdate::TextChanged);
    EmitValueChanged(Item, change);
    if (change == TPanelChange::Data)
        emit Item.matrixChanged();
    if ((change == TPanelChange::ColCount || change == TPanelChange::RowCount) && Marquee)
        Marquee->targetResized();
}

void TDotMatrixItemPrivate::Bind(std::uint8_t* data, std::int32_t width, std::int32_t height, TByteMatrix kept, Source source)
{
    if (source == Source::Owner && Marquee)
        Marquee->stop();
    // The matrix kept so far goes only when this call ends, no longer
    // bound; the new one is in place before the change is announced.
    std::swap(Kept, kept);
    BindData(data, width, height);
}

void TDotMatrixItem::setData(std::uint8_t* data, std::int32_t width, std::int32_t height)
{
    d->ClearText();
    d->Bind(data, width, height, TByteMatrix(), TDotMatrixItemPrivate::Source::Owner);
}

void TDotMatrixItem::setMatrix(TByteMatrix matrix)
{
    d->ClearText();
    std::uint8_t* data = matrix.data();
    const std::int32_t width = matrix.width();
    const std::int32_t height = matrix.height();
    d->Bind(data, width, height, std::move(matrix), TDotMatrixItemPrivate::Source::Owner);
}

QString TDotMatrixItem::text() const
{
    return d->Text;
}

void TDotMatrixItem::setText(const QString& value)
{
    if (d->Text == value)
        return;
    TByteMatrix rendered = d->Font.render(value);
    if (rendered.isNull()) {
        const QString message = QStringLiteral("text: the text is too large to be shown");
        qmlWarning(this) << message;
        emit errorOccurred(message);
        return;
    }
    d->Text = value;
    std::uint8_t* data = rendered.data();
    const std::int32_t width = rendered.width();
    const std::int32_t height = rendered.height();
    d->Bind(data, width, height, std::move(rendered), TDotMatrixItemPrivate::Source::Owner);
    d->setShownText(d->Text);
    emit textChanged(d->Text);
}

void TDotMatrixItemPrivate::ClearText()
{
    if (Text.isEmpty())
        return;
    Text.clear();
    setShownText(Text);
    emit Item.textChanged(Text);
}

const TDotFont& TDotMatrixItem::font() const
{
    return d->Font;
}

void TDotMatrixItem::setFont(const TDotFont& font)
{
    if (d->Font == font)
        return;
    d->Font = font;
    if (d->Marquee)
        d->Marquee->setFont(d->Font);
    if (!d->Text.isEmpty()) {
        // The same text again, in the new font.
        const QString text = std::exchange(d->Text, QString());
        setText(text);
    }
}

TMarquee* TDotMatrixItem::marquee()
{
    if (!d->Marquee) {
        d->Marquee = std::make_unique<TMarquee>(std::make_unique<TDotMatrixTarget>(*this));
        d->Marquee->setFont(d->Font);
    }
    return d->Marquee.get();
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
    TByteMatrix matrix(width, height);
    if (matrix.isNull()) {
        qmlWarning(this) << "setBytes: no matrix of " << width << " x " << height << " can be had";
        return;
    }
    if (matrix.data())
        std::memcpy(matrix.data(), given.constData(), std::size_t(width) * std::size_t(height));
    setMatrix(std::move(matrix));
}

QUrl TDotMatrixItem::fontSource() const
{
    return d->FontSource;
}

void TDotMatrixItem::setFontSource(const QUrl& value)
{
    if (d->FontSource == value)
        return;
    d->FontSource = value;
    emit fontSourceChanged(d->FontSource);
    if (value.isEmpty())
        return setFont(TDotFont::standard());
    setFont(LoadQmlFontFile(this, value, "fontSource").value_or(TDotFont::standard()));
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
    setSpotShape(Panneau::SpotShape(value));
}

QString TDotMatrixItem::toString() const
{
    return QmlObjectName(this, "DotMatrix");
}

bool TDotMatrixItem::step(Panneau::ScrollDirection direction)
{
    try {
        if (d->RotateData(std::uint8_t(direction)))
            d->DrawSpots();
        return true;
    } catch (const std::exception& error) {
        const QString message = QStringLiteral("step: %1").arg(QString::fromUtf8(error.what()));
        if (QQmlEngine* engine = qmlEngine(this))
            engine->throwError(message);
        else
            qmlWarning(this) << message;
        emit errorOccurred(message);
        return false;
    }
}

void TDotMatrixItemPrivate::Redraw()
{
    NeedsPaint = true;
    Surface->Invalidate();
    // Inside a polish the paint follows at once.
    if (!Polishing)
        Item.polish();
}

void TDotMatrixItem::componentComplete()
{
    QQuickItem::componentComplete();
    // Not in the constructor: the engine sets up the item's QML data,
    // which holds its attached objects, only after that.
    d->UpdateAccessible(TDotMatrixItemPrivate::AccessibleUpdate::SetUp);
}

void TDotMatrixItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        d->Redraw();
}

void TDotMatrixItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    // A new window may have another pixel ratio, and the surface has not
    // been drawn for it.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        d->Redraw();
    // An item made in C++ tells its role once it is in a scene.
    if (change == ItemSceneChange && value.window)
        d->UpdateAccessible(TDotMatrixItemPrivate::AccessibleUpdate::SetUp);
    QQuickItem::itemChange(change, value);
}

void TDotMatrixItem::updatePolish()
{
    // As the widget does at the start of each paint: a size set from
    // outside is brought back onto the grid first.
    d->Polishing = true;
    d->SnapSizeToGrid();
    d->Polishing = false;
    if (d->NeedsPaint)
        d->Paint();
}

void TDotMatrixItemPrivate::Paint()
{
    NeedsPaint = false;
    QQuickWindow* window = Item.window();
    const qreal scale = window ? window->effectiveDevicePixelRatio() : 1;
    Surface->SetSize(QSize(wholePixels(Item.width()), wholePixels(Item.height())), scale);
    Surface->Paint(View());
    SurfaceChanged = true;
    Item.update();
}

void TDotMatrixItemPrivate::DrawSpots()
{
    // A paint that is due draws the spots anyway.
    if (NeedsPaint)
        return;
    Surface->DrawSpots(View());
    SurfaceChanged = true;
    Item.update();
}

QSGNode* TDotMatrixItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    TItemSurface& surface = *d->Surface;
    if (!surface.Latest()) {
        delete oldNode;
        return nullptr;
    }
    const bool changed = std::exchange(d->SurfaceChanged, false) || !oldNode;
    // The picture's own device pixels, 1:1. At a fractional scale the
    // item's logical size is a fraction of device pixels, and drawing the
    // picture into it would stretch it by that fraction, doubling or
    // dropping a row of pixels here and there; at a whole scale both are
    // the same.
    const QImage& latest = *surface.Latest();
    const QRectF rect(QPointF(0, 0), QSizeF(latest.size()) / latest.devicePixelRatio());
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto* node = oldNode ? static_cast<TSurfacePainterNode*>(oldNode) : new TSurfacePainterNode(window());
        // A scene graph with a render thread of its own calls this from
        // there, with the item's thread waiting.
        if (changed)
            node->Show(surface.Share(QThread::currentThread() != thread()), rect);
        return node;
    }
    auto* node = oldNode ? static_cast<TSurfaceTextureNode*>(oldNode) : new TSurfaceTextureNode;
    if (changed)
        node->Show(window()->createTextureFromImage(latest));
    node->setRect(rect);
    return node;
}

// The panel's values and rules are the state's; these only reach it.
PANNEAU_PANEL_FACE_DEFINITIONS(TDotMatrixItem, d->)

std::uint8_t* TDotMatrixItem::data() const { return d->Data(); }
std::int32_t TDotMatrixItem::dataWidth() const { return d->DataWidth(); }
std::int32_t TDotMatrixItem::dataHeight() const { return d->DataHeight(); }
std::int32_t TDotMatrixItem::lastDataCol() const { return d->LastDataCol(); }
std::int32_t TDotMatrixItem::lastDataRow() const { return d->LastDataRow(); }
std::int32_t TDotMatrixItem::lastVisibleCol() const { return d->LastVisibleCol(); }
std::int32_t TDotMatrixItem::lastVisibleRow() const { return d->LastVisibleRow(); }

TDotMatrixItem::operator const TPanelState&() const
{
    return *d;
}

QImage PanelImage::of(const TDotMatrixItem& item)
{
    return PanelImage::of(static_cast<const TPanelState&>(item));
}

QImage PanelImage::of(const TDotMatrixItem& item, Look look)
{
    return PanelImage::of(static_cast<const TPanelState&>(item), look);
}
