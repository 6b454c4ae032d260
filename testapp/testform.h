/*
 * Declares a form whose parts are reached by name: components are published as properties and
 * handlers as invokable methods, so the meta-object can fill the first and call the second. The
 * handlers share two pieces of state, the direction that the buttons write and the tick reads, and
 * the banner matrix that lives from FormCreate to FormDestroy.
 */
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
class TfrmTest : public Panneau::TForm
{
    Q_OBJECT
    Q_PROPERTY(Panneau::TTimer* Timer MEMBER Timer)
    Q_PROPERTY(Panneau::TScrollBar* ScrollBar1 MEMBER ScrollBar1)
    Q_PROPERTY(Panneau::TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(Panneau::TLabel* Label2 MEMBER Label2)
    Q_PROPERTY(Panneau::TSpeedButton* SpeedButton1 MEMBER SpeedButton1)
    Q_PROPERTY(Panneau::TSpeedButton* SpeedButton2 MEMBER SpeedButton2)
    Q_PROPERTY(Panneau::TSpeedButton* SpeedButton3 MEMBER SpeedButton3)
    Q_PROPERTY(Panneau::TSpeedButton* SpeedButton4 MEMBER SpeedButton4)
    Q_PROPERTY(Panneau::TPanel* Panel1 MEMBER Panel1)
    Q_PROPERTY(Panneau::TLabel* Label3 MEMBER Label3)
    Q_PROPERTY(Panneau::TLabel* Label4 MEMBER Label4)
    Q_PROPERTY(Panneau::TPanel* Panel2 MEMBER Panel2)
    Q_PROPERTY(Panneau::TPanel* Panel3 MEMBER Panel3)
    Q_PROPERTY(Panneau::TLabel* Label5 MEMBER Label5)
    Q_PROPERTY(Panneau::TColorDialog* ColorDialog1 MEMBER ColorDialog1)
    Q_PROPERTY(TPanneau* Panneau MEMBER Panneau)
    Q_PROPERTY(Panneau::TScrollBar* ScrollBar2 MEMBER ScrollBar2)
    Q_PROPERTY(Panneau::TLabel* Label6 MEMBER Label6)
    Q_PROPERTY(Panneau::TLabel* Label7 MEMBER Label7)
    Q_PROPERTY(Panneau::TScrollBar* ScrollBar3 MEMBER ScrollBar3)
    Q_PROPERTY(Panneau::TLabel* Label8 MEMBER Label8)
    Q_PROPERTY(Panneau::TLabel* Label9 MEMBER Label9)

public:
    // Q_INVOKABLE lets the form be created through its meta-object as well as with new.
    Q_INVOKABLE explicit TfrmTest(Panneau::TComponent* owner = nullptr);

    // Every component pointer starts null. Each field has a property of the same name above, and
    // the two must be kept in step for the component to be reachable by name.
    Panneau::TTimer* Timer { nullptr };
    Panneau::TScrollBar* ScrollBar1 { nullptr };
    Panneau::TLabel* Label1 { nullptr };
    Panneau::TLabel* Label2 { nullptr };
    // The button numbers do not follow the direction codes: buttons 1, 2, 3 and 4 choose left, up,
    // down and right, which are codes 0, 2, 3 and 1.
    Panneau::TSpeedButton* SpeedButton1 { nullptr };
    Panneau::TSpeedButton* SpeedButton2 { nullptr };
    Panneau::TSpeedButton* SpeedButton3 { nullptr };
    Panneau::TSpeedButton* SpeedButton4 { nullptr };
    // A swatch for the grid colour; Panel2 stands for the spots and Panel3 for the background.
    Panneau::TPanel* Panel1 { nullptr };
    Panneau::TLabel* Label3 { nullptr };
    Panneau::TLabel* Label4 { nullptr };
    Panneau::TPanel* Panel2 { nullptr };
    Panneau::TPanel* Panel3 { nullptr };
    Panneau::TLabel* Label5 { nullptr };
    Panneau::TColorDialog* ColorDialog1 { nullptr };
    // This member shares its name with the namespace. Panneau::TLabel and the like still compile
    // inside the class because a name before :: is looked up only among namespaces, types and
    // templates.
    TPanneau* Panneau { nullptr };
    Panneau::TScrollBar* ScrollBar2 { nullptr };
    Panneau::TLabel* Label6 { nullptr };
    Panneau::TLabel* Label7 { nullptr };
    Panneau::TScrollBar* ScrollBar3 { nullptr };
    Panneau::TLabel* Label8 { nullptr };
    Panneau::TLabel* Label9 { nullptr };

    // The direction code of the next tick: 0 left, 1 right, 2 up, 3 down.
    std::uint8_t CurrentDirection() const { return Direction; }
    // The banner matrix the form owns; null before FormCreate, after a
    // failed allocation and after FormDestroy.
    const std::uint8_t* Banner() const { return BannerData; }

    // The handlers can be called by name at run time, so renaming one may break a caller without
    // any compile error.
    Q_INVOKABLE void FormCreate(Panneau::TComponent* Sender);
    Q_INVOKABLE void FormDestroy(Panneau::TComponent* Sender);
    Q_INVOKABLE void TimerTimer(Panneau::TComponent* Sender);
    Q_INVOKABLE void ScrollBar1Change(Panneau::TComponent* Sender);
    Q_INVOKABLE void SpeedButton1Click(Panneau::TComponent* Sender);
    Q_INVOKABLE void SpeedButton4Click(Panneau::TComponent* Sender);
    Q_INVOKABLE void SpeedButton2Click(Panneau::TComponent* Sender);
    Q_INVOKABLE void SpeedButton3Click(Panneau::TComponent* Sender);
    Q_INVOKABLE void Panel3DblClick(Panneau::TComponent* Sender);
    Q_INVOKABLE void Panel1DblClick(Panneau::TComponent* Sender);
    Q_INVOKABLE void Panel2DblClick(Panneau::TComponent* Sender);
    Q_INVOKABLE void ScrollBar2Change(Panneau::TComponent* Sender);
    Q_INVOKABLE void ScrollBar3Change(Panneau::TComponent* Sender);

private:
    // Read afresh on every tick, so a click takes effect at the next one.
    std::uint8_t Direction { 0 };
    // FormCreate stores a new matrix here without releasing an earlier one, so a second call needs
    // FormDestroy before it.
    std::uint8_t* BannerData { nullptr };
};

// The program's one form.
extern TfrmTest* frmTest;
