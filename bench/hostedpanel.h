#pragma once

#include "matrices.h"
#include "panneau.h"

#include <QWidget>
#include <cstdint>
#include <memory>

// A panel shown in a real top-level window and bound to a matrix that it
// keeps, set up the way a program uses it: one tick rotates the matrix and
// draws the spots onto the layer's surface; the presentation that the tick
// queued runs on the next turn of the event loop.
class HostedPanel
{
public:
    HostedPanel(int colCount, int rowCount, int spotSize, Matrix matrix);
    ~HostedPanel();
    HostedPanel(const HostedPanel&) = delete;
    HostedPanel& operator=(const HostedPanel&) = delete;

    TPanneau& Panel() const { return *FPanel; }
    void Tick(std::uint8_t direction) { FPanel->ScrollData(direction); }
    // Delivers what the tick posted, as the next turn of the event loop
    // would: the queued presentation.
    void Present();
    // A full repaint of the panel, painted and flushed at once.
    void Repaint();

private:
    Matrix FMatrix;
    std::unique_ptr<QWidget> FWindow;
    TPanneau* FPanel { nullptr };
};

// Shows `window` and waits until it is exposed and its first paint is done.
void ShowAndSettle(QWidget& window);
