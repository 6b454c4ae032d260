// A window of controls to drag between, for the end-to-end drag test: a
// source that drags by itself (dmAutomatic), a control that takes it and
// one that refuses it. Every drag event is printed on a line of its own:
//
//   <control> enter|move|leave X,Y     OnDragOver
//   <control> drop X,Y                 OnDragDrop
//   Source end on <control>|none X,Y   OnEndDrag
//   Source click                       OnClick

#include <panneau/control.h>

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <cstdio>

using namespace Panneau;

namespace {

void Print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

TControl* MakeControl(QWidget* window, const char* name, QRect bounds, QColor color)
{
    auto* control = new TControl(nullptr);
    control->SetName(QString::fromLatin1(name));
    control->SetParent(window);
    control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    control->setAutoFillBackground(true);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, color);
    control->setPalette(palette);
    return control;
}

}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Drag test"));
    window.setFixedSize(400, 120);

    TControl* source = MakeControl(&window, "Source", QRect(10, 20, 80, 80), Qt::blue);
    TControl* taker = MakeControl(&window, "Taker", QRect(150, 20, 80, 80), Qt::green);
    TControl* refuser = MakeControl(&window, "Refuser", QRect(290, 20, 80, 80), Qt::red);

    source->SetDragMode(dmAutomatic);
    source->OnClick = [](TComponent* sender) { Print(sender->Name() + QStringLiteral(" click")); };
    source->OnEndDrag = [](TComponent* sender, TComponent* target, int x, int y) {
        Print(QStringLiteral("%1 end on %2 %3,%4").arg(sender->Name(), target ? target->Name() : QStringLiteral("none")).arg(x).arg(y));
    };
    for (TControl* target : { taker, refuser }) {
        target->OnDragOver = [refuser](TComponent* sender, TComponent*, int x, int y, TDragState state, bool& accept) {
            static const char* const states[] { "enter", "leave", "move" };
            Print(QStringLiteral("%1 %2 %3,%4").arg(sender->Name(), QLatin1String(states[state])).arg(x).arg(y));
            accept = sender != refuser;
        };
        target->OnDragDrop = [](TComponent* sender, TComponent*, int x, int y) {
            Print(QStringLiteral("%1 drop %2,%3").arg(sender->Name()).arg(x).arg(y));
        };
    }

    window.show();
    return application.exec();
}
