#pragma once

#include <panneau/exceptions.h>

#include <QString>

class QWidget;

namespace Panneau {

class TComponent;

// A stored form description that cannot be read, with where it failed.
class EFormReadError : public Exception
{
public:
    EFormReadError(const QString& source, int line, const QString& component, const QString& property, const QString& problem);

    QString Source() const { return FSource; }
    int Line() const { return FLine; }
    QString Component() const { return FComponent; }
    QString Property() const { return FProperty; }

private:
    QString FSource;
    int FLine;
    QString FComponent;
    QString FProperty;
};

// Reads a stored form description into a form (a TForm), given as the
// window `form` and as the component `owner` that it also is. The text
// lists the form and then each component, one setting a line, in the
// order they are applied:
//
//     # A comment.
//     form frmMain: TfrmMain
//         Caption = "Main window"
//         Font.Height = -11
//         OnCreate -> FormCreate
//     component Button1: TSpeedButton
//         Left = 8
//         Down = true
//         OnClick -> Button1Click
//
// Values are integers, double-quoted strings (\" and \\ escaped), true or
// false, and named constants (colours such as clLime, settings such as
// bsDialog). Each component is created by its registered class name with
// the form as owner (and as parent, for controls), given its name, stored
// in the form's property of that name if there is one, and then given its
// values in stored order through its properties. Its event bindings come
// after its values: each names a method of the form, declared
// `Q_INVOKABLE void Handler(TComponent* sender)`.
//
// Throws EFormReadError, naming the line, component and property, at the
// first thing it cannot apply. The components it had created by then are
// destroyed again and the form's fields that held them are null: a
// refused description leaves no part of itself behind.
void ReadFormDescription(QWidget* form, TComponent* owner, const QString& source, const QString& text);

}
