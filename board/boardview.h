#pragma once

#include "board.h"
#include "signconvert.h"

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>

#include <array>
#include <memory>

class TDotMatrixItem;
class TPanelState;
class TSign;

// Shows a board on a Qt Quick item through a sign: the board file's
// zones, each zone's playlist as the board keeps it, the look, and the
// messages that interrupt; and tells what it shows (Event). It follows
// the board's signals and never changes the board but to let messages
// whose lifetime is over go.
class TBoardView : public QObject
{
    Q_OBJECT
public:
    TBoardView(TBoard& board, TDotMatrixItem& item, QObject* parent = nullptr);
    ~TBoardView() override;

    TSign& Sign() { return *FSign; }
    // The board as it is now, as its host draws it.
    QImage Screen() const;
    // What the board shows, as its item holds it.
    const TPanelState& State() const;
    // The text a zone shows now.
    QString Showing(int zone) const;
    // The sign's frames run by themselves (the default); tests that step
    // the sign by hand stop them.
    void Start();

signals:
    // {"event": "shown" | "done", "zone", "id", …}
    void Event(const QJsonObject& event);

private:
    // Loads the zone's playlist into the sign, from the message with id
    // `from` on (the playlist's start when it is not there).
    void LoadZone(int zone, const QString& from = QString());
    // The sign's message, its pictures in the board's colours by value; a
    // font or picture that cannot be read is told on the standard error.
    TSignMessage SignMessage(const TBoardMessage& message);
    void ApplyLook();
    void Interrupt(int zone, const TBoardMessage& message);
    void StartNextInterruption();
    void EndInterruption();
    void OnMessageDone(int zone, int index);
    void OnPlaylistEnded(int zone);
    void OnTextShown(int zone, const QString& text);
    QString ZoneName(int zone) const;
    QString CurrentId(int zone) const;

    TBoard& FBoard;
    TDotMatrixItem& FItem;
    std::unique_ptr<TSign> FSign;
    TAssetCache FAssets;
    // The value colours that animations were last matched against.
    QList<QColor> FPalette;
    // Per zone: the ids in the order the sign plays them, the one it
    // shows now, whether that one was told as shown.
    struct ZonePlay
    {
        QList<QString> Ids;
        int Current { 0 };
        bool Told { false };
    };
    QList<ZonePlay> FPlays;
    // A message that interrupts: its zone (-1 for the whole board) and,
    // once it runs, the message each zone goes on with after it.
    struct Interruption
    {
        int Zone { -1 };
        TBoardMessage Message;
    };
    QList<Interruption> FWaiting;
    bool FInterrupted { false };
    int FInterruptZone { -1 };
    QList<QString> FResumeIds;
    QTimer FClockTimer;
    // The item's background, grid and unlit colours before any look.
    std::array<QColor, 3> FOwnColors;
};
