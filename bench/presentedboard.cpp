/*
 * Draws a matrix spot by spot on a graphic control's canvas in a shown window, with drawing and
 * presenting as separate calls. Draw works outside a paint event, Present passes that drawing on,
 * and Shown grabs the window to compare its first spot with the matrix.
 */
#include "presentedboard.h"

#include "hostedpanel.h"

#include <QScreen>
#include <algorithm>

class PresentedBoard::Board : public TGraphicControl
{
public:
    // The counts are cut to the matrix so that DrawSpots never reads past it, while the control
    // keeps the full size asked for.
    Board(int colCount, int rowCount, int spotSize, const Matrix& matrix)
        : TGraphicControl(nullptr)
        , FColCount(std::min(colCount, matrix.Width))
        , FRowCount(std::min(rowCount, matrix.Height))
        , FSpotSize(spotSize)
        , FMatrix(matrix)
    {
        resize(colCount * (spotSize + 1) + 1, rowCount * (spotSize + 1) + 1);
    }

    // Sets the brush for every spot, lit or not, and leaves the grid lines as Paint filled them.
    void DrawSpots()
    {
        TCanvas* canvas = Canvas();
        const int pitch = FSpotSize + 1;
        for (int r = 0; r < FRowCount; ++r) {
            const std::uint8_t* row = FMatrix.Bytes.data() + std::size_t(r) * std::size_t(FMatrix.Width);
            for (int c = 0; c < FColCount; ++c) {
                canvas->Brush()->SetColor(row[c] != 0 ? Lit : Unlit);
                const int left = c * pitch + 1, top = r * pitch + 1;
                canvas->FillRect({ left, top, left + FSpotSize, top + FSpotSize });
            }
        }
    }

    static constexpr TColor Lit = 0x00FF00;
    static constexpr TColor Unlit = 0x008000;

protected:
    // Black goes down first, because DrawSpots leaves the lines between spots untouched.
    void Paint() override
    {
        TCanvas* canvas = Canvas();
        canvas->Brush()->SetColor(0);
        canvas->FillRect(canvas->ClipRect());
        DrawSpots();
    }

private:
    int FColCount;
    int FRowCount;
    int FSpotSize;
    // A reference, so the matrix must outlive every drawing.
    const Matrix& FMatrix;
};

PresentedBoard::PresentedBoard(int colCount, int rowCount, int spotSize, Matrix matrix)
    : FMatrix(std::move(matrix))
    , FWindow(std::make_unique<QWidget>())
{
    // Takes the member, since the parameter has already been moved from.
    FBoard = new Board(colCount, rowCount, spotSize, FMatrix);
    FBoard->setParent(FWindow.get());
    FWindow->resize(FBoard->size());
    ShowAndSettle(*FWindow);
}

PresentedBoard::~PresentedBoard() = default;

void PresentedBoard::Draw()
{
    FBoard->DrawSpots();
}

void PresentedBoard::Present()
{
    FBoard->PresentDrawing();
}

bool PresentedBoard::Shown() const
{
    // The first spot, as the screen shows it.
    const QImage image = FWindow->screen()->grabWindow(FWindow->winId()).toImage();
    // Pixel 0 is a grid line both ways, so the first spot starts at (1, 1).
    const QPoint spot = FBoard->mapTo(FWindow.get(), QPoint(1, 1));
    // Also covers an empty grab, which has no valid point.
    if (!image.valid(spot))
        return false;
    const QRgb expected = FMatrix.Bytes.empty() || FMatrix.Bytes[0] == 0 ? 0xFF008000u : 0xFF00FF00u;
    // Alpha is forced to opaque on the grabbed pixel, so only the colour is compared.
    return (image.pixel(spot) | 0xFF000000u) == expected;
}
