#pragma once

#include "matrices.h"
#include <panneau/panneau.h>

#include <QEvent>
#include <QWidget>
#include <cstdint>
#include <memory>

// A panel shown in a real top-level window and bound to a matrix that it
// keeps, set up the way a program uses it: one tick rotates the matrix and
// repaints the spots, which are on the screen when it returns; Present
// turns the event loop once, as a program's loop turns between ticks.
class HostedPanel
{
public:
    HostedPanel(int colCount, int rowCount, int spotSize, Matrix matrix);
    ~HostedPanel();
    HostedPanel(const HostedPanel&) = delete;
    HostedPanel& operator=(const HostedPanel&) = delete;

    TPanneau& Panel() const { return *FPanel; }
    void Tick(std::uint8_t direction) { FPanel->ScrollData(direction); }
    // Runs one turn of the event loop, as between two ticks.
    void Present();
    // How many ticks were presented (a tick that presents at once leaves
    // no timer of the panel queued), and how many paint events the panel
    // has had.
    long long TimerEvents() const { return FEvents->Timers + FPresentedAtOnce; }
    long long PaintEvents() const { return FEvents->Paints; }
    // A full repaint of the panel: a repaint request, then the turn of the
    // event loop that paints and flushes it.
    void Repaint();

private:
    struct EventCounter : QObject
    {
        long long Timers { 0 };
        long long Paints { 0 };
        bool eventFilter(QObject*, QEvent* event) override
        {
            Timers += event->type() == QEvent::Timer;
            Paints += event->type() == QEvent::Paint;
            return false;
        }
    };

    Matrix FMatrix;
    long long FPresentedAtOnce { 0 };
    std::unique_ptr<EventCounter> FEvents { std::make_unique<EventCounter>() };
    std::unique_ptr<QWidget> FWindow;
    TPanneau* FPanel { nullptr };
};

// Shows `window` and waits until it is exposed and its first paint is done.
void ShowAndSettle(QWidget& window);
