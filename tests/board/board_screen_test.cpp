// The board's picture, /api/screen.png, is the board as its window shows
// it: drawn in the board file's whole look (round spots, unlit dots, the
// glow), equal pixel for pixel to the item that shows the board, where
// ?look=flat gives the plain board that readers of spots take.

#include "board_process.h"
#include "../quick_fixture.h"

#include <panneau/panelgeometry.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Panneau;

namespace {

constexpr int Cols = 24;
constexpr int Rows = 8;
constexpr int Spot = 4;
const QColor Lit(255, 176, 0);
const QColor Unlit(60, 40, 14);
const QColor Back(16, 16, 16);
const QColor Grid(0, 0, 0);

const QByteArray BoardFile = R"({
    "width": 24, "height": 8, "spot": {"width": 4, "height": 4},
    "look": {"spot": "#ffb000", "background": "#101010", "grid": "#000000", "unlit": "#3c280e",
             "shape": "round", "glow": true},
    "zones": [{"name": "main"}]
})";

QImage Screen(const TBoardProcess& board, const QString& query = QString())
{
    const TReply reply = Request("GET", board.Url(QStringLiteral("/api/screen.png") + query));
    EXPECT_EQ(reply.Status, 200) << reply.Body.toStdString();
    return QImage::fromData(reply.Body, "PNG").convertToFormat(QImage::Format_RGB32);
}

// The first spot whose pixels differ between the two pictures, as
// "col,row at x,y", or "" when every spot and every grid pixel match.
std::string FirstDifferentSpot(const QImage& a, const QImage& b, QPoint bOrigin)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if ((a.pixel(x, y) & 0xFFFFFF) == (b.pixel(bOrigin + QPoint(x, y)) & 0xFFFFFF))
                continue;
            const auto spot = PanelGeometry::spotAt(QPoint(x, y), Cols, Rows, Spot, Spot);
            return (spot ? std::to_string(spot->x()) + "," + std::to_string(spot->y()) : std::string("grid")) + " at "
                + std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

}

TEST(BoardScreen, ThePictureIsTheBoardAsItsItemShowsIt)
{
    QTemporaryDir dir;
    TBoardProcess board({ QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--state"),
                          QDir(dir.path()).filePath(QStringLiteral("state.json")), QStringLiteral("--board"),
                          WriteFile(dir, QStringLiteral("board.json"), BoardFile) });
    ASSERT_TRUE(board.Started()) << board.StandardError().toStdString();
    ASSERT_EQ(Request("POST", board.Url(QStringLiteral("/api/zones/main/messages")),
                      R"({"text": "HI", "entry": "print", "pause": 60000})").Status, 201);

    // The plain board tells which spots are lit: their centres show the
    // spot colour, every other spot the background.
    std::vector<std::uint8_t> bytes(Cols * Rows);
    ASSERT_TRUE(WaitFor([&] {
        const QImage flat = Screen(board, QStringLiteral("?look=flat"));
        int lit = 0;
        for (int row = 0; row < Rows; ++row)
            for (int col = 0; col < Cols; ++col) {
                const TRect r = PanelGeometry::spotRect(col, row, Spot, Spot);
                const bool on = QColor(flat.pixel(r.Left + 1, r.Top + 1)) == Lit;
                bytes[std::size_t(row * Cols + col)] = on;
                lit += on;
            }
        return lit > 10;
    })) << "the message did not show";
    const QImage whole = Screen(board);
    ASSERT_EQ(whole.size(), QSize(int(PanelGeometry::extent(Cols, Spot)), int(PanelGeometry::extent(Rows, Spot))));
    // The look is drawn: an unlit spot shows its dot, not the background.
    const std::size_t unlitSpot = std::size_t(std::find(bytes.begin(), bytes.end(), 0) - bytes.begin());
    const TRect dark = PanelGeometry::spotRect(int(unlitSpot % Cols), int(unlitSpot / Cols), Spot, Spot);
    EXPECT_EQ(QColor(whole.pixel(dark.Left + 1, dark.Top + 1)), Unlit);

    // The same board on an item in a window, at a display scale of 1.
    QuickScene scene("panel_scene.qml");
    TDotMatrixItem* item = scene.Panel();
    item->setColWidth(Spot);
    item->setRowHeight(Spot);
    item->setColCount(Cols);
    item->setRowCount(Rows);
    item->setSpotColor(Lit);
    item->setBackGroundColor(Back);
    item->setGridColor(Grid);
    item->setUnlitColor(Unlit);
    item->setSpotShape(Panneau::Round);
    item->setGlow(true);
    item->setData(bytes.data(), Cols, Rows);
    scene.Frame();
    ASSERT_EQ(scene.View().effectiveDevicePixelRatio(), 1.0);
    EXPECT_EQ(FirstDifferentSpot(whole, scene.Screen(), QPoint(7, 5)), "");

    // Only "flat" names another look.
    const TReply wrong = Request("GET", board.Url(QStringLiteral("/api/screen.png?look=round")));
    EXPECT_EQ(wrong.Status, 400);
    EXPECT_EQ(wrong.Json()[QStringLiteral("field")].toString(), QStringLiteral("look"));
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
