#pragma once

#include <QMainWindow>
#include <QTime>
#include <QTimer>

#include <cstdint>
#include <vector>

class QComboBox;
class TPanneau;

// A window with a running clock on a dot-matrix panel: the window owns the
// matrix, binds it to the panel and scrolls it from a timer, redrawing the
// time into it whenever the second changes.
class ClockWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit ClockWindow(QWidget* parent = nullptr);
    ~ClockWindow() override;

private:
    void Tick();
    void DrawTime(const QTime& time);
    void ApplyColours(int scheme);

    TPanneau* FPanel { nullptr };
    QComboBox* FDirection { nullptr };
    QComboBox* FColours { nullptr };
    QTimer FTimer;
    // The picture the panel shows; the panel only borrows it.
    std::vector<std::uint8_t> FMatrix;
    int FMatrixWidth { 0 };
    // How far the picture has scrolled, so that a new time is drawn where
    // the scrolled picture now is.
    int FShiftX { 0 };
    int FShiftY { 0 };
    QTime FShownTime;
};
