#pragma once

#include "inputconfig.h"
#include "nearestvalue.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPoint>

#include <functional>

class TPixelInput;
class TSign;
struct TBoardZone;

// The streams of the board file's inputs, each shown over its zone (or
// the whole board) on the sign instead of the zone's playlist, each pixel
// as the nearest of the board's value colours; when a stream stops or
// ends, the zone goes on with its playlist where it was.
class TBoardInputs : public QObject
{
    Q_OBJECT
public:
    using TPalette = std::function<QList<QColor>()>;

    TBoardInputs(const QList<TInputConfig>& inputs, const QList<TBoardZone>& zones, QObject* parent = nullptr);
    ~TBoardInputs() override;

    // Opens every input's socket; false, with why, for the first that
    // cannot listen.
    bool listen(QString* error);
    // Shows the streams on `sign`, matching their pixels against what
    // `palette` gives at each frame.
    void attach(TSign* sign, TPalette palette);
    // Each input with its figures, for GET /api/board.
    QJsonArray json() const;

signals:
    // {"event": "stream-started" | "stream-stopped", "input", "zone", …}
    void eventOccurred(const QJsonObject& event);
    // A stream's frame is on the sign.
    void frameShown(int input);

private:
    struct Input
    {
        TInputConfig config;
        QString zoneName;
        TPixelInput* socket { nullptr };
        // The spot of the region under each LED, from its top left.
        QList<QPoint> spots;
        bool showing { false };
    };

    void show(int input, const QByteArray& rgb);
    void release(int input);
    QJsonObject eventOf(int input, const QString& what) const;

    QList<Input> FInputs;
    TSign* FSign { nullptr };
    TPalette FPalette;
    TNearestValue FNearest;
};
