#pragma once

#include "matrices.h"
#include <panneau/canvas.h>

#include <QImage>
#include <QSize>
#include <QWidget>
#include <memory>

// Qt's own floor for putting a changed rectangle on the screen inside its
// paint cycle: an opaque widget of a panel's size, shown in a top-level
// window as the panel is, whose paintEvent draws nothing, repainted at
// once with repaint(). Whatever a tick does beyond its drawing, it can do
// no less than this.
//
// With spots given, the paintEvent writes the pixels of those spots, once
// each in one colour (the tick floor's writing), straight into the
// window's store: the floor of a tick that puts its spots on the screen
// where the display server reads the pixels that the paint wrote.
class EmptyRepaint
{
public:
    explicit EmptyRepaint(QSize size);
    EmptyRepaint(int colCount, int rowCount, int spotSize);
    ~EmptyRepaint();
    EmptyRepaint(const EmptyRepaint&) = delete;
    EmptyRepaint& operator=(const EmptyRepaint&) = delete;

    void Repaint();
    long long Paints() const;

private:
    class Blank;
    std::unique_ptr<QWidget> FWindow;
    Blank* FBlank { nullptr };
};

// What a tick drew before it presented inside a paint: the matrix rotated
// one step left and every visible spot drawn by the panel's renderer onto
// an image of the panel's size, with nothing put on the screen.
class SpotsDraw
{
public:
    SpotsDraw(int colCount, int rowCount, int spotSize, Matrix matrix);
    void Run();
    const QImage& Surface() const { return FSurface; }

private:
    int FColCount;
    int FRowCount;
    int FSpotSize;
    Matrix FMatrix;
    QImage FSurface;
    Panneau::TCanvas FCanvas;
};
