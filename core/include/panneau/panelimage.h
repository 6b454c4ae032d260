#pragma once

#include <panneau/panelrenderer.h>

#include <QImage>

class TPanelState;

// A board's picture as its host would show it, drawn by the panel's
// renderer onto an image of the panel's pixel size, without a window: for
// recordings, previews and tests. Either host gives its state:
//   QImage frame = PanelImage::of(*panel);
namespace PanelImage {
QImage of(const Panneau::TPanelView& view);
QImage of(const TPanelState& state);
}
