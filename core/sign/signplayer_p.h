#pragma once

#include <panneau/bytematrix.h>
#include <panneau/signmessage.h>

#include "signeffectcache_p.h"

#include <QList>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

class TMatrixBoard;

// One zone of a sign and its playlist: which message shows, in which
// phase (coming in, running through, standing, leaving) and at which
// frame. It draws its zone alone, through the effect table, onto the
// sign's board, and tells what happened as events that the sign sends on
// once the frame is done, so that a handler that queues or clears never
// meets a zone half way through a frame.
class TSignPlayer
{
public:
    struct Event
    {
        enum Kind { MessageStarted, MessageDone, PlaylistEnded, TextShown, Error };
        Kind What;
        int Index { 0 };
        QString Text;
    };
    struct Settings
    {
        bool ReduceMotion { false };
        std::uint32_t Seed { 0 };
        // The sign's clock at this frame, in milliseconds.
        qint64 Now { 0 };
        // Whose colours an icon's pixels are matched against; may be null.
        const TMatrixBoard* Board { nullptr };
    };

    QRect Zone() const { return FZone; }
    // A new place: the playlist starts again from its first message.
    void SetZone(const QRect& zone);
    const QList<TSignMessage>& Messages() const { return FMessages; }
    void Queue(const TSignMessage& message) { Insert(int(FMessages.size()), message); }
    // A message put at `index` (0 to the count); the message showing goes
    // on, and one put before it moves it along.
    void Insert(int index, const TSignMessage& message);
    // Takes out the message at `index`; when it is the one showing, the
    // next frame begins the one that followed it. False for no such index.
    bool Remove(int index);
    // The message at `index` replaced in its place; when it is the one
    // showing, the next frame shows it where the showing has got to
    // (false for no such index).
    bool Replace(int index, const TSignMessage& message);
    // Empties the playlist; the zone goes blank at the next frame.
    void Clear();
    bool Looping() const { return FLooping; }
    void SetLooping(bool value) { FLooping = value; }
    // Back to the first message, the zone blank at the next frame.
    void Restart();

    // One frame; true when it changed the zone's spots on `board`.
    bool Advance(TByteMatrix& board, const Settings& settings, std::vector<Event>& events);
    // The milliseconds between frames of the message showing (or the first).
    int Interval() const;
    QString CurrentText() const { return FShownText; }
    // Time the sign's timer has given the zone and it has not used yet.
    qint64 Owed { 0 };
    // Since when a picture holds the zone (the sign's clock); -1: none.
    qint64 HeldSince { -1 };
    // Goes on after `heldMs` under a picture as if no time had passed,
    // drawing the zone again at its next frame.
    void Resume(qint64 heldMs);

private:
    enum class Phase { Idle, Entry, Run, Pause, Exit, Ended };

    void Begin(const Settings& settings, std::vector<Event>& events);
    // The message showing was replaced: its new picture, from where its
    // showing has got to.
    void Refresh(TByteMatrix& board, const Settings& settings, std::vector<Event>& events, bool& changed);
    bool Showing() const { return FPhase == Phase::Entry || FPhase == Phase::Run || FPhase == Phase::Pause || FPhase == Phase::Exit; }
    void Finish(std::vector<Event>& events);
    void AfterEntry(double at);
    void AfterRun(double at);
    void StartExit(double at);
    // One frame of the phase the zone is in; true when the phase ended in
    // it at a moment the next phase can go on from in the same frame.
    bool AdvancePhase(TByteMatrix& board, const Settings& settings, std::vector<Event>& events, bool& changed);
    // Motion measured in spots follows the clock at the message's speed.
    bool Timed() const { return FSpeed > 0; }
    bool PhaseTimed() const;
    bool TimedEffect(TSignEffect::Effect kind) const;
    // The spots moved by `now` in the phase, and when `spots` are moved.
    std::int64_t SpotsBy(qint64 now) const;
    double MomentOf(std::int64_t spots) const;
    // Whether blinking text shows at `now`; true when that changed.
    bool UpdateBlink(qint64 now);
    // The animation's frame at `now` in the stand; true when it changed.
    bool UpdateAnimation(qint64 now);
    void RedrawStanding(TByteMatrix& board, const Settings& settings);
    // The columns the text has beside the icon.
    int TextWidth() const { return std::max(FZone.width() - FIconCols, 0); }
    // The message's picture from column `offset` on, placed in the zone.
    void BuildFace(int offset);
    void Render(const TSignMessage& message, const Settings& settings);
    void Tell(const QString& text, std::vector<Event>& events);
    void DrawFace(TByteMatrix& board, TSignEffect::Effect kind, TSignEffect::Phase phase, int frame, const Settings& settings);
    bool ReadSource(std::vector<Event>& events);
    int FramesOf(int ms) const;

    QRect FZone;
    QList<TSignMessage> FMessages;
    bool FLooping { true };
    Phase FPhase { Phase::Idle };
    bool FBlank { true };
    // The zone is drawn whole at the next frame, whatever changed.
    bool FRedraw { false };
    int FIndex { 0 };
    // The message showing was replaced since the last frame.
    bool FReplaced { false };
    bool FReplacedAnimation { false };
    int FShown { 0 };
    int FFrame { 0 };
    int FFrames { 0 };
    TSignEffect::Effect FEntry { TSignEffect::Print };
    TSignEffect::Effect FExit { TSignEffect::Print };
    // Run through: steps, and frames each page stands with motion reduced.
    int FRunFrames { 0 };
    int FPageFrames { 1 };
    bool FPaging { false };
    int FOffset { 0 };
    int FSinceRead { 0 };
    TByteMatrix FRendered;
    // Which message and text FRendered shows; -1: none.
    int FRenderedIndex { -1 };
    QString FRenderedText;
    int FInk { 0 };
    // A text that reads right to left starts at its right end and runs
    // towards the right.
    bool FRightToLeft { false };
    TByteMatrix FFace;
    QString FText;
    QString FShownText;

    // The message's speed in spots per second (0: a spot a frame), and
    // when the phase began on the clock, in milliseconds.
    double FSpeed { 0 };
    double FPhaseStart { 0 };
    qint64 FShowStart { 0 };
    // The text with its blinking spans blank, and how it blinks: the
    // period (0: steady), whether the whole message blinks, whether it
    // shows now.
    TByteMatrix FRenderedDark;
    int FBlinkPeriod { 0 };
    bool FBlinkWhole { false };
    bool FBlinkOn { true };
    // The icon's spots, and the columns it takes with its gap (0: none).
    TByteMatrix FIcon;
    int FIconCols { 0 };
    // The frame of the message's animation that shows; -1: no animation.
    int FAnimationFrame { -1 };
    std::int64_t FStandMs { 0 };
    TSignEffectCache FEffectCache;
};
