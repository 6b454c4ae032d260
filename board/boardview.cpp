#include "boardview.h"

#include <panneau/color.h>
#include <panneau/dotmatrixitem.h>
#include <panneau/panelimage.h>
#include <panneau/sign.h>

#include <QDateTime>

#include <algorithm>

using namespace Panneau;

TBoardView::TBoardView(TBoard& board, TDotMatrixItem& item, QObject* parent)
    : QObject(parent)
    , FBoard(board)
    , FItem(item)
    , FAssets(board.File().Assets)
{
    const TBoardFile& file = board.File();
    FItem.setColWidth(file.SpotWidth);
    FItem.setRowHeight(file.SpotHeight);
    FItem.setColCount(file.Cols);
    FItem.setRowCount(file.Rows);
    FSign = std::make_unique<TSign>(&FItem);
    QList<QRect> zones;
    for (const TBoardZone& zone : file.Zones)
        zones.append(zone.Rect);
    FSign->setZones(zones);
    FPlays.resize(zones.size());
    // The look first: animations take the value colours it sets.
    ApplyLook();
    for (int zone = 0; zone < zones.size(); ++zone)
        LoadZone(zone);

    connect(&board, &TBoard::PlaylistChanged, this, [this](int zone) {
        if (FInterrupted && (FInterruptZone < 0 || FInterruptZone == zone))
            return; // the zone takes its new playlist when the interruption ends
        if (!UpdateZone(zone))
            LoadZone(zone, CurrentId(zone));
    });
    connect(&board, &TBoard::LookChanged, this, &TBoardView::ApplyLook);
    connect(&board, &TBoard::NotifyRequested, this, &TBoardView::Interrupt);
    connect(&board, &TBoard::NotifyCleared, this, &TBoardView::ClearInterruptions);
    board.SetNotifyWaiting([this] { return int(FWaiting.size()) + (FInterrupted ? 1 : 0); });
    connect(FSign.get(), &TSign::messageDone, this, &TBoardView::OnMessageDone);
    connect(FSign.get(), &TSign::playlistEnded, this, &TBoardView::OnPlaylistEnded);
    connect(FSign.get(), &TSign::textShown, this, &TBoardView::OnTextShown);
    connect(FSign.get(), &TSign::messageStarted, this, &TBoardView::OnMessageStarted);
    // Brightness follows the schedule, and lifetimes end, within a second.
    connect(&FClockTimer, &QTimer::timeout, this, [this] {
        FBoard.Expire();
        FItem.setBrightness(FBoard.Brightness(QDateTime::currentDateTime()));
    });
    FClockTimer.start(1000);
}

TBoardView::~TBoardView()
{
    FBoard.SetNotifyWaiting(nullptr);
}

void TBoardView::Start()
{
    FSign->start();
}

QImage TBoardView::Screen() const
{
    return PanelImage::of(FItem);
}

QString TBoardView::Showing(int zone) const
{
    return FSign->currentText(zone);
}

QString TBoardView::ZoneName(int zone) const
{
    return FBoard.File().Zones.value(zone).Name;
}

QString TBoardView::CurrentId(int zone) const
{
    const ZonePlay& play = FPlays[zone];
    return play.Ids.value(play.Current);
}

void TBoardView::LoadZone(int zone, const QString& from)
{
    QList<TStoredMessage> playlist = FBoard.Playlist(zone);
    const auto start = std::find_if(playlist.begin(), playlist.end(),
                                    [&](const TStoredMessage& s) { return s.Message.Id == from; });
    if (start != playlist.end())
        std::rotate(playlist.begin(), start, playlist.end());
    ZonePlay& play = FPlays[zone];
    play = ZonePlay();
    FSign->clear(zone);
    FSign->setLooping(zone, true);
    for (const TStoredMessage& stored : playlist) {
        play.Ids.append(stored.Message.Id);
        play.Messages.append(stored.Message);
        FSign->queue(zone, SignMessage(stored.Message));
    }
}

