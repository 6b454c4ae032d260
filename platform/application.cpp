/*
 * Runs the program's life from start to exit: the constructor publishes the global instance,
 * installs the exception handler and sets the window icon, Run() shows the main form and enters
 * the event loop, and the forms are destroyed when it ends. Errors that reach the handler end up
 * in ShowException.
 */
#include <panneau/application.h>

#include "xpmimage.h"
#include <panneau/dispatch.h>
#include <panneau/form.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <cstdio>

TApplication* Application = nullptr;

TApplication::TApplication()
    : TComponent(nullptr)
{
    Application = this;
    SetExceptionHandler([this](const std::exception& error) { ShowException(error); });
    const QIcon icon = Icon();
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

TApplication::~TApplication()
{
    // The forms go first, while the handler and the global pointer are still in place for code
    // that runs during their destruction.
    DestroyForms();
    SetExceptionHandler(nullptr);
    if (Application == this)
        Application = nullptr;
}

QString TApplication::Title() const
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QIcon TApplication::Icon() const
{
    QFile file(QStringLiteral(":/icons/MAINICON"));
    if (!file.open(QIODevice::ReadOnly))
        return QIcon();
    // An XPM icon is decoded directly. Through QIcon's file name, Qt would
    // first look for icon engine plugins and then, as the resource's name
    // has no suffix to go by, load every image format plugin to ask which
    // one reads it: a good part of a small program's start-up.
    const QByteArray content = file.readAll();
    const QImage xpm = DecodeXpm(content);
    if (!xpm.isNull())
        return QIcon(QPixmap::fromImage(xpm));
    QImage other;
    other.loadFromData(content);
    return other.isNull() ? QIcon() : QIcon(QPixmap::fromImage(other));
}

int TApplication::Run()
{
    int exitCode = 0;
    // Without a main form the event loop is never entered and the exit code is 0.
    if (FMainForm) {
        FMainForm->Show();
        exitCode = QApplication::exec();
    }
    DestroyForms();
    return exitCode;
}

void TApplication::Adopt(TForm* form)
{
    // Only the first form adopted becomes the main one, whose closing ends the program.
    if (FMainForm)
        return;
    FMainForm = form;
    QObject::connect(form, &TForm::closed, form, [this] { Terminate(); });
}

void TApplication::Terminate()
{
    QCoreApplication::quit();
}

void TApplication::DestroyForms()
{
    // Works from the newest component back. The loop ends only because each removal shrinks the
    // component list.
    while (ComponentCount() > 0) {
        TComponent* last = Components(ComponentCount() - 1);
        if (last == FMainForm)
            FMainForm = nullptr;
        if (auto* form = dynamic_cast<TForm*>(last))
            form->Destroy();
        else
            delete last;
    }
}

void TApplication::ShowException(const std::exception& error)
{
    const QString text = QString::fromUtf8(error.what());
    // The box runs its own event loop, so another error can arrive while it is open; that one goes
    // to stderr instead of opening a second box.
    if (FShowingError) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(Title()), qPrintable(text));
        return;
    }
    FShowingError = true;
    QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
    FShowingError = false;
}

int TApplication::ReportStartupFailure(const std::exception& error)
{
    std::fprintf(stderr, "%s: cannot start: %s\n", qPrintable(Title()), error.what());
    const QString platform = QGuiApplication::platformName();
    // On these platforms nobody could see or dismiss a box, and its exec() would block the exit.
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        ShowException(error);
    return 1;
}
