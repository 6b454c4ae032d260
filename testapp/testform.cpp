/*
 * Runs the demo window: creation builds the banner matrix and hands it to the panel, and each
 * timer tick then scrolls it one step in the direction last chosen. The direction buttons only
 * store a code, while the scroll bars and colour swatches act on the timer or the panel at once.
 */
#include "testform.h"

#include "banner.h"
#include <panneau/classregistry.h>
#include <panneau/heap.h>

using namespace Panneau;

TfrmTest* frmTest = nullptr;

namespace {

// The trailing space is part of the banner: it ends the matrix with six more blank columns.
const char* const BannerText = "MORTANDELQUISTARB IS WATCHING YOU ";

}

TfrmTest::TfrmTest(TComponent* owner)
    : TForm(owner)
{
    // Registered ahead of InitializeForm, so that the class is known by the time the form is set
    // up.
    RegisterComponentClass(TPanneau::staticMetaObject);
    InitializeForm();
}

void TfrmTest::FormCreate(TComponent*)
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    BuildBanner(BannerText, BannerData, width, height);
    Panneau->SetData(BannerData, width, height);
    Direction = Panneau::ScrollLeft;
}

void TfrmTest::FormDestroy(TComponent*)
{
    HeapRelease(BannerData);
    // Cleared so that Banner() reports no matrix rather than a freed one.
    BannerData = nullptr;
}

void TfrmTest::TimerTimer(TComponent*)
{
    Panneau->ScrollData(Direction);
}

void TfrmTest::ScrollBar1Change(TComponent*)
{
    Label1->SetCaption(QString::number(ScrollBar1->Position()));
    // The position is the interval itself, so a higher one scrolls more slowly.
    Timer->SetInterval(ScrollBar1->Position());
}

void TfrmTest::SpeedButton1Click(TComponent*)
{
    Direction = Panneau::ScrollLeft;
}

void TfrmTest::SpeedButton4Click(TComponent*)
{
    Direction = Panneau::ScrollRight;
}

void TfrmTest::SpeedButton2Click(TComponent*)
{
    Direction = Panneau::ScrollUp;
}

void TfrmTest::SpeedButton3Click(TComponent*)
{
    Direction = Panneau::ScrollDown;
}

void TfrmTest::Panel3DblClick(TComponent*)
{
    if (!ColorDialog1->Execute())
        return;
    Panel3->SetColor(ColorDialog1->Color());
    Panneau->SetBackGroundColor(ColorDialog1->Color());
}

void TfrmTest::Panel1DblClick(TComponent*)
{
    if (!ColorDialog1->Execute())
        return;
    Panel1->SetColor(ColorDialog1->Color());
    Panneau->SetGridColor(ColorDialog1->Color());
}

void TfrmTest::Panel2DblClick(TComponent*)
{
    if (!ColorDialog1->Execute())
        return;
    Panel2->SetColor(ColorDialog1->Color());
    Panneau->SetSpotColor(ColorDialog1->Color());
}

void TfrmTest::ScrollBar2Change(TComponent*)
{
    Label7->SetCaption(QString::number(ScrollBar2->Position()));
    Panneau->SetColWidth(ScrollBar2->Position());
}

void TfrmTest::ScrollBar3Change(TComponent*)
{
    Label9->SetCaption(QString::number(ScrollBar3->Position()));
    Panneau->SetRowHeight(ScrollBar3->Position());
}
