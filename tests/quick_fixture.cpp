/*
 * Shows a QML scene in a window and gives tests its items and pixels. Failed checks are recorded
 * without stopping the test, so a scene that did not load makes Panel return null.
 */
#include "quick_fixture.h"

#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace Panneau;

QString SceneFile(const QString& fileName)
{
    return QStringLiteral(PANNEAU_TEST_QML_DIR "/") + fileName;
}

QuickScene::QuickScene(const QString& fileName)
    : FView(std::make_unique<QQuickView>())
{
    FView->setSource(QUrl::fromLocalFile(SceneFile(fileName)));
    EXPECT_EQ(FView->status(), QQuickView::Ready) << FView->errors().value(0).toString().toStdString();
    FView->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(FView.get()));
    Frame();
}

QuickScene::~QuickScene() = default;

TDotMatrixItem* QuickScene::Panel(const char* name) const
{
    auto* panel = FView->rootObject() ? FView->rootObject()->findChild<TDotMatrixItem*>(name) : nullptr;
    EXPECT_NE(panel, nullptr) << "no DotMatrix named " << name;
    return panel;
}

void QuickScene::Frame() const
{
    // The spy has to exist before update() asks for a frame, or the swap could pass unseen and the
    // wait run its full 2000 ms.
    QSignalSpy swapped(FView.get(), &QQuickWindow::frameSwapped);
    FView->update();
    EXPECT_TRUE(swapped.wait(2000)) << "no frame";
}

QImage QuickScene::Screen() const
{
    return FView->screen()->grabWindow(FView->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
