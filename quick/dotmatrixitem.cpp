#include <panneau/dotmatrixitem.h>

#include "itemsurface.h"

#include <panneau/control.h>
#include <panneau/marquee.h>
#include <panneau/panelgeometry.h>
#include <panneau/panelnotify.h>
#include <panneau/panelrenderer.h>
#include <panneau/panneau.h>

#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlFile>
#include <QQmlInfo>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

using namespace PanelGeometry;

static_assert(int(TDotMatrixItem::ScrollLeft) == int(TPanneau::ScrollLeft) && int(TDotMatrixItem::ScrollRight) == int(TPanneau::ScrollRight)
                  && int(TDotMatrixItem::ScrollUp) == int(TPanneau::ScrollUp) && int(TDotMatrixItem::ScrollDown) == int(TPanneau::ScrollDown),
              "the item and the widget take the same direction codes");

namespace {

// Shows the item's surface on scene graphs that draw with the GPU: the
// surface becomes a texture, which the node keeps and drops for the next
// one, the same way on every Qt version (older nodes never free a texture
// they replace, newer ones free it when they own it).
class TextureNode : public QSGSimpleTextureNode
{
public:
    TextureNode() { setFiltering(QSGTexture::Nearest); }
    void Show(QSGTexture* texture)
    {
        setTexture(texture);
        FTexture.reset(texture);
    }

private:
    std::unique_ptr<QSGTexture> FTexture;
};

// Shows the item's surface on Qt's software scene graph, which draws with a
// QPainter: the node draws the surface's image straight into the window. A
// texture there would cost a copy of the whole surface into a new pixmap
// on every frame.
class PainterNode : public QSGRenderNode
{
public:
    explicit PainterNode(QQuickWindow* window) : FWindow(window) {}
    void Show(std::shared_ptr<const QImage> image, const QRectF& rect)
    {
        FImage = std::move(image);
        FRect = rect;
        markDirty(DirtyMaterial);
    }
    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering | OpaqueRendering; }
    QRectF rect() const override { return FRect; }
    void render(const RenderState* state) override
    {
        QSGRendererInterface* renderer = FWindow->rendererInterface();
        auto* painter = static_cast<QPainter*>(renderer->getResource(FWindow, QSGRendererInterface::PainterResource));
        if (!painter || !FImage)
            return;
        // The clip comes in window coordinates, before the node's transform.
        if (const QRegion* clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::IntersectClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->drawImage(FRect, *FImage);
    }

private:
    QQuickWindow* FWindow;
    std::shared_ptr<const QImage> FImage;
    QRectF FRect;
};

// A length of the item in whole pixels, as the widget's size would be.
int WholePixels(qreal length)
{
    if (!(length > 0))
        return 0;
    return length >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(length);
}

}

TDotMatrixItem::TDotMatrixItem(QQuickItem* parent)
    : QQuickItem(parent)
    , FSurface(std::make_unique<TItemSurface>())
{
    setFlag(ItemHasContents);
    SetDefaultColors();
    ApplyWidthRule();
    ApplyHeightRule();
}

TDotMatrixItem::~TDotMatrixItem()
{
    FMarquee.reset();
}

void TDotMatrixItem::ApplyWidthRule()
{
    // The grid's width becomes the implicit width, and a width set from
    // outside is dropped, so the item measures its grid again.
    setImplicitWidth(qreal(Extent(ColCount(), ColWidth())));
    resetWidth();
}

void TDotMatrixItem::ApplyHeightRule()
{
    setImplicitHeight(qreal(Extent(RowCount(), RowHeight())));
    resetHeight();
}

void TDotMatrixItem::PanelChanged(TPanelChange change)
{
    switch (EffectOf(change)) {
    case TPanelEffect::Width: ApplyWidthRule(); break;
    case TPanelEffect::Height: ApplyHeightRule(); break;
    case TPanelEffect::Picture: Invalidate(); break;
    }
    EmitValueChanged(*this, change);
    if (change == TPanelChange::Data)
        emit matrixChanged();
    if ((change == TPanelChange::ColCount || change == TPanelChange::RowCount) && FMarquee)
        FMarquee->TargetResized();
}

