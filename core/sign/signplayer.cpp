#include "signplayer_p.h"

#include "bytematrix_p.h"
#include "reducedmotion_p.h"

#include <panneau/imagematrix.h>
#include <panneau/matrixboard.h>
#include <panneau/textdirection.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <utility>

using namespace Panneau;

namespace {

// A text source is read again this often while its message stands.
constexpr int ReadEveryMs = 1000;

}

void TSignPlayer::SetZone(const QRect& zone)
{
    FZone = zone;
    Restart();
}

void TSignPlayer::Insert(int index, const TSignMessage& message)
{
    index = std::clamp(index, 0, int(FMessages.size()));
    FRenderedIndex = -1;
    FMessages.insert(index, message);
    // A playlist that had ended goes on with what comes.
    if (FPhase == Phase::Ended) {
        FIndex = index;
        FShown = 0;
        FPhase = Phase::Idle;
    } else if (index < FIndex || (index == FIndex && Showing())) {
        ++FIndex;
    }
}

bool TSignPlayer::Remove(int index)
{
    if (index < 0 || index >= FMessages.size())
        return false;
    FRenderedIndex = -1;
    FMessages.removeAt(index);
    if (FPhase == Phase::Ended) {
        FIndex = int(FMessages.size());
    } else if (index < FIndex) {
        --FIndex;
    } else if (index == FIndex) {
        // What it showed goes when nothing follows it.
        FBlank = true;
        FPhase = Phase::Idle;
        FShown = 0;
        FReplaced = false;
    }
    if (FPhase == Phase::Idle && FIndex >= FMessages.size() && FLooping)
        FIndex = 0;
    return true;
}

bool TSignPlayer::Replace(int index, const TSignMessage& message)
{
    if (index < 0 || index >= FMessages.size())
        return false;
    const bool animated = FMessages[index].hasAnimation();
    FMessages[index] = message;
    FRenderedIndex = -1;
    if (index == FIndex && Showing()) {
        FReplacedAnimation |= animated || message.hasAnimation();
        FReplaced = true;
    }
    return true;
}

void TSignPlayer::Clear()
{
    FRenderedIndex = -1;
    FReplaced = false;
    FMessages.clear();
    Restart();
}

void TSignPlayer::Restart()
{
    FReplaced = false;
    FPhase = Phase::Idle;
    FIndex = 0;
    FShown = 0;
    FBlank = true;
}

void TSignPlayer::Resume(qint64 heldMs)
{
    FPhaseStart += double(heldMs);
    FShowStart += heldMs;
    FRedraw = true;
}

int TSignPlayer::Interval() const
{
    if (FMessages.isEmpty())
        return TSignMessage().interval();
    return FMessages[std::clamp(FIndex, 0, int(FMessages.size()) - 1)].interval();
}

int TSignPlayer::FramesOf(int ms) const
{
    const int interval = Interval();
    return int((std::int64_t(ms) + interval - 1) / interval);
}

void TSignPlayer::Tell(const QString& text, std::vector<Event>& events)
{
    if (text == FShownText)
        return;
    FShownText = text;
    events.push_back({ Event::TextShown, 0, text });
}

