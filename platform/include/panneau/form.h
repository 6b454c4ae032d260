#pragma once

#include <panneau/color.h>
#include <panneau/component.h>
#include <panneau/controltypes.h>
#include <panneau/events.h>
#include <panneau/font.h>

#include <QWidget>

namespace Panneau {

// A top-level window built from a stored description. A form class calls
// InitializeForm at the end of its constructor: that reads the
// description named after the class in upper case (":/forms/TFRMMAIN"
// for TfrmMain), creating the components with their values and event
// bindings, and then runs OnCreate. The form's size is that of its client
// area. Destroy runs OnDestroy and then deletes the form with its
// components.
class TForm : public QWidget, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)
    Q_PROPERTY(TNotifyEvent OnCreate READ GetOnCreate WRITE SetOnCreate)
    Q_PROPERTY(TNotifyEvent OnDestroy READ GetOnDestroy WRITE SetOnDestroy)

public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }
    // Dialog and single borders fix the size and drop the minimise and
    // maximise buttons. A window without the button for a state is kept
    // out of that state, also where the window manager offers the button
    // anyway: it comes back at once with its place and size.
    int BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(int style);
    int Position() const { return FPosition; }
    void SetPosition(int position) { FPosition = position; }
    int Left() const { return x(); }
    void SetLeft(int left) { move(left, y()); }
    int Top() const { return y(); }
    void SetTop(int top) { move(x(), top); }
    int ClientWidth() const { return width(); }
    void SetClientWidth(int width);
    int ClientHeight() const { return height(); }
    void SetClientHeight(int height);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TFont* Font() const { return FFont; }
    // The display the layout was made for. Qt scales for other displays
    // itself, so these are kept only for descriptions that store them.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value; }
    int TextHeight() const { return FTextHeight; }
    void SetTextHeight(int value) { FTextHeight = value; }

    TNotifyEvent GetOnCreate() const { return OnCreate; }
    void SetOnCreate(const TNotifyEvent& handler) { OnCreate = handler; }
    TNotifyEvent GetOnDestroy() const { return OnDestroy; }
    void SetOnDestroy(const TNotifyEvent& handler) { OnDestroy = handler; }

    void Show();
    void Close() { close(); }
    // Runs OnDestroy once, while the form and its components are whole,
    // and then deletes the form.
    void Destroy();

    // Reads a description (see ReadFormDescription), applies the keyboard
    // order, then runs OnCreate. Throws EFormReadError when the
    // description cannot be read; an error in OnCreate goes to the event
    // dispatch instead.
    void LoadDescription(const QString& source, const QString& text);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

signals:
    // The window was closed, by its close button or by Close. The program
    // ends when its main form sends this.
    void closed();

protected:
    // Loads the stored description of the form's class, from the
    // program's resources.
    void InitializeForm();

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyTabOrder();
    // The window states that the border offers no button for.
    Qt::WindowStates ForbiddenStates() const;
    void LeaveForbiddenStates();
    // Fixed for the borders that cannot be dragged.
    void ResizeClient(int width, int height);

    TFont* FFont;
    int FBorderStyle { bsSizeable };
    int FPosition { poDesigned };
    TColor FColor { clBtnFace };
    int FPixelsPerInch { 96 };
    int FTextHeight { 13 };
    bool FShownBefore { false };
    bool FDestroyed { false };
};

}
