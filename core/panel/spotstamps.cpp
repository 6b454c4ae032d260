#include "spotstamps_p.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cstring>

using namespace Panneau;

namespace {

// A board with many value colours keeps at most this many pictures of a
// kind before it starts again; far more than 255 values can need.
constexpr std::size_t MaxPictures = 1024;

// The outline of a spot of the look's shape inside `box`.
QPainterPath ShapePath(Panneau::SpotShape shape, const QRectF& box)
{
    QPainterPath path;
    switch (shape) {
    case Panneau::Round: path.addEllipse(box); break;
    case Panneau::RoundedSquare: {
        const qreal radius = std::min(box.width(), box.height()) * 0.3;
        path.addRoundedRect(box, radius, radius);
        break;
    }
    case Panneau::Square: path.addRect(box); break;
    }
    return path;
}

}

void TSpotStamps::SetLook(const TSpotLook& look)
{
    if (look == FLook && FLit.size() + FUnlit.size() < MaxPictures)
        return;
    FLook = look;
    FLit.clear();
    FUnlit.clear();
}

const QRgb* TSpotStamps::Find(Pictures& pictures, QRgb pixel, bool glow)
{
    auto found = pictures.find(pixel);
    if (found == pictures.end())
        found = pictures.emplace(pixel, Draw(FLook, pixel, glow)).first;
    return found->second.data();
}

std::vector<QRgb> TSpotStamps::Draw(const TSpotLook& look, QRgb pixel, bool glow)
{
    std::vector<QRgb> pixels(std::size_t(std::max(look.Width, 0)) * std::size_t(std::max(look.Height, 0)), look.Back);
    if (pixels.empty() || pixel == look.Back)
        return pixels;
    // Square spots without glow are whole; painting them would only cost.
    if (look.Shape == Panneau::Square && !glow) {
        std::fill(pixels.begin(), pixels.end(), pixel);
        return pixels;
    }
    QImage image(look.Width, look.Height, QImage::Format_ARGB32_Premultiplied);
    image.fill(look.Back);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF box(0, 0, look.Width, look.Height);
        const QColor color = QColor::fromRgb(pixel);
        if (glow) {
            // The halo fills the spot's whole shape, fading from the dot's
            // edge outwards; the dot itself is drawn smaller inside it.
            const qreal inset = std::min(look.Width, look.Height) * 0.2;
            QRadialGradient halo(box.center(), std::max(look.Width, look.Height) * 0.5 * 1.15);
            QColor inner = color;
            inner.setAlphaF(0.75);
            QColor outer = color;
            outer.setAlphaF(0);
            halo.setColorAt(0, inner);
            halo.setColorAt(0.55, inner);
            halo.setColorAt(1, outer);
            painter.setBrush(halo);
            painter.drawPath(ShapePath(look.Shape, box));
            painter.setBrush(color);
            painter.drawPath(ShapePath(look.Shape == Panneau::Square ? Panneau::Square : Panneau::Round, box.adjusted(inset, inset, -inset, -inset)));
        } else {
            painter.setBrush(color);
            painter.drawPath(ShapePath(look.Shape, box));
        }
    }
    for (int y = 0; y < look.Height; ++y)
        std::memcpy(pixels.data() + std::size_t(y) * std::size_t(look.Width), image.constScanLine(y), std::size_t(look.Width) * 4);
    return pixels;
}
