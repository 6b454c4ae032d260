#include "clockwindow.h"

#include "clockface.h"

#include <panneau/panneau.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int ScrollIntervalMs = 80;
constexpr const char* TimeFormat = "hh:mm:ss";

// ScrollData's direction codes, in the order the combo box lists them.
enum Direction : std::uint8_t { Left = 0, Right = 1, Up = 2, Down = 3 };

struct ColourScheme
{
    const char* Name;
    TColor Spot;
    TColor BackGround;
};

const ColourScheme Schemes[] = {
    { QT_TRANSLATE_NOOP("ClockWindow", "Amber"), RGBToColor(255, 176, 0), RGBToColor(48, 24, 0) },
    { QT_TRANSLATE_NOOP("ClockWindow", "Green"), clLime, clGreen },
    { QT_TRANSLATE_NOOP("ClockWindow", "Red"), clRed, RGBToColor(64, 0, 0) },
};

}

ClockWindow::ClockWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(tr("Panneau clock"));

    // Room for the time and a gap of the same width before it comes round again.
    FMatrixWidth = 2 * ClockFace::TextWidth(TimeFormat);
    FMatrix.assign(std::size_t(FMatrixWidth) * ClockFace::Rows, 0);

    FPanel = new TPanneau;
    FPanel->SetColWidth(4);
    FPanel->SetRowHeight(4);
    FPanel->SetColCount(FMatrixWidth);
    FPanel->SetRowCount(ClockFace::Rows);
    FPanel->SetGridColor(clBlack);

    FDirection = new QComboBox;
    FDirection->addItems({ tr("Left"), tr("Right"), tr("Up"), tr("Down") });
    FColours = new QComboBox;
    for (const ColourScheme& scheme : Schemes)
        FColours->addItem(tr(scheme.Name));
    connect(FColours, &QComboBox::currentIndexChanged, this, &ClockWindow::ApplyColours);
    ApplyColours(0);

    auto* controls = new QFormLayout;
    controls->addRow(tr("Direction:"), FDirection);
    controls->addRow(tr("Colours:"), FColours);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(new QLabel(tr("The time, on a TPanneau:")));
    layout->addWidget(FPanel);
    layout->addLayout(controls);
    layout->addStretch();
    setCentralWidget(central);

    DrawTime(QTime::currentTime());
    FPanel->SetData(FMatrix.data(), FMatrixWidth, ClockFace::Rows);

    connect(&FTimer, &QTimer::timeout, this, &ClockWindow::Tick);
    FTimer.start(ScrollIntervalMs);
}

ClockWindow::~ClockWindow()
{
    // The panel outlives this object's members; it must not keep a
    // pointer into the matrix that goes first.
    FPanel->SetData(nullptr, 0, 0);
}

void ClockWindow::Tick()
{
    const auto direction = Direction(FDirection->currentIndex());
    FPanel->ScrollData(direction);
    switch (direction) {
    case Left: --FShiftX; break;
    case Right: ++FShiftX; break;
    case Up: --FShiftY; break;
    case Down: ++FShiftY; break;
    }
    FShiftX %= FMatrixWidth;
    FShiftY %= ClockFace::Rows;

    const QTime now = QTime::currentTime();
    if (now.second() != FShownTime.second())
        DrawTime(now);
}

void ClockWindow::DrawTime(const QTime& time)
{
    FShownTime = time;
    // Drawing rewrites the bytes in place: the panel shows them at its next
    // scroll or paint, and the binding stays as it is.
    ClockFace::Draw(FMatrix.data(), FMatrixWidth, time.toString(TimeFormat).toStdString(), FShiftX, FShiftY);
}

void ClockWindow::ApplyColours(int scheme)
{
    FPanel->SetSpotColor(Schemes[scheme].Spot);
    FPanel->SetBackGroundColor(Schemes[scheme].BackGround);
}
