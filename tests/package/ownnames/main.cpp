// Names of the program's own, declared before the component's headers,
// as a program that grew its own exception, rectangle, timer and form
// classes has them.
#include <functional>
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
// Deriving from Exception lets the handler in main catch it by the base class and still read "out
// of memory" through what().
class EOutOfMemory : public Exception
{
public:
    EOutOfMemory() : Exception("out of memory") {}
};
// Stays an aggregate with the members in this order, because main fills it with { 0, 0, 1, 1 }.
struct TRect
{
    int Left, Top, Right, Bottom;
};
class TTimer
{
};
class TLabel
{
};
class TForm
{
};
class TApplication
{
};
TApplication* Application = nullptr;
constexpr int clRed = 0xFF;
enum Button { mbLeft, mbRight };
enum Cursor { crDefault };
constexpr unsigned ssShift = 1;
using TNotifyEvent = std::function<void()>;

#include <panneau/dotfont.h>
#include <panneau/dotmatrixitem.h>
#include <panneau/marquee.h>
#include <panneau/panneau.h>
#include <panneau/sign.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    // In the program's namespace, null is 0: no ambiguity with the
    // component's own helpers.
    auto* panel = new TPanneau(nullptr);
    // The window now owns the heap-allocated panel and deletes it. The sign is declared later on
    // the stack, so it is destroyed before the panel it points to.
    panel->setParent(&window);
    panel->setColCount(20);
    panel->setRowCount(7);
    panel->setSpotColor(QColor(255, 0, 0));

    TSign sign(panel);
    TSignMessage message;
    message.setText("OK");
    message.setEntry(TSignEffect::Print);
    sign.queue(0, message);
    // Stepped by hand, since main never enters the event loop and no timer could advance the sign.
    sign.step();

    TRect own { 0, 0, 1, 1 };
    // The sum is 255 + 0 + 0 + 1 = 256, the 0x100 checked below. Right starts at 1, so that value
    // also shows that the callback ran.
    TNotifyEvent notify = [&] { own.Right = clRed + mbLeft + crDefault + int(ssShift); };
    notify();
    int lit = 0;
    // Counts nonzero bytes rather than adding their values, so a spot counts once whatever its
    // value.
    for (int i = 0; i < sign.frame().width() * sign.frame().height(); ++i)
        lit += sign.frame().data()[i] != 0;
    if (lit == 0 || own.Right != 0x100 || Application != nullptr) {
        std::fprintf(stderr, "ownnames: the sign shows nothing, or the program's own names changed\n");
        return 1;
    }
    try {
        throw EOutOfMemory();
    } catch (const Exception& error) {
        std::printf("ownnames: the program's own names and the component's live side by side (%s, %d spots lit)\n",
                    error.what(), lit);
    }
    return 0;
}
