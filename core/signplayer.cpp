/*
 * Plays a list of messages in one zone of a dot board, one frame for each Advance() call. A
 * message is rendered to a strip of dots, a face of the zone's size is cut from that strip, and an
 * effect draws the face on the board. The phases go from Idle through Entry, Run (only for a strip
 * wider than the zone), Pause and Exit, then back to Idle or to Ended. FFrame counts the frames of
 * the current phase and FFrames holds its length, so a phase that plays needs both set as it
 * starts.
 */
#include "signplayer_p.h"

#include "reducedmotion_p.h"

#include <panneau/textdirection.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

// A text source is read again this often while its message stands.
constexpr int ReadEveryMs = 1000;

}

void TSignPlayer::SetZone(const QRect& zone)
{
    FZone = zone;
    Restart();
}

void TSignPlayer::Queue(const TSignMessage& message)
{
    FRenderedIndex = -1;
    FMessages.append(message);
    // A playlist that had ended goes on with what comes.
    if (FPhase == Phase::Ended) {
        // The messages already played stay in the list, so the index moves to the new one: after
        // three played messages, a fourth starts at index 3.
        FIndex = int(FMessages.size()) - 1;
        FShown = 0;
        FPhase = Phase::Idle;
    }
}

void TSignPlayer::Clear()
{
    // Render() compares only index and text. Without this reset, a new message at the same index
    // with the same text would show the old message's picture.
    FRenderedIndex = -1;
    FMessages.clear();
    Restart();
}

void TSignPlayer::Restart()
{
    FPhase = Phase::Idle;
    FIndex = 0;
    FShown = 0;
    // Makes Advance() wipe the zone once if there turns out to be no message to play.
    FBlank = true;
}

int TSignPlayer::Interval() const
{
    if (FMessages.isEmpty())
        return TSignMessage().Interval();
    // After the playlist has ended FIndex is one past the last message, so the clamp keeps that
    // message's interval in force.
    return FMessages[std::clamp(FIndex, 0, int(FMessages.size()) - 1)].Interval();
}

int TSignPlayer::FramesOf(int ms) const
{
    const int interval = Interval();
    // Rounds up so that a wait is not cut short: 100 ms at 30 ms a frame gives 129 / 30 = 4
    // frames, and 0 ms gives 0. The 64-bit sum cannot overflow for times near INT_MAX.
    return int((std::int64_t(ms) + interval - 1) / interval);
}

void TSignPlayer::Tell(const QString& text, std::vector<Event>& events)
{
    if (text == FShownText)
        return;
    FShownText = text;
    events.push_back({ Event::TextShown, 0, text });
}

// True only when the source gave a text other than FText, which tells Advance() that a new picture
// is needed.
bool TSignPlayer::ReadSource(std::vector<Event>& events)
{
    const TSignMessage& message = FMessages[FIndex];
    if (!message.TextSource())
        return false;
    // A failing source leaves the text as it was: a clock that cannot read
    // the time must not take the sign down.
    QString text;
    try {
        text = message.TextSource()();
    } catch (const std::exception& error) {
        events.push_back({ Event::Error, FIndex, QString::fromUtf8(error.what()) });
        return false;
    } catch (...) {
        events.push_back({ Event::Error, FIndex, QStringLiteral("the text source failed") });
        return false;
    }
    if (text == FText)
        return false;
    FText = text;
    return true;
}

void TSignPlayer::Render(const TSignMessage& message)
{
    // A message shown again with the same text keeps its picture.
    if (FRenderedIndex == FIndex && FRenderedText == FText && !FRendered.IsEmpty())
        return;
    FRenderedIndex = FIndex;
    FRenderedText = FText;
    FRightToLeft = false;
    if (!message.Matrix().IsEmpty()) {
        FRendered = message.Matrix();
        FInk = FRendered.Width();
        return;
    }
    FRightToLeft = IsRightToLeftText(FText);
    const TDotFont& font = message.Font();
    FRendered = font.Render(FText, message.Value());
    // The rendered width includes the spacing after the last glyph. It is no ink, so it is taken
    // off: 36 columns with a spacing of 1 count as 35 for aligning and running.
    FInk = FRendered.IsEmpty() ? 0 : std::max(FRendered.Width() - font.Spacing(), 0);
}

void TSignPlayer::BuildFace(int offset)
{
    const int w = FZone.width();
    const int h = FZone.height();
    if (FFace.Width() != w || FFace.Height() != h)
        FFace = TByteMatrix(w, h);
    else if (!FFace.IsEmpty())
        std::memset(FFace.Data(), 0, std::size_t(w) * std::size_t(h));
    FOffset = offset;
    const Qt::Alignment align = FMessages[FIndex].Alignment();
    // `offset` columns run so far: from the text's first columns on, or,
    // for a right-to-left text, from its last ones back.
    int col = FRightToLeft ? -std::max(FInk - w - offset, 0) : -offset;
    if (FInk < w) {
        if (align & Qt::AlignRight)
            col = w - FInk;
        else if (align & Qt::AlignHCenter)
            col = (w - FInk) / 2;
        else
            col = 0;
    }
    int row = 0;
    const int textHeight = FRendered.Height();
    if (align & Qt::AlignBottom)
        row = h - textHeight;
    else if (align & Qt::AlignVCenter)
        row = (h - textHeight) / 2;
    FFace.Paste(FRendered, col, row);
}