bool TSignPlayer::ReadSource(std::vector<Event>& events)
{
    const TSignMessage& message = FMessages[FIndex];
    if (!message.textSource())
        return false;
    // A failing source leaves the text as it was: a clock that cannot read
    // the time must not take the sign down.
    QString text;
    try {
        text = message.textSource()();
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

void TSignPlayer::Render(const TSignMessage& message, const Settings& settings)
{
    // A message shown again with the same text keeps its picture and its
    // icon. An animation's frames replace the picture as they show, so
    // its first frame is copied anew each time.
    if (FRenderedIndex == FIndex && FRenderedText == FText && !FRendered.isEmpty() && !message.hasAnimation())
        return;
    FIcon = TByteMatrix();
    if (!message.icon().isNull()) {
        const QList<QColor> palette = settings.Board ? settings.Board->palette() : QList<QColor>();
        FIcon = palette.size() >= 2 ? ImageToMatrix(message.icon(), palette) : ImageToLitMatrix(message.icon());
    }
    if (message.hasAnimation()) {
        FRenderedIndex = -1;
        FRightToLeft = false;
        FRenderedDark = TByteMatrix();
        FRendered = message.animation().frames().front().spots;
        FInk = FRendered.width();
        return;
    }
    FRenderedIndex = FIndex;
    FRenderedText = FText;
    FRightToLeft = false;
    FRenderedDark = TByteMatrix();
    if (!message.matrix().isEmpty()) {
        FRendered = message.matrix();
        FInk = FRendered.width();
        return;
    }
    FRightToLeft = IsRightToLeftText(FText);
    const TDotFont& font = message.font();
    // A text source gives a plain text, in the message's value.
    if (message.hasOwnSpans() && FText == message.text()) {
        std::vector<std::uint8_t> lit;
        std::vector<std::uint8_t> dark;
        bool blinks = false;
        for (const TTextSpan& span : message.spans()) {
            const qsizetype chars = span.text.toUcs4().size();
            lit.insert(lit.end(), std::size_t(chars), span.value);
            dark.insert(dark.end(), std::size_t(chars), span.blink ? std::uint8_t(0) : span.value);
            blinks |= span.blink && chars > 0;
        }
        FRendered = font.render(FText, lit);
        if (blinks)
            FRenderedDark = font.render(FText, dark);
        if (blinks && FRenderedDark.isNull())
            throw EOutOfMemory();
    } else {
        FRendered = font.render(FText, message.value());
    }
    // A line too large for a matrix stops the sign's step, which reports it.
    if (FRendered.isNull())
        throw EOutOfMemory();
    FInk = FRendered.isEmpty() ? 0 : std::max(FRendered.width() - font.spacing(), 0);
}

void TSignPlayer::BuildFace(int offset)
{
    const int w = FZone.width();
    const int h = FZone.height();
    if (FFace.width() != w || FFace.height() != h)
        FFace = AllocatedMatrix(w, h);
    else if (!FFace.isEmpty())
        std::memset(FFace.data(), 0, std::size_t(w) * std::size_t(h));
    FOffset = offset;
    if (!FBlinkOn && FBlinkWhole)
        return;
    const TByteMatrix& shown = !FBlinkOn && !FRenderedDark.isEmpty() ? FRenderedDark : FRendered;
    const Qt::Alignment align = FMessages[FIndex].alignment();
    // `offset` columns run so far: from the text's first columns on, or,
    // for a right-to-left text, from its last ones back.
    const int tw = TextWidth();
    int col = FRightToLeft ? -std::max(FInk - tw - offset, 0) : -offset;
    if (FInk < tw) {
        if (align & Qt::AlignRight)
            col = tw - FInk;
        else if (align & Qt::AlignHCenter)
            col = (tw - FInk) / 2;
        else
            col = 0;
    }
    int row = 0;
    const int textHeight = shown.height();
    if (align & Qt::AlignBottom)
        row = h - textHeight;
    else if (align & Qt::AlignVCenter)
        row = (h - textHeight) / 2;
    const int textLeft = FIconCols > 0 && !FRightToLeft ? FIconCols : 0;
    FFace.paste(shown, textLeft + col, row);
    if (FIconCols == 0)
        return;
    // The icon's columns, with the gap between it and the text, hold the
    // icon alone: what of a running text reaches into them is cut.
    const int iconLeft = FRightToLeft ? w - FIconCols : 0;
    for (int r = 0; r < h; ++r)
        std::memset(FFace.data() + std::size_t(r) * std::size_t(w) + std::size_t(iconLeft), 0, std::size_t(FIconCols));
    FFace.paste(FIcon, FRightToLeft ? w - FIcon.width() : 0, (h - FIcon.height()) / 2);
}

void TSignPlayer::DrawFace(TByteMatrix& board, TSignEffect::Effect kind, TSignEffect::Phase phase, int frame, const Settings& settings)
{
    TSignEffectFrame f;
    f.face = &FFace;
    f.board = &board;
    f.zone = FZone;
    f.frame = frame;
    f.seed = settings.Seed + std::uint32_t(FIndex) * 7919U + std::uint32_t(FShown);
    f.cache = &FEffectCache;
    SignEffects::draw(kind, phase, f);
}

void TSignPlayer::RedrawStanding(TByteMatrix& board, const Settings& settings)
{
    BuildFace(FOffset);
    DrawFace(board, TSignEffect::Print, TSignEffect::Entry, 1, settings);
}

bool TSignPlayer::TimedEffect(TSignEffect::Effect kind) const
{
    if (!Timed())
        return false;
    switch (kind) {
    case TSignEffect::ScrollLeft:
    case TSignEffect::ScrollRight:
    case TSignEffect::ScrollUp:
    case TSignEffect::ScrollDown:
        return true;
    default:
        return false;
    }
}

std::int64_t TSignPlayer::SpotsBy(qint64 now) const
{
    // The small allowance keeps a moment computed by MomentOf from falling
    // a hair short of its own spot.
    const double spots = (double(now) - FPhaseStart) * FSpeed / 1000.0 + 1e-6;
    return spots > 0 ? std::int64_t(std::min(spots, 1e15)) : 0;
}

double TSignPlayer::MomentOf(std::int64_t spots) const
{
    return FPhaseStart + double(spots) * 1000.0 / FSpeed;
}

bool TSignPlayer::UpdateBlink(qint64 now)
{
    if (FBlinkPeriod < 2)
        return false;
    const qint64 into = ((now - FShowStart) % FBlinkPeriod + FBlinkPeriod) % FBlinkPeriod;
    const bool on = into < (FBlinkPeriod + 1) / 2;
    if (on == FBlinkOn)
        return false;
    FBlinkOn = on;
    return true;
}

bool TSignPlayer::UpdateAnimation(qint64 now)
{
    if (FAnimationFrame < 0)
        return false;
    const std::vector<TDotAnimation::TFrame>& frames = FMessages[FIndex].animation().frames();
    // The frame showing at `now`: the first whose delays, with those of
    // the frames before it, reach past the time since the stand began.
    // It loops for as long as the message stands.
    const std::int64_t duration = FMessages[FIndex].animation().durationMs();
    const double since = double(now) - FPhaseStart;
    const double into = duration > 0 ? std::fmod(std::max(since, 0.0), double(duration)) : since;
    std::int64_t until = 0;
    int frame = 0;
    for (; frame < int(frames.size()) - 1; ++frame) {
        until += frames[std::size_t(frame)].delayMs;
        if (into < double(until))
            break;
    }
    if (frame == FAnimationFrame)
        return false;
    FAnimationFrame = frame;
    FRendered = frames[std::size_t(frame)].spots;
    return true;
}

void TSignPlayer::Begin(const Settings& settings, std::vector<Event>& events)
{
    const TSignMessage& message = FMessages[FIndex];
    FText = message.text();
    ReadSource(events);
    Render(message, settings);
    const bool still = settings.ReduceMotion;
    const int w = FZone.width();
    FIconCols = FIcon.isEmpty() ? 0 : std::min(FIcon.width() + 1, w);
    FSpeed = still ? 0 : message.speed();
    FShowStart = settings.Now;
    FBlinkOn = true;
    FBlinkWhole = message.blink() > 0 && FRenderedDark.isEmpty();
    FBlinkPeriod = still ? 0 : !FRenderedDark.isEmpty() ? (message.blink() > 0 ? message.blink() : TSignMessage::DefaultBlinkMs) : message.blink();
    const bool animates = message.hasAnimation() && !still;
    FAnimationFrame = animates ? 0 : -1;
    const std::int64_t duration = message.hasAnimation() ? message.animation().durationMs() : 0;
    // An animation plays for the pause, and once through at least.
    FStandMs = !message.hasAnimation() ? message.pause() : std::max<std::int64_t>(duration, message.pause());
    BuildFace(0);
    FEntry = still ? TSignEffect::Print : message.entry();
    FExit = still ? TSignEffect::Print : message.exit();
    const int tw = TextWidth();
    FPaging = still;
    if (FInk <= tw || message.hasAnimation()) {
        FRunFrames = 0;
    } else if (still) {
        FPageFrames = std::max(1, FramesOf(ReducedMotion::PageMs(message.pause())));
        const int pages = ReducedMotion::PageCount(FInk, tw);
        FRunFrames = (pages - 1) * FPageFrames;
    } else {
        FRunFrames = FInk - tw;
    }
    FSinceRead = 0;
    FPhase = Phase::Entry;
    FPhaseStart = double(settings.Now);
    // A timed entry draws where the clock has it, from no spot moved on.
    FFrame = TimedEffect(FEntry) ? -1 : 0;
    FFrames = SignEffects::frames(FEntry, w, FZone.height());
    // Told before its text, so that who counts showings hears of the
    // showing first.
    events.push_back({ Event::MessageStarted, FIndex, FText });
    Tell(FText, events);
}

void TSignPlayer::Refresh(TByteMatrix& board, const Settings& settings, std::vector<Event>& events, bool& changed)
{
    FReplaced = false;
    const bool animated = std::exchange(FReplacedAnimation, false);
    // An animation's stand is timed by its frames, a page's by the pages:
    // those showings begin again, at once.
    if (animated || FPaging) {
        Begin(settings, events);
        FEntry = TSignEffect::Print;
        FFrames = SignEffects::frames(FEntry, FZone.width(), FZone.height());
        return;
    }
    const TSignMessage& message = FMessages[FIndex];
    FText = message.text();
    ReadSource(events);
    Render(message, settings);
    const int w = FZone.width();
    FIconCols = FIcon.isEmpty() ? 0 : std::min(FIcon.width() + 1, w);
    const int run = std::max(FInk - TextWidth(), 0);
    if (FPhase == Phase::Run) {
        // The run goes on from the column it reached, to the new end.
        FRunFrames = run;
        FFrames = run;
        FFrame = std::min(FFrame, run);
        FOffset = FFrame;
    } else {
        FOffset = std::min(FOffset, run);
    }
    BuildFace(FOffset);
    // An entry or an exit draws the new face at its next frame; a zone
    // that stands shows it now.
    if (FPhase == Phase::Run || FPhase == Phase::Pause) {
        DrawFace(board, TSignEffect::Print, TSignEffect::Entry, 1, settings);
        changed = true;
    }
    Tell(FText, events);
}

void TSignPlayer::AfterEntry(double at)
{
    FFrame = 0;
    FPhaseStart = at;
    if (FRunFrames > 0) {
        FPhase = Phase::Run;
        FFrames = FRunFrames;
        return;
    }
    AfterRun(at);
}

void TSignPlayer::AfterRun(double at)
{
    FFrame = 0;
    FPhaseStart = at;
    FPhase = Phase::Pause;
    FFrames = FramesOf(int(std::min<std::int64_t>(FStandMs, std::numeric_limits<int>::max())));
    if ((Timed() || FAnimationFrame >= 0) ? FStandMs > 0 : FFrames > 0)
        return;
    StartExit(at);
}

void TSignPlayer::StartExit(double at)
{
    // A message leaves whole, whatever its blinking showed last.
    if (!FBlinkOn) {
        FBlinkOn = true;
        BuildFace(FOffset);
    }
    FPhase = Phase::Exit;
    FPhaseStart = at;
    FFrame = 0;
    FFrames = SignEffects::frames(FExit, FZone.width(), FZone.height());
}

void TSignPlayer::Finish(std::vector<Event>& events)
{
    events.push_back({ Event::MessageDone, FIndex, QString() });
    FPhase = Phase::Idle;
    if (++FShown < FMessages[FIndex].repeat())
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

bool TSignPlayer::PhaseTimed() const
{
    switch (FPhase) {
    case Phase::Entry: return TimedEffect(FEntry);
    case Phase::Run: return Timed() && !FPaging;
    case Phase::Pause: return Timed() || FAnimationFrame >= 0;
    case Phase::Exit: return TimedEffect(FExit);
    case Phase::Idle:
    case Phase::Ended: break;
    }
    return false;
}

bool TSignPlayer::AdvancePhase(TByteMatrix& board, const Settings& settings, std::vector<Event>& events, bool& changed)
{
    const qint64 now = settings.Now;
    const bool timed = PhaseTimed();
    switch (FPhase) {
    case Phase::Entry:
    case Phase::Exit: {
        const bool entering = FPhase == Phase::Entry;
        const TSignEffect::Effect kind = entering ? FEntry : FExit;
        const int frame = timed ? int(std::min<std::int64_t>(SpotsBy(now), FFrames)) : FFrame + 1;
        if (frame != FFrame || FRedraw) {
            DrawFace(board, kind, entering ? TSignEffect::Entry : TSignEffect::Exit, frame, settings);
            changed = true;
        }
        FFrame = frame;
        if (FFrame < FFrames)
            return false;
        const double at = timed ? MomentOf(FFrames) : double(now);
        if (entering)
            AfterEntry(at);
        else
            Finish(events);
        return true;
    }
    case Phase::Run: {
        int offset = 0;
        if (timed) {
            FFrame = int(std::min<std::int64_t>(SpotsBy(now), FFrames));
            offset = FFrame;
        } else {
            ++FFrame;
            offset = FPaging ? FFrame / FPageFrames * TextWidth() : FFrame;
        }
        if (UpdateBlink(now) || offset != FOffset || FRedraw) {
            BuildFace(offset);
            DrawFace(board, TSignEffect::Print, TSignEffect::Entry, 1, settings);
            changed = true;
        }
        if (FFrame < FFrames)
            return false;
        AfterRun(timed ? MomentOf(FFrames) : double(now));
        return true;
    }
    case Phase::Pause: {
        if (!timed)
            ++FFrame;
        bool redraw = UpdateBlink(now) || FRedraw;
        redraw |= UpdateAnimation(now);
        if (++FSinceRead * Interval() >= ReadEveryMs) {
            FSinceRead = 0;
            if (ReadSource(events)) {
                // An animation shows no text: its frames go on.
                if (!FMessages[FIndex].hasAnimation()) {
                    Render(FMessages[FIndex], settings);
                    FOffset = 0;
                    redraw = true;
                }
                Tell(FText, events);
            }
        }
        if (redraw) {
            RedrawStanding(board, settings);
            changed = true;
        }
        if (timed ? double(now) < FPhaseStart + double(FStandMs) : FFrame < FFrames)
            return false;
        StartExit(timed ? FPhaseStart + double(FStandMs) : double(now));
        return true;
    }
    case Phase::Idle:
    case Phase::Ended:
        break;
    }
    return false;
}

bool TSignPlayer::Advance(TByteMatrix& board, const Settings& settings, std::vector<Event>& events)
{
    if (FZone.isEmpty())
        return false;
    if (FPhase == Phase::Idle && FIndex >= FMessages.size())
        FPhase = Phase::Ended;
    if (FPhase == Phase::Ended) {
        FBlank |= std::exchange(FRedraw, false);
        if (FMessages.isEmpty() || FBlank)
            Tell(QString(), events);
        if (!FBlank)
            return false;
        // What the zone showed goes: a cleared playlist leaves no text.
        FFace = AllocatedMatrix(FZone.width(), FZone.height());
        DrawFace(board, TSignEffect::Print, TSignEffect::Entry, 1, settings);
        FBlank = false;
        return true;
    }
    bool changed = false;
    if (FReplaced)
        Refresh(board, settings, events, changed);
    if (FPhase == Phase::Idle)
        Begin(settings, events);
    FBlank = false;
    // A frame makes one step of a phase that counts frames. Phases that
    // follow the clock go on, in the same frame, through every phase that
    // the clock has already passed, so that a late frame catches up.
    for (int pass = 0; pass < 8; ++pass) {
        const bool timed = PhaseTimed();
        if (!AdvancePhase(board, settings, events, changed) || !timed || !PhaseTimed())
            break;
    }
    FRedraw = false;
    return changed;
}
