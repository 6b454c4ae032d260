#include "clockwindow.h"

#include "clockface.h"

#include <panneau/panneau.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

constexpr int ScrollIntervalMs = 80;
constexpr const char* TimeFormat = "hh:mm:ss";

struct ColourScheme
{
    const char* Name;
    QColor Spot;
    QColor BackGround;
};

const ColourScheme Schemes[] = {
    { QT_TRANSLATE_NOOP("ClockWindow", "Amber"), QColor(255, 176, 0), QColor(48, 24, 0) },
    { QT_TRANSLATE_NOOP("ClockWindow", "Green"), QColor(0, 255, 0), QColor(0, 128, 0) },
    { QT_TRANSLATE_NOOP("ClockWindow", "Red"), QColor(255, 0, 0), QColor(64, 0, 0) },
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
    FPanel->setColWidth(4);
    FPanel->setRowHeight(4);
    FPanel->setColCount(FMatrixWidth);
    FPanel->setRowCount(ClockFace::Rows);
    FPanel->setGridColor(Qt::black);
    // A step that fails (no memory for a row buffer) stops the clock and
    // says why, rather than ending the program.
    connect(FPanel, &TPanneau::errorOccurred, this, [this](const QString& message) {
        FTimer.stop();
        statusBar()->showMessage(tr("The clock stopped: %1").arg(message));
    });

    // The directions in the order of TPanneau::ScrollDirection.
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
    const auto direction = TPanneau::ScrollDirection(FDirection->currentIndex());
    FPanel->step(direction);
    switch (direction) {
    case TPanneau::ScrollLeft: --FShiftX; break;
    case TPanneau::ScrollRight: ++FShiftX; break;
    case TPanneau::ScrollUp: --FShiftY; break;
    case TPanneau::ScrollDown: ++FShiftY; break;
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
    FPanel->setSpotColor(Schemes[scheme].Spot);
    FPanel->setBackGroundColor(Schemes[scheme].BackGround);
}
