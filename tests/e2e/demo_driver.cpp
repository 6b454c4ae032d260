// panneau-demo's test window with a test hook: the real form, driven from
// inside by commands read from standard input, one per line. A Wayland
// compositor takes no input from other clients and tells a client nothing
// of where its window is, so the end-to-end test on Wayland sends its
// clicks, keys and colour choices through here and checks the pixels on
// the compositor's screenshots.
//
//   click L|U|D|R          clicks the direction button
//   key SPEED|W|H KEY      a key on the speed, spot-width or spot-height bar
//                          (KEY: Home or End)
//   colour Back|Grid|Spot RRGGBB
//                          double-clicks the swatch and picks the colour in
//                          the colour dialog that opens
//   close                  closes the window, as the window manager would
//
// Each command answers "done COMMAND" (or "error ...") on standard output
// once the program has handled it.

#include <panneau/application.h>
#include "testform.h"
#include <panneau/scrollbar.h>

#include <QApplication>
#include <QScrollBar>
#include <QColorDialog>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace Panneau;

namespace {

void Answer(const QString& text)
{
    std::printf("%s\n", qUtf8Printable(text));
    std::fflush(stdout);
}

// Picks `color` in the next modal dialog to open, from inside its loop.
void PickInNextDialog(const QColor& color)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, color] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        dialog->setCurrentColor(color);
        dialog->accept();
    });
    poll->start(20);
}

QWidget* Control(const QString& name)
{
    TfrmTest* form = frmTest;
    if (name == "L") return form->SpeedButton1;
    if (name == "U") return form->SpeedButton2;
    if (name == "D") return form->SpeedButton3;
    if (name == "R") return form->SpeedButton4;
    if (name == "SPEED") return form->ScrollBar1;
    if (name == "W") return form->ScrollBar2;
    if (name == "H") return form->ScrollBar3;
    if (name == "Grid") return form->Panel1;
    if (name == "Spot") return form->Panel2;
    if (name == "Back") return form->Panel3;
    return nullptr;
}

void Run(const QString& line)
{
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString& command = words[0];
    QWidget* control = words.size() > 1 ? Control(words[1]) : nullptr;
    if (command == "close" && frmTest) {
        frmTest->close();
    } else if (command == "click" && control) {
        QTest::mouseClick(control, Qt::LeftButton);
    } else if (command == "key" && control && words.size() == 3) {
        // The key goes where the keyboard focus would take it: the Qt bar
        // inside the form's bar.
        QWidget* target = control;
        if (auto* bar = qobject_cast<TScrollBar*>(control))
            target = bar->Bar();
        QTest::keyClick(target, words[2] == "Home" ? Qt::Key_Home : Qt::Key_End);
    } else if (command == "colour" && control && words.size() == 3) {
        // The dialog runs its own loop inside the double-click.
        PickInNextDialog(QColor("#" + words[2]));
        QTest::mouseDClick(control, Qt::LeftButton);
    } else {
        Answer("error " + line);
        return;
    }
    Answer("done " + line);
}

}

int main(int argc, char** argv)
{
    QApplication qtApplication(argc, argv);
    TApplication application;
    try {
        Application->Initialize();
        Application->CreateForm(frmTest);
    } catch (const std::exception& error) {
        return Application->ReportStartupFailure(error);
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[256];
        const ssize_t size = read(STDIN_FILENO, buffer, sizeof buffer);
        if (size <= 0) {
            input.setEnabled(false);
            return;
        }
        static QString pending;
        pending += QString::fromUtf8(buffer, int(size));
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QString line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            // Each command runs from the event loop, not from the
            // notifier, as a click would arrive.
            QTimer::singleShot(0, [line] { Run(line); });
        }
    });
    return Application->Run();
}
