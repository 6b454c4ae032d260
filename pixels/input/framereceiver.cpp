/*
 * Puts the datagrams of one protocol together into frames and decides which sender is shown.
 * take() lets go of silent sources, then the protocol's own method parses the datagram, settles
 * whether its sender is the holder and copies its data into FPending. completeFrame() hands that
 * to FFrame for takeFrame(), while starts and stops queue in FEvents for takeEvents(). FHolder is
 * an index into FSources, or -1 when no source is shown. Times come in from the caller, who must
 * use one clock for all calls.
 */
#include <panneau/framereceiver.h>

#include <panneau/artnetreader.h>
#include <panneau/ddpreader.h>
#include <panneau/e131reader.h>

#include <algorithm>

namespace Panneau {
namespace Leds {

FrameReceiver::FrameReceiver(const InputSettings& settings)
    : FSettings(settings)
{
    // The limits keep the buffer's size from going negative and the division in universeCount()
    // from dividing by zero.
    FSettings.frameBytes = std::max(0, FSettings.frameBytes);
    FSettings.channelsPerUniverse = std::clamp(FSettings.channelsPerUniverse, 1, 512);
    FPending = QByteArray(FSettings.frameBytes, '\0');
    FFrame = FPending;
    FReceived = QList<bool>(universeCount(), false);
}

int FrameReceiver::universeCount() const
{
    if (FSettings.protocol == Protocol::Ddp)
        return 1;
    // Rounds up, so a part-filled last universe counts: 1440 bytes at 510 channels make 3. The sum
    // is done in 64 bits so that it cannot overflow an int.
    return int(std::max<qint64>(1, (qint64(FSettings.frameBytes) + FSettings.channelsPerUniverse - 1) / FSettings.channelsPerUniverse));
}

InputDrop FrameReceiver::count(InputDrop drop)
{
    ++FDrops[std::size_t(drop)];
    return drop;
}

InputDrop FrameReceiver::take(const QByteArray& datagram, const QString& sender, qint64 nowMs)
{
    ++FPackets;
    // Done before the datagram is looked at, so that a holder gone silent gives way to the sender
    // of this one.
    expire(nowMs);
    switch (FSettings.protocol) {
    case Protocol::Ddp: return takeDdp(datagram, sender, nowMs);
    case Protocol::E131: return takeE131(datagram, sender, nowMs);
    case Protocol::ArtNet: return takeArtNet(datagram, sender, nowMs);
    }
    return count(InputDrop::Junk);
}

void FrameReceiver::expire(qint64 nowMs)
{
    // Runs backwards because removeSource() takes entries out and shifts those after them.
    for (int i = int(FSources.size()) - 1; i >= 0; --i) {
        if (nowMs - FSources[i].lastSeen >= FSettings.timeoutMs)
            removeSource(i, QStringLiteral("timeout"));
    }
}

// The earliest time at which expire() would remove a source, or -1 when there are none.
qint64 FrameReceiver::nextExpiry() const
{
    qint64 next = -1;
    for (const Source& source : FSources) {
        const qint64 at = source.lastSeen + FSettings.timeoutMs;
        next = next < 0 ? at : std::min(next, at);
    }
    return next;
}

// Clears the ready mark but keeps the bytes, so a second call returns the same frame.
QByteArray FrameReceiver::takeFrame()
{
    FFrameReady = false;
    return FFrame;
}

QList<StreamEvent> FrameReceiver::takeEvents()
{
    return std::exchange(FEvents, {});
}

InputSource FrameReceiver::holder() const
{
    return FHolder >= 0 ? FSources[FHolder].info : InputSource();
}

int FrameReceiver::findSource(const QString& id) const
{
    for (int i = 0; i < FSources.size(); ++i) {
        if (FSources[i].info.id == id)
            return i;
    }
    return -1;
}

// Takes a source out and, if it was the holder, looks for a successor. With a successor the events
// hold a Started alone; Stopped is added when nobody is left.
void FrameReceiver::removeSource(int index, const QString& reason)
{
    const bool held = index == FHolder;
    FSources.removeAt(index);
    // The entries behind the removed one move down: with the holder at 2 and entry 0 removed, it
    // is now at 1.
    if (FHolder > index)
        --FHolder;
    if (!held)
        return;
    FHolder = -1;
    FWaitingForSync = false;
    std::fill(FReceived.begin(), FReceived.end(), false);
    chooseHolder(QStringLiteral("priority"));
    if (FHolder < 0)
        FEvents.append({ StreamEvent::Stopped, QString(), reason });
}

void FrameReceiver::chooseHolder(const QString& reason)
{
    int best = -1;
    for (int i = 0; i < FSources.size(); ++i) {
        // Strictly greater, so among equal priorities the source that was added first wins.
        if (best < 0 || FSources[i].info.priority > FSources[best].info.priority)
            best = i;
    }
    if (best < 0 || best == FHolder)
        return;
    FHolder = best;
    FEvents.append({ StreamEvent::Started, FSources[best].info.name, reason });
}

// DDP and Art-Net packets name no source or priority here, so the first sender holds the stream
// until it times out. Others get -1 meanwhile, and the list has one entry at most.
int FrameReceiver::firstSender(const QString& sender, qint64 nowMs)
{
    if (FHolder >= 0) {
        if (FSources[FHolder].info.id != sender)
            return -1;
        FSources[FHolder].lastSeen = nowMs;
        return FHolder;
    }
    Source source;
    source.info = { sender, sender, sender, 0 };
    source.lastSeen = nowMs;
    FSources = { source };
    FHolder = 0;
    FEvents.append({ StreamEvent::Started, sender, QStringLiteral("first") });
    return FHolder;
}

// Copies what fits and ignores the rest: with a frame of 1440 bytes, 510 bytes at offset 1020
// leave 420 copied. The offset must not be negative.
void FrameReceiver::place(qsizetype offset, const QByteArray& data)
{
    if (offset >= FPending.size())
        return;
    const qsizetype length = std::min<qsizetype>(data.size(), FPending.size() - offset);
    std::copy_n(data.constData(), length, FPending.data() + offset);
}

void FrameReceiver::completeFrame()
{
    // FPending is not cleared, so channels that do not come again keep their last value in the
    // next frame. A frame not yet taken is replaced by this one.
    FFrame = FPending;
    FFrameReady = true;
    ++FFrames;
    std::fill(FReceived.begin(), FReceived.end(), false);
    FWaitingForSync = false;
}

InputDrop FrameReceiver::takeDdp(const QByteArray& datagram, const QString& sender, qint64 nowMs)
{
    const Ddp::Packet packet = Ddp::readPacket(datagram);
    if (!packet.isValid())
        return count(packet.drop);
    // Asked after the packet proved valid, so a malformed datagram can neither claim the stream
    // nor keep it alive.
    if (firstSender(sender, nowMs) < 0)
        return count(InputDrop::Source);
    place(qsizetype(packet.offset), packet.data);
    if (packet.push)
        completeFrame();
    return InputDrop::None;
}

InputDrop FrameReceiver::takeArtNet(const QByteArray& datagram, const QString& sender, qint64 nowMs)
{
    const ArtNet::Packet packet = ArtNet::readPacket(datagram);
    if (!packet.isValid())
        return count(packet.drop);
    const int universes = universeCount();
    // Means nothing for a sync packet, which is why the range check below is for DMX packets
    // alone.
    const int index = packet.portAddress - FSettings.startUniverse;
    if (packet.kind == ArtNet::Packet::Dmx && (index < 0 || index >= universes))
        return count(InputDrop::Universe);
    if (firstSender(sender, nowMs) < 0)
        return count(InputDrop::Source);
    if (packet.kind == ArtNet::Packet::Sync) {
        FLastArtSync = nowMs;
        if (FWaitingForSync)
            completeFrame();
        return InputDrop::None;
    }
    place(qsizetype(index) * FSettings.channelsPerUniverse, packet.data.left(FSettings.channelsPerUniverse));
    FReceived[index] = true;
    // While syncs keep coming, a frame waits for the next one. Once the last is ArtSyncTimeoutMs
    // old, the last universe completes the frame again.
    const bool synced = FLastArtSync >= 0 && nowMs - FLastArtSync < ArtSyncTimeoutMs;
    if (synced)
        FWaitingForSync = true;
    else if (index == universes - 1)
        completeFrame();
    return InputDrop::None;
}

InputDrop FrameReceiver::takeE131(const QByteArray& datagram, const QString& sender, qint64 nowMs)
{
    const E131::Packet packet = E131::readPacket(datagram);
    if (!packet.isValid())
        return count(packet.drop);
    const int universes = universeCount();
    // The CID names the source, not its address, so a source keeps its place when its address or
    // port changes.
    const QString id = packet.cid.toString(QUuid::WithoutBraces);
    int at = findSource(id);
    if (packet.kind == E131::Packet::Sync) {
        // A sync counts only from the holder, since another source's would complete a frame that
        // is not its own.
        if (at < 0 || at != FHolder)
            return count(InputDrop::Source);
        Source& source = FSources[at];
        if (packet.syncUniverse != source.syncUniverse)
            return count(InputDrop::Universe);
        // The slot after those of the universes keeps the sync packets' own sequence.
        int& last = source.sequences[universes];
        if (last >= 0 && !E131::sequenceFollows(quint8(last), packet.sequence))
            return count(InputDrop::Sequence);
        last = packet.sequence;
        source.lastSeen = nowMs;
        if (FWaitingForSync)
            completeFrame();
        return InputDrop::None;
    }
    const int index = packet.universe - FSettings.startUniverse;
    if (index < 0 || index >= universes)
        return count(InputDrop::Universe);
    if (packet.terminated()) {
        // The source says goodbye: the standard lets go of it at once,
        // and the data it carries is not shown.
        if (at >= 0)
            removeSource(at, QStringLiteral("terminated"));
        return InputDrop::None;
    }
    if (at < 0) {
        if (FSources.size() >= MaxSources)
            return count(InputDrop::Source);
        Source source;
        source.info = { id, packet.sourceName, sender, packet.priority };
        // One slot for each universe and one for sync; -1 means nothing has come yet, so the first
        // packet passes with whatever number it has.
        source.sequences = QList<int>(universes + 1, -1);
        source.lastSeen = nowMs;
        FSources.append(source);
        at = int(FSources.size()) - 1;
    }
    // Taken after the append above, which may move the list's entries.
    Source& source = FSources[at];
    int& last = source.sequences[index];
    if (last >= 0 && !E131::sequenceFollows(quint8(last), packet.sequence))
        return count(InputDrop::Sequence);
    // Noted after the sequence check, so packets out of order do not keep a source from timing
    // out.
    last = packet.sequence;
    source.lastSeen = nowMs;
    source.info.priority = packet.priority;
    source.info.name = packet.sourceName;
    source.info.sender = sender;
    source.syncUniverse = packet.syncUniverse;
    if (FHolder < 0)
        chooseHolder(QStringLiteral("first"));
    else if (at != FHolder && packet.priority > FSources[FHolder].info.priority) {
        // A strictly higher priority takes over at once, while an equal one waits. The marks of
        // the old holder's universes are cleared, as they would make the new one's first packets
        // look like repeats.
        FHolder = at;
        FWaitingForSync = false;
        std::fill(FReceived.begin(), FReceived.end(), false);
        FEvents.append({ StreamEvent::Started, source.info.name, QStringLiteral("priority") });
    }
    // The others are still recorded above, so that one of them can take over as soon as the holder
    // goes.
    if (at != FHolder)
        return count(InputDrop::Source);
    // A universe that comes again before the frame's last one did: the
    // sender sends fewer universes, and what it sent is a frame.
    if (packet.syncUniverse == 0 && FReceived[index] && index != universes - 1)
        completeFrame();
    // Cut to the universe's share, so that a longer packet does not spill into the next universe's
    // channels.
    place(qsizetype(index) * FSettings.channelsPerUniverse, packet.data.left(FSettings.channelsPerUniverse));
    FReceived[index] = true;
    if (packet.syncUniverse != 0)
        FWaitingForSync = true;
    else if (index == universes - 1)
        completeFrame();
    return InputDrop::None;
}

}
}
