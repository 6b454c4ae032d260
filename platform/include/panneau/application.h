#pragma once

#include <panneau/component.h>

#include <QIcon>
#include <QString>
#include <exception>

namespace Panneau {

class TForm;

// The program: it owns the forms, shows the main form (the first one
// created), runs the event loop until the main form announces that it
// has closed, and shows errors that escape event handlers in its error box. A QApplication must
// exist first; there is one TApplication at a time, reachable as
// Application.
class TApplication : public TComponent
{
public:
    TApplication();
    // Destroys the forms that are left, each through TForm::Destroy.
    ~TApplication() override;

    void Initialize() {}

    // Creates a form of class T owned by the application; the first one
    // becomes the main form. Throws what the form's constructor throws.
    template <class T>
    void CreateForm(T*& reference)
    {
        T* form = new T(this);
        reference = form;
        Adopt(form);
    }

    TForm* MainForm() const { return FMainForm; }
    // The program file's name, shown in the error box's title.
    QString Title() const;
    // The window icon of every form: the program's icon resource
    // ":/icons/MAINICON" when it has one.
    QIcon Icon() const;

    // Shows the main form, runs the event loop and, once it ends, destroys
    // the forms. Returns the program's exit code.
    int Run();
    // Ends the event loop at its next turn.
    void Terminate();

    // The error box: an error icon and the error's text. While one is open
    // further errors go to the standard error stream instead of stacking
    // boxes on top of each other.
    void ShowException(const std::exception& error);
    // For an error that keeps the program from starting: reports it on
    // the standard error stream and, on a real display, in the error box.
    // Returns the exit code to end with.
    int ReportStartupFailure(const std::exception& error);

private:
    // Makes the first form created the main form, whose closing ends the
    // event loop.
    void Adopt(TForm* form);
    void DestroyForms();

    TForm* FMainForm { nullptr };
    bool FShowingError { false };
};

extern TApplication* Application;

}
