// TPixelOutput on the widget: the matrix its owner lends the panel and
// changes in place reaches a DDP display on loopback.
#include <panneau/color.h>
#include <panneau/panneau.h>
#include <panneau/pixeloutput.h>

#include "ddpframes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUdpSocket>

#include <memory>

namespace {

TEST(PixelOutputWidget, SendsTheMatrixItsOwnerChangesInPlace)
{
    QUdpSocket display;
    ASSERT_TRUE(display.bind(QHostAddress::LocalHost, 0));
    auto panel = std::make_unique<TPanneau>(nullptr);
    panel->SetColCount(3);
    panel->SetRowCount(1);
    panel->SetSpotColor(Panneau::RGBToColor(1, 2, 3));
    std::uint8_t matrix[3] = { 1, 0, 0 };
    panel->SetData(matrix, 3, 1);
    // Owned by the panel, as a program would have it.
    auto* output = new TPixelOutput(panel.get(), panel.get());
    output->setHost(QStringLiteral("127.0.0.1"));
    output->setPort(display.localPort());
    const QByteArray lit("\x01\x02\x03", 3), dark(3, '\0');
    EXPECT_EQ(NextFrame(display, 3000), lit + dark + dark);
    matrix[2] = 1;
    EXPECT_EQ(NextFrame(display, 3000), lit + dark + lit);
    // The panel goes, and its output with it: no keep-alive frame follows.
    panel.reset();
    EXPECT_TRUE(NextFrame(display, TPixelOutput::KeepAliveMs + 500).isEmpty());
}

}