void TSignPlayer::DrawFace(TByteMatrix& board, TSignEffect::Kind kind, TSignEffect::Phase phase, int frame, const Settings& settings)
{
    TSignEffectFrame f;
    f.Face = &FFace;
    f.Board = &board;
    f.Zone = FZone;
    f.Frame = frame;
    // The seed stays the same through all frames of one showing and changes with the message and
    // its repeat count.
    f.Seed = settings.Seed + std::uint32_t(FIndex) * 7919U + std::uint32_t(FShown);
    SignEffects::Draw(kind, phase, f);
}

void TSignPlayer::Begin(const Settings& settings, std::vector<Event>& events)
{
    const TSignMessage& message = FMessages[FIndex];
    FText = message.Text();
    // Read before rendering, so the entry already shows the source's text. Without a source, or
    // when it fails, the message's own text stands.
    ReadSource(events);
    Render(message);
    BuildFace(0);
    const bool still = settings.ReduceMotion;
    FEntry = still ? TSignEffect::Print : message.Entry();
    FExit = still ? TSignEffect::Print : message.Exit();
    const int w = FZone.width();
    FPaging = still;
    if (FInk <= w) {
        FRunFrames = 0;
    } else if (still) {
        // At least one frame, because Advance() divides by this number.
        FPageFrames = std::max(1, FramesOf(ReducedMotion::PageMs(message.Pause())));
        const int pages = ReducedMotion::PageCount(FInk, w);
        // The first page is up since the entry and the last is held by the pause, so 3 pages of 4
        // frames run for 8 frames and turn at frames 4 and 8.
        FRunFrames = (pages - 1) * FPageFrames;
    } else {
        FRunFrames = FInk - w;
    }
    FSinceRead = 0;
    FPhase = Phase::Entry;
    FFrame = 0;
    FFrames = SignEffects::Frames(FEntry, w, FZone.height());
    Tell(FText, events);
}

void TSignPlayer::AfterEntry()
{
    FFrame = 0;
    if (FRunFrames > 0) {
        FPhase = Phase::Run;
        FFrames = FRunFrames;
        return;
    }
    AfterRun();
}

void TSignPlayer::AfterRun()
{
    FFrame = 0;
    FFrames = FramesOf(FMessages[FIndex].Pause());
    FPhase = Phase::Pause;
    // A pause of 0 frames is passed over at once, and the next call draws the first exit frame.
    if (FFrames > 0)
        return;
    FPhase = Phase::Exit;
    FFrames = SignEffects::Frames(FExit, FZone.width(), FZone.height());
}

void TSignPlayer::Finish(std::vector<Event>& events)
{
    events.push_back({ Event::MessageDone, FIndex, QString() });
    // Idle makes the next Advance() call Begin(), which also reads the text source afresh for a
    // repeat.
    FPhase = Phase::Idle;
    if (++FShown < FMessages[FIndex].Repeat())
        return;
    FShown = 0;
    if (++FIndex < FMessages.size())
        return;
    events.push_back({ Event::PlaylistEnded, 0, QString() });
    if (FLooping) {
        FIndex = 0;
        return;
    }
    FIndex = int(FMessages.size());
    FPhase = Phase::Ended;
    Tell(QString(), events);
}

bool TSignPlayer::Advance(TByteMatrix& board, const Settings& settings, std::vector<Event>& events)
{
    if (FZone.isEmpty())
        return false;
    bool changed = false;
    // Reached with an empty list; no PlaylistEnded event is sent here, unlike in Finish().
    if (FPhase == Phase::Idle && FIndex >= FMessages.size())
        FPhase = Phase::Ended;
    if (FPhase == Phase::Ended) {
        if (FMessages.isEmpty())
            Tell(QString(), events);
        if (!FBlank)
            return false;
        // What the zone showed goes: a cleared playlist leaves no text.
        FFace = TByteMatrix(FZone.width(), FZone.height());
        DrawFace(board, TSignEffect::Print, TSignEffect::Entry, 1, settings);
        FBlank = false;
        return true;
    }
    if (FPhase == Phase::Idle)
        Begin(settings, events);
    FBlank = false;
    // Begin() leaves FFrame at 0, so frames count from 1 and the first entry frame is drawn in the
    // same call that begins the message.
    ++FFrame;
    switch (FPhase) {
    case Phase::Entry:
        DrawFace(board, FEntry, TSignEffect::Entry, FFrame, settings);
        changed = true;
        if (FFrame >= FFrames)
            AfterEntry();
        break;
    case Phase::Run: {
        const int offset = FPaging ? FFrame / FPageFrames * FZone.width() : FFrame;
        if (offset != FOffset) {
            BuildFace(offset);
            DrawFace(board, TSignEffect::Print, TSignEffect::Entry, 1, settings);
            changed = true;
        }
        if (FFrame >= FFrames)
            AfterRun();
        break;
    }
    case Phase::Pause:
        if (++FSinceRead * Interval() >= ReadEveryMs) {
            FSinceRead = 0;
            if (ReadSource(events)) {
                Render(FMessages[FIndex]);
                BuildFace(0);
                DrawFace(board, TSignEffect::Print, TSignEffect::Entry, 1, settings);
                Tell(FText, events);
                changed = true;
            }
        }
        if (FFrame >= FFrames) {
            FPhase = Phase::Exit;
            FFrame = 0;
            FFrames = SignEffects::Frames(FExit, FZone.width(), FZone.height());
        }
        break;
    case Phase::Exit:
        DrawFace(board, FExit, TSignEffect::Exit, FFrame, settings);
        changed = true;
        // Finish() comes after the drawing because it changes FIndex and FShown, which the
        // effect's seed is made from.
        if (FFrame >= FFrames)
            Finish(events);
        break;
    case Phase::Idle:
    case Phase::Ended:
        break;
    }
    return changed;
}
