// PixelOutput in QML, on a DotMatrix whose bytes QML sets: its frames
// caught on loopback as a DDP display would take them.
#include "ddpframes.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUdpSocket>

#include <memory>

namespace {

TEST(PixelOutputQml, DrivesTheDotMatrixItIsGiven)
{
    QUdpSocket display;
    // Port 0 lets the system pick a free one. The socket is bound before the QML is built because
    // the port goes into its text, and an early frame can then wait in the socket.
    ASSERT_TRUE(display.bind(QHostAddress::LocalHost, 0));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QStringLiteral(R"(
        import QtQuick
        import Panneau
        import Panneau.Leds
        Item {
            property alias output: output
            DotMatrix {
                id: board
                colCount: 3; rowCount: 2
                spotColor: "#102030"
                Component.onCompleted: setBytes([1, 0, 0, 0, 0, 1], 3, 2)
            }
            PixelOutput {
                id: output
                board: board
                host: "127.0.0.1"
                port: %1
                startCorner: Leds.BottomRight
                colorOrder: Leds.BGR
            }
        })").arg(display.localPort()).toUtf8(), QUrl());
    // Declared after the engine and the component, the root is destroyed before them. create()
    // returns null when the QML fails, and errorString() then has the reason.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    const QByteArray frame = NextFrame(display, 3000);
    // From the bottom right: the lit spot at 2,1 first, then 0,0 last.
    const QByteArray lit("\x30\x20\x10", 3), dark(3, '\0');
    // The strand visits 2,1 then 1,1 and 0,1, then 2,0 to 0,0. #102030 in BGR is 30 20 10, and 6
    // LEDs make 18 bytes.
    EXPECT_EQ(frame, lit + dark + dark + dark + dark + lit);
}

TEST(PixelOutputQml, ABoardThatIsNoDotMatrixIsRefused)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Panneau.Leds
        Item {
            property alias output: output
            Rectangle { id: other }
            PixelOutput { id: output; board: other }
        })", QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* output = root->property("output").value<QObject*>();
    ASSERT_TRUE(output);
    // A wrong type does not fail the component; the board property just reads as null.
    EXPECT_EQ(output->property("board").value<QObject*>(), nullptr);
}

}

int main(int argc, char** argv)
{
    // Qt Quick needs a QGuiApplication, and it has to exist before the first test runs.
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