bool TBoardView::UpdateZone(int zone)
{
    ZonePlay& play = FPlays[zone];
    const QList<TStoredMessage> playlist = FBoard.Playlist(zone);
    const qsizetype count = playlist.size();
    if (count == 0 || count != play.Ids.size())
        return false;
    // The sign plays the playlist turned to start where it was loaded.
    const auto first = std::find_if(playlist.begin(), playlist.end(),
                                    [&](const TStoredMessage& s) { return s.Message.Id == play.Ids.front(); });
    if (first == playlist.end())
        return false;
    const qsizetype turn = first - playlist.begin();
    for (qsizetype k = 0; k < count; ++k) {
        if (playlist[(k + turn) % count].Message.Id != play.Ids[k])
            return false;
    }
    for (qsizetype k = 0; k < count; ++k) {
        const TBoardMessage& message = playlist[(k + turn) % count].Message;
        if (message == play.Messages[k])
            continue;
        play.Messages[k] = message;
        FSign->replace(zone, int(k), SignMessage(message));
        // Its new text is told as shown.
        if (k == play.Current)
            play.Told = false;
    }
    return true;
}

TSignMessage TBoardView::SignMessage(const TBoardMessage& message)
{
    QStringList errors;
    TSignMessage sign = SignConvert::ToSignMessage(message, FAssets, FPalette, &errors);
    for (const QString& error : errors)
        qWarning("panneau-board: %s; the message shows without it", qPrintable(error));
    return sign;
}

void TBoardView::ApplyLook()
{
    const TBoardLook look = FBoard.Look();
    if (look.Spot)
        FItem.setSpotColor(Panneau::ColorToQColor(QColorToColor(*look.Spot)));
    if (look.Background)
        FItem.setBackGroundColor(Panneau::ColorToQColor(QColorToColor(*look.Background)));
    if (look.Grid)
        FItem.setGridColor(Panneau::ColorToQColor(QColorToColor(*look.Grid)));
    if (look.Unlit)
        FItem.setUnlitColor(Panneau::ColorToQColor(QColorToColor(*look.Unlit)));
    if (look.Glow)
        FItem.setGlow(*look.Glow);
    if (look.Shape)
        FItem.setSpotShape(*look.Shape);
    for (auto it = look.Values.begin(); it != look.Values.end(); ++it)
        FItem.setValueColor(it.key(), Panneau::ColorToQColor(QColorToColor(it.value())));
    FItem.setBrightness(FBoard.Brightness(QDateTime::currentDateTime()));
    const QList<QColor> palette = FItem.valuePalette();
    if (palette == FPalette)
        return;
    const bool first = FPalette.isEmpty();
    FPalette = palette;
    if (first)
        return;
    // Animations were matched against the colours before: their zones
    // take their playlists again, from the message they show. A zone
    // under an interruption takes its playlist when it ends.
    for (int zone = 0; zone < FPlays.size(); ++zone) {
        if (FInterrupted && (FInterruptZone < 0 || FInterruptZone == zone))
            continue;
        const QList<TStoredMessage> playlist = FBoard.Playlist(zone);
        if (std::any_of(playlist.begin(), playlist.end(), [](const TStoredMessage& s) { return !s.Message.Animation.isEmpty(); }))
            LoadZone(zone, CurrentId(zone));
    }
}

void TBoardView::Interrupt(int zone, const TBoardMessage& message)
{
    FWaiting.append({ zone, message });
    if (!FInterrupted)
        StartNextInterruption();
}

