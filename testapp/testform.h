#pragma once

#include <panneau/colordialog.h>
#include <panneau/form.h>
#include <panneau/label.h>
#include <panneau/bevelpanel.h>
#include <panneau/panneau.h>
#include <panneau/scrollbar.h>
#include <panneau/speedbutton.h>
#include <panneau/timer.h>

#include <cstdint>

// The test window: a panel running a banner, with buttons for the
// direction, scroll bars for the speed and the spot size, and swatches
// that set the panel's colours through a colour dialog. Its components
// come from its stored description.
class TfrmTest : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TTimer* Timer MEMBER Timer)
    Q_PROPERTY(TScrollBar* ScrollBar1 MEMBER ScrollBar1)
    Q_PROPERTY(TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(TLabel* Label2 MEMBER Label2)
    Q_PROPERTY(TSpeedButton* SpeedButton1 MEMBER SpeedButton1)
    Q_PROPERTY(TSpeedButton* SpeedButton2 MEMBER SpeedButton2)
    Q_PROPERTY(TSpeedButton* SpeedButton3 MEMBER SpeedButton3)
    Q_PROPERTY(TSpeedButton* SpeedButton4 MEMBER SpeedButton4)
    Q_PROPERTY(TPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(TLabel* Label3 MEMBER Label3)
    Q_PROPERTY(TLabel* Label4 MEMBER Label4)
    Q_PROPERTY(TPanel* Panel2 MEMBER Panel2)
    Q_PROPERTY(TPanel* Panel3 MEMBER Panel3)
    Q_PROPERTY(TLabel* Label5 MEMBER Label5)
    Q_PROPERTY(TColorDialog* ColorDialog1 MEMBER ColorDialog1)
    Q_PROPERTY(TPanneau* Panneau MEMBER Panneau)
    Q_PROPERTY(TScrollBar* ScrollBar2 MEMBER ScrollBar2)
    Q_PROPERTY(TLabel* Label6 MEMBER Label6)
    Q_PROPERTY(TLabel* Label7 MEMBER Label7)
    Q_PROPERTY(TScrollBar* ScrollBar3 MEMBER ScrollBar3)
    Q_PROPERTY(TLabel* Label8 MEMBER Label8)
    Q_PROPERTY(TLabel* Label9 MEMBER Label9)

public:
    Q_INVOKABLE explicit TfrmTest(TComponent* owner = nullptr);

    TTimer* Timer { nullptr };
    TScrollBar* ScrollBar1 { nullptr };
    TLabel* Label1 { nullptr };
    TLabel* Label2 { nullptr };
    TSpeedButton* SpeedButton1 { nullptr };
    TSpeedButton* SpeedButton2 { nullptr };
    TSpeedButton* SpeedButton3 { nullptr };
    TSpeedButton* SpeedButton4 { nullptr };
    TPanel* Panel1 { nullptr };
    TLabel* Label3 { nullptr };
    TLabel* Label4 { nullptr };
    TPanel* Panel2 { nullptr };
    TPanel* Panel3 { nullptr };
    TLabel* Label5 { nullptr };
    TColorDialog* ColorDialog1 { nullptr };
    TPanneau* Panneau { nullptr };
    TScrollBar* ScrollBar2 { nullptr };
    TLabel* Label6 { nullptr };
    TLabel* Label7 { nullptr };
    TScrollBar* ScrollBar3 { nullptr };
    TLabel* Label8 { nullptr };
    TLabel* Label9 { nullptr };

    // The direction code of the next tick: 0 left, 1 right, 2 up, 3 down.
    std::uint8_t CurrentDirection() const { return Direction; }
    // The banner matrix the form owns; null before FormCreate, after a
    // failed allocation and after FormDestroy.
    const std::uint8_t* Banner() const { return BannerData; }

    Q_INVOKABLE void FormCreate(TComponent* Sender);
    Q_INVOKABLE void FormDestroy(TComponent* Sender);
    Q_INVOKABLE void TimerTimer(TComponent* Sender);
    Q_INVOKABLE void ScrollBar1Change(TComponent* Sender);
    Q_INVOKABLE void SpeedButton1Click(TComponent* Sender);
    Q_INVOKABLE void SpeedButton4Click(TComponent* Sender);
    Q_INVOKABLE void SpeedButton2Click(TComponent* Sender);
    Q_INVOKABLE void SpeedButton3Click(TComponent* Sender);
    Q_INVOKABLE void Panel3DblClick(TComponent* Sender);
    Q_INVOKABLE void Panel1DblClick(TComponent* Sender);
    Q_INVOKABLE void Panel2DblClick(TComponent* Sender);
    Q_INVOKABLE void ScrollBar2Change(TComponent* Sender);
    Q_INVOKABLE void ScrollBar3Change(TComponent* Sender);

private:
    std::uint8_t Direction { 0 };
    std::uint8_t* BannerData { nullptr };
};

// The program's one form.
extern TfrmTest* frmTest;
