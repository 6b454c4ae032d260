#pragma once

#include <panneau/pixeloutput.h>

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// TPixelOutput as QML makes it: PixelOutput { board: dotMatrix; host: … }
// samples the DotMatrix it is given, as TPixelOutput(item) does in C++.
class TPixelOutputType : public TPixelOutput
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PixelOutput)
    Q_PROPERTY(QQuickItem* board READ board WRITE setBoard NOTIFY boardChanged)

public:
    explicit TPixelOutputType(QObject* parent = nullptr);

    QQuickItem* board() const { return m_board; }
    // A DotMatrix, or null; any other item is refused with a warning.
    void setBoard(QQuickItem* board);

signals:
    void boardChanged();

private:
    QPointer<QQuickItem> m_board;
};

// The names the output's properties take (Leds.BottomLeft, Leds.GRB,
// Leds.E131), from the library's namespace.
namespace TLedsForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Panneau::Leds)
QML_NAMED_ELEMENT(Leds)
}
