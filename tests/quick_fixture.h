#pragma once

#include <panneau/dotmatrixitem.h>

#include <QImage>
#include <QQuickView>
#include <QString>
#include <memory>

// A QML scene from tests/qml, shown in a window on the platform the test
// runs on, with what its frames put on the screen.
class QuickScene
{
public:
    explicit QuickScene(const QString& fileName);
    ~QuickScene();
    QQuickView& View() const { return *FView; }
    // The item named `name` in the scene; fails the test when it is missing.
    TDotMatrixItem* Panel(const char* name = "panel") const;
    // Renders the frame that pending changes asked for and waits until it
    // is on the screen.
    void Frame() const;
    // The window's pixels as the last frame left them, in window coordinates.
    QImage Screen() const;

private:
    std::unique_ptr<QQuickView> FView;
};

// Where tests/qml lies.
QString SceneFile(const QString& fileName);
