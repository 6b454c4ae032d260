#pragma once

#include "board.h"
#include "signconvert.h"

#include <panneau/panelimage.h>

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
// messages that interrupt; and tells what it shows (eventOccurred). It follows
// the board's signals and never changes the board but to let messages
// whose lifetime is over go.
class TBoardView : public QObject
{
    Q_OBJECT
public:
    TBoardView(TBoard& board, TDotMatrixItem& item, QObject* parent = nullptr);
    ~TBoardView() override;

    TSign& sign() { return *FSign; }
    // The board as it is now, as its host draws it; with Look::Flat, the
    // plain board (square spots on the background).
    QImage screen(PanelImage::Look look = PanelImage::Look::Whole) const;
    // What the board shows, as its item holds it.
    const TPanelState& state() const;
    // The text a zone shows now.
    QString showing(int zone) const;
    // The sign's frames run by themselves (the default); tests that step
    // the sign by hand stop them.
    void start();

signals:
    // {"event": "shown" | "done", "zone", "id", …}
    void eventOccurred(const QJsonObject& event);

private:
    // Loads the zone's playlist into the sign, from the message with id
    // `from` on (the playlist's start when it is not there).
    void loadZone(int zone, const QString& from = QString());
    // Takes the zone's playlist into the sign message by message when it
    // holds the same ids in the same order as the sign plays, so that
    // a message replaced keeps its place and the zone goes on; false when
    // it does not.
    bool updateZone(int zone);
    // The sign's message, its pictures in the board's colours by value; a
    // font or picture that cannot be read is told on the standard error.
    TSignMessage signMessage(const TBoardMessage& message);
    void applyLook();
    void interrupt(int zone, const TBoardMessage& message);
    void startNextInterruption();
    void endInterruption();
    void clearInterruptions();
    void onMessageDone(int zone, int index);
    void onPlaylistEnded(int zone);
    void onTextShown(int zone, const QString& text);
    void onMessageStarted(int zone, int index, const QString& text);
    void tellShown(int zone, const QString& text);
    // The zones that show a message of the source take their playlists
    // again, from the message they show.
    void reloadSource(const QString& name);
    QString zoneName(int zone) const;
    QString currentId(int zone) const;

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
        QList<QString> ids;
        QList<TBoardMessage> messages;
        int current { 0 };
        bool told { false };
    };
    QList<ZonePlay> FPlays;
    // A message that interrupts: its zone (-1 for the whole board) and,
    // once it runs, the message each zone goes on with after it.
    struct Interruption
    {
        int zone { -1 };
        TBoardMessage message;
    };
    QList<Interruption> FWaiting;
    bool FInterrupted { false };
    int FInterruptZone { -1 };
    QList<QString> FResumeIds;
    QTimer FClockTimer;
    // The item's background, grid and unlit colours before any look.
    std::array<QColor, 3> FOwnColors;
};