void TBoardView::StartNextInterruption()
{
    const Interruption next = FWaiting.takeFirst();
    FInterrupted = true;
    FInterruptZone = next.Zone;
    FResumeIds.clear();
    for (int zone = 0; zone < FPlays.size(); ++zone)
        FResumeIds.append(CurrentId(zone));
    int shownIn = next.Zone;
    if (next.Zone < 0 && FSign->zoneCount() > 1) {
        // Over the whole board: one zone for the time of the message.
        FSign->setZones({ QRect(0, 0, FBoard.File().Cols, FBoard.File().Rows) });
        FPlays.resize(1);
    }
    if (shownIn < 0)
        shownIn = 0;
    ZonePlay& play = FPlays[shownIn];
    play = ZonePlay();
    play.Ids = { QString() };
    FSign->clear(shownIn);
    FSign->setLooping(shownIn, false);
    FSign->queue(shownIn, SignMessage(next.Message));
    emit Event({ { QStringLiteral("event"), QStringLiteral("notify") },
                 { QStringLiteral("zone"), next.Zone < 0 ? QJsonValue() : QJsonValue(ZoneName(next.Zone)) },
                 { QStringLiteral("text"), next.Message.Text() } });
}

void TBoardView::EndInterruption()
{
    FInterrupted = false;
    const int zones = int(FBoard.File().Zones.size());
    if (FInterruptZone < 0 && FSign->zoneCount() != zones) {
        QList<QRect> rects;
        for (const TBoardZone& zone : FBoard.File().Zones)
            rects.append(zone.Rect);
        FSign->setZones(rects);
        FPlays.resize(zones);
    }
    for (int zone = 0; zone < zones; ++zone) {
        if (FInterruptZone < 0 || FInterruptZone == zone)
            LoadZone(zone, FResumeIds.value(zone));
    }
    if (!FWaiting.isEmpty())
        StartNextInterruption();
}

void TBoardView::ClearInterruptions()
{
    FWaiting.clear();
    if (FInterrupted)
        EndInterruption();
}

void TBoardView::OnMessageDone(int zone, int index)
{
    if (zone >= FPlays.size())
        return;
    ZonePlay& play = FPlays[zone];
    const QString id = play.Ids.value(index);
    if (!id.isEmpty()) {
        emit Event({ { QStringLiteral("event"), QStringLiteral("done") },
                     { QStringLiteral("zone"), ZoneName(zone) },
                     { QStringLiteral("id"), id } });
    } else if (FInterrupted && zone == (FInterruptZone < 0 ? 0 : FInterruptZone)) {
        // Each showing of a repeated interruption ends here: a client
        // counts them by these, the text staying the same between them.
        emit Event({ { QStringLiteral("event"), QStringLiteral("done") },
                     { QStringLiteral("zone"), FInterruptZone < 0 ? QJsonValue() : QJsonValue(ZoneName(zone)) },
                     { QStringLiteral("notify"), true } });
    }
    play.Current = play.Ids.isEmpty() ? 0 : (index + 1) % int(play.Ids.size());
}

void TBoardView::OnMessageStarted(int zone, int index, const QString& text)
{
    if (zone >= FPlays.size())
        return;
    ZonePlay& play = FPlays[zone];
    play.Current = index;
    TellShown(zone, text);
}

void TBoardView::OnPlaylistEnded(int zone)
{
    const int shownIn = FInterruptZone < 0 ? 0 : FInterruptZone;
    if (FInterrupted && zone == shownIn)
        EndInterruption();
}

// A text that changes while its message shows is told only when the
// message was replaced: a clock's minutes are not showings.
void TBoardView::OnTextShown(int zone, const QString& text)
{
    if (zone >= FPlays.size() || text.isEmpty() || FPlays[zone].Told)
        return;
    TellShown(zone, text);
}

void TBoardView::TellShown(int zone, const QString& text)
{
    FPlays[zone].Told = true;
    const QString id = CurrentId(zone);
    QJsonObject event { { QStringLiteral("event"), QStringLiteral("shown") },
                        { QStringLiteral("zone"), ZoneName(zone) },
                        { QStringLiteral("text"), text } };
    if (!id.isEmpty()) {
        event.insert(QStringLiteral("id"), id);
    } else if (FInterrupted) {
        // The message that interrupts, in the frame that first shows it.
        event.insert(QStringLiteral("notify"), true);
        if (FInterruptZone < 0)
            event.insert(QStringLiteral("zone"), QJsonValue());
    } else {
        return;
    }
    emit Event(event);
}
