#pragma once

#include <panneau/boarddriver.h>
#include <panneau/bytematrix.h>
#include <panneau/matrixboard.h>
#include <panneau/signmessage.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TSignPlayer;

// A sign on a board: messages that come in with an effect, stand, leave
// with another, and the next follows, in one or more zones at once.
//
// The sign owns one matrix the size of the board's visible spots and binds
// it to the board; each zone (a rectangle of spots) writes its own spots
// alone, and each frame is shown at once. A zone plays its playlist in
// order: a message comes in by its entry effect; a text wider than its
// zone comes in showing its first zone-width columns, runs through to its
// end (a text that reads right to left starts at its right end and runs
// towards the right), stands for its pause and leaves by its exit effect, with no blank
// frame in between. messageDone() follows each message that has left,
// playlistEnded() each time a zone has played its last one; a looping
// zone (the default) then starts again, another stays blank.
//
// step() makes one frame of every zone; start() runs the frames on a
// precise timer, each zone at its message's interval. A failure never
// leaves the sign as an exception into Qt's event loop: a failed frame
// stops the sign and is reported by errorOccurred(), as is a failing text
// source (which keeps its last text and does not stop the sign).
class TSign : public TBoardDriver
{
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    // A sign on a host's board (a TPanneau, a TDotMatrixItem). The sign is
    // owned by `parent` only, so that it can live on the stack beside its
    // board.
    template <class Host, class = Panneau::BoardOf<Host>>
    explicit TSign(Host* host, QObject* parent = nullptr) : TSign(makeMatrixBoard(host), parent) {}
    template <class Host, class = Panneau::BoardOf<Host>>
    explicit TSign(const QPointer<Host>& host, QObject* parent = nullptr) : TSign(host.data(), parent) {}
    // A sign on any other board, which it owns.
    explicit TSign(std::unique_ptr<TMatrixBoard> target, QObject* parent = nullptr);
    // Unbinds its matrix from the board.
    ~TSign() override;

    // Rectangles of spots; none (the default) is one zone, the whole board,
    // which follows the board's size. Zones that are empty or overlap are
    // refused: setZones returns false, warns and sends errorOccurred(),
    // naming them, and the zones in force stay. New zones start their
    // playlists again; a zone keeps its playlist by its index. A zone that
    // leaves the board is cut where the board ends, whether the board is
    // sized later or shrinks; the next frame reports once, through
    // errorOccurred(), every zone that does not fit. So zones may be set
    // before the board has its size.
    QList<QRect> zones() const { return FZones; }
    Q_INVOKABLE int zoneCount() const { return int(FPlayers.size()); }

    // A zone's playlist. A zone that does not exist is refused as zones
    // are (false, a warning and errorOccurred()), and reads as an empty
    // playlist that does not loop; a cleared zone goes blank at the next
    // frame.
    QList<TSignMessage> messages(int zone) const;
    Q_INVOKABLE bool looping(int zone) const;

    // Motion reduced: every effect becomes Print, and a text wider than
    // its zone stands a page (a zone's width) at a time, each page for the
    // message's pause (at least a second), instead of running. Takes hold
    // at each zone's next message.
    bool reduceMotion() const { return FSettings.ReduceMotion; }
    // The seed of Dissolve's order: the same seed, the same frames.
    std::uint32_t seed() const { return FSettings.Seed; }
    void setSeed(std::uint32_t value) { FSettings.Seed = value; }

    // The text a zone shows now (a message's text, or what its source gave
    // last); empty while the zone is blank. textShown() tells each change.
    Q_INVOKABLE QString currentText(int zone) const;
    // The texts of every zone that shows one, in zone order: what the
    // board tells a screen reader.
    Q_INVOKABLE QString shownText() const;

    // Makes the matrix again if the board's size changed; hosts call it
    // when they resize (the sign also notices at its next frame).
    void targetResized();

