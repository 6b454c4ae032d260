#pragma once

#include <panneau/panneau.h>

#include <QImage>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

// A shown host window to put controls in, with what Qt really drew in it.
class HostWindow
{
public:
    explicit HostWindow(QSize size = QSize(400, 200));
    ~HostWindow();
    QWidget* Widget() const { return FWidget.get(); }
    // Lets pending paints and presentations run.
    void Settle() const;
    // The window's pixels as they stand in Qt's backing store (what the
    // screen shows), in window coordinates.
    QImage Screen() const;

private:
    std::unique_ptr<QWidget> FWidget;
};

// Reads back a control's pixels as letters: 'G' grid, 'S' spot, 'B'
// background, '?' anything else; one string per pixel row.
std::vector<std::string> PixelMap(const QImage& screen, const QRect& area, const TPanneau& panel);

// Counts the repaint requests that a panel makes.
class SpyPanneau : public TPanneau
{
public:
    using TPanneau::TPanneau;
    std::vector<QRect> Requests;
    int PaintCount { 0 };

protected:
    void InvalidateRect(const QRect& rectOnParent) override
    {
        Requests.push_back(rectOnParent);
        TPanneau::InvalidateRect(rectOnParent);
    }
    void Paint() override
    {
        ++PaintCount;
        TPanneau::Paint();
    }
};
