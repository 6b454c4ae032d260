/*
 * Turns the zones and messages declared in QML into the playlists of a TSign that draws on a dot
 * matrix board. A change travels one of two ways: through Rebuild, queued by ScheduleRebuild,
 * which hands over every zone anew, or through the handlers made in Follow, which alter the
 * playing sign in place while LiveZone finds it in step with the zones. Until componentComplete
 * has run, both ways are closed. The running and reduced motion settings are held here, so they
 * outlast a sign and are given to the next one.
 */
#include "signtype_p.h"

#include "dotmatrixtarget_p.h"
#include "qmlnames_p.h"

#include <panneau/dotmatrixitem.h>

#include <QQmlInfo>

using namespace Panneau;

TSignType::TSignType(QObject* parent)
    : QObject(parent)
{
}

TSignType::~TSignType() = default;

void TSignType::setBoard(TDotMatrixItem* value)
{
    if (FBoard == value)
        return;
    FBoard = value;
    // The old sign takes its connections with it, those from the board included, since the sign is
    // their receiver or context. Rebuild makes the next sign through MakeSign.
    FSign.reset();
    emit boardChanged();
    ScheduleRebuild();
}

void TSignType::setRunning(bool value)
{
    if (FRunning == value)
        return;
    // Stored before the sign is told: the sign's runningChanged leads back to this setter, which
    // then finds the value equal and stops.
    FRunning = value;
    if (FSign)
        FSign->setRunning(value);
    emit runningChanged(value);
}

void TSignType::setReduceMotion(bool value)
{
    if (FReduceMotion == value)
        return;
    FReduceMotion = value;
    if (FSign)
        FSign->setReduceMotion(value);
    emit reduceMotionChanged(value);
}

void TSignType::componentComplete()
{
    FComplete = true;
    // A board that was set wins over the parent. A parent of another type leaves the board null,
    // and Rebuild warns.
    if (!FBoard)
        setBoard(qobject_cast<TDotMatrixItem*>(parent()));
    Rebuild();
    // A board's value colours are most often set in its Component.onCompleted,
    // which runs after this: animations, read against them, are read again
    // then. Signs without one keep the frames they made.
    QMetaObject::invokeMethod(this, [this] {
        if (FBoard && FBoard->valuePalette() != FPalette && HasAnimation())
            ScheduleRebuild();
    }, Qt::QueuedConnection);
}

bool TSignType::HasAnimation() const
{
    for (const TSignZoneType* zone : FZones) {
        for (const TSignMessageType* message : zone->Messages()) {
            if (message->HasAnimation())
                return true;
        }
    }
    return false;
}

void TSignType::ScheduleRebuild()
{
    if (!FComplete || FRebuildQueued)
        return;
    // Ten changes in one turn of the event loop queue one Rebuild: the first sets the flag, the
    // other nine return above.
    FRebuildQueued = true;
    // A step() before the queue turns rebuilds at once; this then has
    // nothing left to do.
    QMetaObject::invokeMethod(this, [this] {
        if (FRebuildQueued)
            Rebuild();
    }, Qt::QueuedConnection);
}

void TSignType::MakeSign()
{
    if (FSign || !FBoard)
        return;
    FSign = std::make_unique<TSign>(std::make_unique<TDotMatrixTarget>(*FBoard));
    FSign->setReduceMotion(FReduceMotion);
    connect(FSign.get(), &TSign::messageDone, this, &TSignType::messageDone);
    connect(FSign.get(), &TSign::playlistEnded, this, &TSignType::playlistEnded);
    connect(FSign.get(), &TSign::textShown, this, &TSignType::textShown);
    connect(FSign.get(), &TSign::errorOccurred, this, &TSignType::errorOccurred);
    // The sign stops itself when a frame fails.
    connect(FSign.get(), &TSign::runningChanged, this, &TSignType::setRunning);
    TSign* sign = FSign.get();
    connect(FBoard, &TDotMatrixItem::colCountChanged, sign, &TSign::targetResized);
    connect(FBoard, &TDotMatrixItem::rowCountChanged, sign, &TSign::targetResized);
    // Messages are written in the board's font unless they name their own.
    connect(FBoard, &TDotMatrixItem::fontSourceChanged, sign, [this] { ScheduleRebuild(); });
}

