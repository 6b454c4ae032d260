#pragma once

#include <panneau/panelrenderer.h>

#include <QImage>

class TPanelState;

// A board's picture as its host would show it, drawn by the panel's
// renderer onto an image of the panel's pixel size (a display scale of 1),
// without a window: for recordings, previews and tests. Either host gives
// its state:
//   QImage frame = PanelImage::of(*panel);
// The picture has the whole LED look (spot shape, unlit colour, glow), as
// the window shows it; Look::Flat draws the plain board instead, square
// spots on the background, for a reader that takes each spot's colour.
namespace PanelImage {
enum class Look
{
    Whole,
    Flat,
};
QImage of(const Panneau::TPanelView& view);
QImage of(const TPanelState& state, Look look = Look::Whole);
}