void TDotMatrixItem::Bind(std::uint8_t* data, std::int32_t width, std::int32_t height, TDotMatrix kept, Source source)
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
    Bind(data, width, height, TDotMatrix(), Source::Owner);
}

void TDotMatrixItem::SetMatrix(TDotMatrix matrix)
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
    TDotMatrix rendered = FFont.Render(value);
    FText = value;
    std::uint8_t* data = rendered.Data();
    const std::int32_t width = rendered.Width();
    const std::int32_t height = rendered.Height();
    Bind(data, width, height, std::move(rendered), Source::Owner);
    emit textChanged(FText);
}

void TDotMatrixItem::ClearText()
{
    if (FText.isEmpty())
        return;
    FText.clear();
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

// Lets the marquee drive the item: it binds the matrices it makes and
// steps the item as it would step a widget.
class TDotMatrixItem::MarqueeTarget final : public TMarqueeTarget
{
public:
    explicit MarqueeTarget(TDotMatrixItem& item) : FItem(item) {}

    void BindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept override
    {
        // Unbinding leaves alone a matrix that someone else bound since.
        if (!data && FItem.Data() != FBound)
            return;
        FItem.ClearText();
        FItem.Bind(data, width, height, TDotMatrix(), Source::Marquee);
        FBound = data;
    }
    void Step(TScrollDirection direction) override { FItem.ScrollData(std::uint8_t(direction)); }
    int VisibleCols() const override { return FItem.ColCount(); }
    int VisibleRows() const override { return FItem.RowCount(); }

private:
    TDotMatrixItem& FItem;
    std::uint8_t* FBound { nullptr };
};

TMarquee* TDotMatrixItem::Marquee()
{
    if (!FMarquee) {
        FMarquee = std::make_unique<TMarquee>(std::make_unique<MarqueeTarget>(*this));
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
        TDotMatrix matrix(width, height);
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
    const QQmlContext* context = qmlContext(this);
    const QString file = QQmlFile::urlToLocalFileOrQrc(context ? context->resolvedUrl(value) : value);
    try {
        SetFont(TDotFont::Load(file));
    } catch (const std::exception& error) {
        qmlWarning(this) << "fontSource: " << error.what();
        SetFont(TDotFont::Standard());
    }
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

void TDotMatrixItem::scrollData(int direction)
{
    try {
        ScrollData(std::uint8_t(direction));
    } catch (const std::exception& error) {
        const QString message = QStringLiteral("scrollData: %1").arg(QString::fromUtf8(error.what()));
        if (QQmlEngine* engine = qmlEngine(this))
            engine->throwError(message);
        else
            qmlWarning(this) << message;
    }
}

void TDotMatrixItem::SnapSizeToGrid()
{
    if (width() != qreal(Extent(ColCount(), ColWidth()))) {
        SetColCount(SnappedCount(WholePixels(width()), ColWidth()));
        ApplyWidthRule();
    }
    if (height() != qreal(Extent(RowCount(), RowHeight()))) {
        SetRowCount(SnappedCount(WholePixels(height()), RowHeight()));
        ApplyHeightRule();
    }
}

void TDotMatrixItem::Invalidate()
{
    FNeedsPaint = true;
    FSurface->Invalidate();
    // Inside a polish the paint follows at once.
    if (!FPolishing)
        polish();
}

void TDotMatrixItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        Invalidate();
}

void TDotMatrixItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    // A new window may have another pixel ratio, and the surface has not
    // been drawn for it.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged)
        Invalidate();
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
    const QRectF rect(QPointF(0, 0), FSurface->LogicalSize());
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto* node = oldNode ? static_cast<PainterNode*>(oldNode) : new PainterNode(window());
        // A scene graph with a render thread of its own calls this from
        // there, with the item's thread waiting.
        if (changed)
            node->Show(FSurface->Share(QThread::currentThread() != thread()), rect);
        return node;
    }
    auto* node = oldNode ? static_cast<TextureNode*>(oldNode) : new TextureNode;
    if (changed)
        node->Show(window()->createTextureFromImage(*FSurface->Latest()));
    node->setRect(rect);
    return node;
}
