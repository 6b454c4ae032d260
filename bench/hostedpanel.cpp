/*
 * Hosts a panel in a shown window and counts its timer and paint events. The constructor binds the
 * matrix, sizes the window to the panel and waits for it to settle before counting starts. After
 * that, ticks alternate with Present, which turns the event loop.
 */
#include "hostedpanel.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

using namespace Panneau;

void ShowAndSettle(QWidget& window)
{
    window.show();
    QElapsedTimer waited;
    waited.start();
    // windowHandle() is null until the native window exists; after 5 s the wait ends even if
    // unexposed.
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Let the queued showing of child controls and the first paint through.
    waited.restart();
    while (waited.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    window.repaint();
}

HostedPanel::HostedPanel(int colCount, int rowCount, int spotSize, Matrix matrix)
    : FMatrix(std::move(matrix))
    , FWindow(std::make_unique<QWidget>())
{
    FPanel = new TPanneau();
    FPanel->SetColCount(colCount);
    FPanel->SetRowCount(rowCount);
    FPanel->SetColWidth(spotSize);
    FPanel->SetRowHeight(spotSize);
    // The panel gets a pointer into FMatrix, whose bytes must therefore not be reallocated while
    // it is bound.
    FPanel->SetData(FMatrix.Bytes.data(), FMatrix.Width, FMatrix.Height);
    FPanel->SetParent(FWindow.get());
    FWindow->resize(FPanel->Width(), FPanel->Height());
    ShowAndSettle(*FWindow);
    // Installed last, so start-up paints are not counted.
    FPanel->installEventFilter(FEvents.get());
}

HostedPanel::~HostedPanel()
{
    FPanel->removeEventFilter(FEvents.get());
}

void HostedPanel::Present()
{
    // A tick that presented at once leaves no presenter timer queued.
    if (QAbstractEventDispatcher::instance()->registeredTimers(FPanel).isEmpty())
        ++FPresentedAtOnce;
    // Must follow the timer check, since this turn can deliver the queued timer, which the filter
    // then counts.
    QCoreApplication::processEvents();
}

void HostedPanel::Repaint()
{
    FPanel->Invalidate();
    QCoreApplication::processEvents();
}