    // The sign's own matrix, which it composes each frame in and the board
    // shows, as the last frame left it.
    const TByteMatrix& frame() const { return FFrame; }

    // Shows `picture` over `area` of the board at once (its top left spot
    // at the area's, cut to the area), instead of what the zones under it
    // play: those zones wait where they are, their clocks stopped, until
    // releasePicture(area). Another picture over the same area replaces
    // the one before. An empty area is refused.
    bool showPicture(const QRect& area, const TByteMatrix& picture);
    // The zones under the area go on from where they waited, drawing
    // their spots again at their next frame; spots that no zone covers go
    // blank.
    bool releasePicture(const QRect& area);
    // Whether a picture holds the zone.
    Q_INVOKABLE bool isHeld(int zone) const;

public slots:
    bool setZones(const QList<QRect>& zones);
    bool queue(int zone, const TSignMessage& message);
    // A message put at `index` of the zone's playlist (0 to its count),
    // taken out of it, or replaced in its place, while the zone and every
    // other zone go on: the message showing goes on showing, and one
    // replaced while it shows shows its new text from the next frame, from
    // where its showing has got to (a taken one gives way to the next).
    // An index out of range is refused as a zone is.
    bool insert(int zone, int index, const TSignMessage& message);
    bool remove(int zone, int index);
    bool replace(int zone, int index, const TSignMessage& message);
    bool clear(int zone);
    bool setLooping(int zone, bool value);
    // Every zone back to the start of its playlist, all in step from the
    // next frame on.
    void restart();
    void setReduceMotion(bool value);
    // One frame of every zone now, whatever their intervals; start() runs
    // the frames on a precise timer, each zone at its message's interval,
    // and a test's clock (setClock) makes them at chosen moments.
    void step();

signals:
    void reduceMotionChanged(bool reduceMotion);
    // The message at `index` of the zone's playlist begins a showing, in
    // the frame that first shows it, with the text it shows: at each
    // showing, a repeat or a lone message that loops too.
    void messageStarted(int zone, int index, const QString& text);
    // The message at `index` of the zone's playlist has left.
    void messageDone(int zone, int index);
    // The zone has played the last message of its playlist.
    void playlistEnded(int zone);
    // The zone shows another text (empty: the zone went blank); not sent
    // on each frame, so that it can be handed to assistive technology.
    void textShown(int zone, const QString& text);

protected:
    void showOnBoard() override;
    void timerFired() override;
    void runStarted() override;

private:
    void makeFrame();
    void placeZones();
    TSignPlayer* findPlayer(int zone) const;
    // Advances zone z `steps(z)` frames, shows the board once if anything
    // changed, then sends what happened.
    template <class Steps>
    void advance(Steps steps);
    void updateTimer();
    // Refuses a call: a warning and errorOccurred(), with why; false.
    bool refuse(const char* call, const QString& why);
    // The zone's player, or a refusal of `call` for a zone that does not
    // exist (null).
    TSignPlayer* zonePlayer(const char* call, int zone);
    // Reports once the zones that do not fit the board as it is now.
    void checkZonesFit();
    // The pictures over the matrix, and which zones wait under them.
    void drawPictures();
    void updateHeld();

    TByteMatrix FFrame;
    QList<QRect> FZones;
    struct Picture
    {
        QRect Area;
        TByteMatrix Spots;
    };
    QList<Picture> FPictures;
    std::vector<std::unique_ptr<TSignPlayer>> FPlayers;
    struct Settings
    {
        bool ReduceMotion { false };
        std::uint32_t Seed { 0x5eed };
    } FSettings;
    bool FAdvancing { false };
    // The zones and board size last checked for zones that do not fit.
    QList<QRect> FCheckedZones;
    QSize FCheckedBoard;
    // When the timer last made frames, on the steady clock: the frames
    // owed are counted on it whatever clock motion follows.
    qint64 FLastTick { 0 };
};
