#pragma once

#include <panneau/scrolldirection.h>

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

class QObject;

// A board that shows a matrix of spots: what a marquee or a sign drives.
// Each host implements it once in its own library (the widget's for
// TPanneau, the Qt Quick module's for its item) and offers it through a
// free function beside its class,
//
//     std::unique_ptr<TMatrixBoard> makeMatrixBoard(THost* host);
//
// which is how TMarquee(panel) and TSign(item) find it without the core
// knowing any host. Any other board (a test double, real LEDs) implements
// these few operations and is handed to the constructors as it is.
class TMatrixBoard
{
public:
    virtual ~TMatrixBoard() = default;
    // Shows `data` (width x height bytes, row by row) from now on; null
    // unbinds. The board borrows the bytes until the next call: the
    // caller frees the old matrix only after binding the new one. Must
    // not throw, so that a binding is never left half made.
    virtual void bindMatrix(std::uint8_t* data, std::int32_t width, std::int32_t height) noexcept = 0;
    // Rotates the bound matrix one step in `direction` and shows it. May
    // throw; the caller reports it.
    virtual void step(Panneau::ScrollDirection direction) = 0;
    // Rotates the bound matrix `count` steps in `direction` and shows it
    // once: a marquee with a speed makes several steps in one frame. The
    // default makes `count` single steps, each shown; a host that draws on
    // every step does better to rotate the bytes first and draw after. May
    // throw; the caller reports it.
    virtual void stepBy(Panneau::ScrollDirection direction, std::int32_t count)
    {
        for (std::int32_t i = 0; i < count; ++i)
            step(direction);
    }
    // The spots the board shows, across and down.
    virtual int visibleCols() const = 0;
    virtual int visibleRows() const = 0;
    // The text the board now shows, for those who cannot see it (a screen
    // reader): called when the message changes, never per step; empty
    // when the driver goes. Boards without a use for it ignore it.
    virtual void showText(const QString& text) noexcept { Q_UNUSED(text); }
    // Shows the bound matrix again at once after its owner changed bytes
    // in it (a sign composes each frame so). The default does nothing, for
    // a board that reads the bytes at its own pace. May throw.
    virtual void present() {}
    // The colours of the board's spots by value (0 unlit, then 1, 2 …),
    // which pictures are matched against when they become spots; empty
    // for a board without colours, whose pictures are read by brightness.
    virtual QList<QColor> palette() const { return {}; }
    // The object that stands for the board, so that two drivers of the
    // same board know of each other (they write their claim on it); null
    // for a board that only one driver can reach.
    virtual QObject* identity() const { return nullptr; }
    // Boards that know when their size changes call `resized` then;
    // others are asked at the driver's next frame.
    void onResized(std::function<void()> resized) { FResized = std::move(resized); }

protected:
    void tellResized() const
    {
        if (FResized)
            FResized();
    }

private:
    std::function<void()> FResized;
};

namespace Panneau {
// The board that a host offers for `host`, found beside the host's class.
template <class Host>
using BoardOf = decltype(makeMatrixBoard(std::declval<Host*>()));
}