void TSignType::Rebuild()
{
    FRebuildQueued = false;
    if (!FComplete)
        return;
    MakeSign();
    if (!FSign) {
        qmlWarning(this) << "Sign: no board; declare the sign inside a DotMatrix or set its board";
        return;
    }
    QList<QRect> rects;
    for (const TSignZoneType* zone : FZones)
        rects.append(zone->Rect());
    // A single zone without an area goes to the sign as an empty list, not as an empty rectangle.
    // With two or more zones the rectangles go as they are.
    if (rects.size() == 1 && rects.front().isEmpty())
        rects.clear();
    // A refusal is the sign's warning and errorOccurred(), which this
    // type sends on.
    if (!FSign->setZones(rects))
        return;
    // FBoard is a QPointer and reads null once the board is destroyed, even if a sign was made for
    // it earlier.
    const TDotFont& boardFont = FBoard ? FBoard->font() : TDotFont::standard();
    FPalette = FBoard ? FBoard->valuePalette() : QList<QColor>();
    for (int z = 0; z < FSign->zoneCount() && z < FZones.size(); ++z) {
        FSign->clear(z);
        FSign->setLooping(z, FZones[z]->looping());
        for (const TSignMessageType* message : FZones[z]->Messages())
            FSign->queue(z, message->Message(boardFont, FPalette));
    }
    FSign->restart();
    // Comes last, so that a sign just made starts with its playlists in place.
    FSign->setRunning(FRunning);
}

int TSignType::LiveZone(const TSignZoneType* zone) const
{
    // A queued Rebuild will read the zones' whole lists, so a single change made meanwhile is left
    // to it. The sign's indexes may be behind the zone's until then.
    if (!FSign || FRebuildQueued || !FComplete)
        return -1;
    const qsizetype at = FZones.indexOf(zone);
    return at >= 0 && at < FSign->zoneCount() ? int(at) : -1;
}

TSignMessage TSignType::SignMessageOf(const TSignMessageType* message) const
{
    return message->Message(FBoard ? FBoard->font() : TDotFont::standard(), FPalette);
}

void TSignType::Follow(TSignZoneType* zone)
{
    connect(zone, &TSignZoneType::changed, this, &TSignType::ScheduleRebuild);
    connect(zone, &TSignZoneType::messageInserted, this, [this, zone](int index) {
        const int z = LiveZone(zone);
        if (z < 0)
            return;
        TSignMessageType* message = zone->Messages().value(index);
        // An animation is read against the board's colours; the palette
        // may be new since the sign took its messages.
        if (message->HasAnimation() && FBoard && FBoard->valuePalette() != FPalette)
            return ScheduleRebuild();
        // The zone emits after changing its own list, so the index finds the new message there and
        // is also its place in the sign.
        FSign->insert(z, index, SignMessageOf(message));
    });
    connect(zone, &TSignZoneType::messageRemoved, this, [this, zone](int index) {
        // The index is the place the message had before the zone dropped it, which is still its
        // place in the sign.
        if (const int z = LiveZone(zone); z >= 0)
            FSign->remove(z, index);
    });
    connect(zone, &TSignZoneType::messageTextChanged, this, [this, zone](int index) {
        if (const int z = LiveZone(zone); z >= 0)
            FSign->replace(z, index, SignMessageOf(zone->Messages().value(index)));
    });
    connect(zone, &TSignZoneType::cleared, this, [this, zone] {
        if (const int z = LiveZone(zone); z >= 0)
            FSign->clear(z);
    });
}

void TSignType::step()
{
    // Without this, a step made right after a change would still play the old messages.
    if (FRebuildQueued)
        Rebuild();
    if (FSign)
        FSign->step();
}

void TSignType::restart()
{
    // A Rebuild still queued restarts the sign itself, so it is not run early here as in step().
    if (FSign)
        FSign->restart();
}

QString TSignType::currentText(int zone) const
{
    return FSign ? FSign->currentText(zone) : QString();
}

QQmlListProperty<TSignZoneType> TSignType::zones()
{
    // The last argument, the clear function, is null: QML can append zones but not empty the list.
    return QQmlListProperty<TSignZoneType>(this, nullptr, &Append, &Count, &At, nullptr);
}

void TSignType::Append(QQmlListProperty<TSignZoneType>* list, TSignZoneType* zone)
{
    auto* sign = static_cast<TSignType*>(list->object);
    if (!zone)
        return;
    sign->FZones.append(zone);
    sign->Follow(zone);
    emit sign->zonesChanged();
    sign->ScheduleRebuild();
}

qsizetype TSignType::Count(QQmlListProperty<TSignZoneType>* list)
{
    return static_cast<TSignType*>(list->object)->FZones.size();
}

TSignZoneType* TSignType::At(QQmlListProperty<TSignZoneType>* list, qsizetype index)
{
    return static_cast<TSignType*>(list->object)->FZones.value(index);
}

QString TSignType::toString() const
{
    return QmlObjectName(this, "Sign");
}
