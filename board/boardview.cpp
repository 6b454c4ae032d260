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
    FOwnColors = { FItem.backGroundColor(), FItem.gridColor(), FItem.unlitColor() };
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
        LoadZone(zone, CurrentId(zone));
    });
    connect(&board, &TBoard::LookChanged, this, &TBoardView::ApplyLook);
    connect(&board, &TBoard::NotifyRequested, this, &TBoardView::Interrupt);
    connect(&board, &TBoard::dismissRequested, this, [this] {
        if (FInterrupted)
            EndInterruption();
    });
    connect(&board, &TBoard::nextRequested, this, [this] {
        if (FInterrupted)
            return;
        for (int zone = 0; zone < FPlays.size(); ++zone) {
            const ZonePlay& play = FPlays[zone];
            if (play.Ids.size() > 1)
                LoadZone(zone, play.Ids.value((play.Current + 1) % int(play.Ids.size())));
        }
    });
    connect(FSign.get(), &TSign::messageDone, this, &TBoardView::OnMessageDone);
    connect(FSign.get(), &TSign::playlistEnded, this, &TBoardView::OnPlaylistEnded);
    connect(FSign.get(), &TSign::textShown, this, &TBoardView::OnTextShown);
    // Brightness follows the schedule, and lifetimes end, within a second.
    connect(&FClockTimer, &QTimer::timeout, this, [this] {
        FBoard.Expire();
        FItem.setBrightness(FBoard.Brightness(QDateTime::currentDateTime()));
    });
    FClockTimer.start(1000);
}

TBoardView::~TBoardView() = default;

void TBoardView::Start()
{
    FSign->start();
}

QImage TBoardView::Screen() const
{
    return PanelImage::of(FItem);
}

const TPanelState& TBoardView::State() const
{
    return static_cast<const TPanelState&>(FItem);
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
        FSign->queue(zone, SignMessage(stored.Message));
    }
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
    // Off, the brightness darkens the spots, and the colours that it
    // leaves alone (the background that unlit spots show, the grid) go
    // dark too; on, they are the look's or the item's own again.
    const auto shown = [this](const std::optional<QColor>& color, const QColor& own) {
        if (!FBoard.isOn())
            return QColor(Qt::black);
        return color ? Panneau::ColorToQColor(QColorToColor(*color)) : own;
    };
    FItem.setBackGroundColor(shown(look.Background, FOwnColors[0]));
    FItem.setGridColor(shown(look.Grid, FOwnColors[1]));
    FItem.setUnlitColor(shown(look.Unlit, FOwnColors[2]));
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
    play.Told = false;
}

void TBoardView::OnPlaylistEnded(int zone)
{
    const int shownIn = FInterruptZone < 0 ? 0 : FInterruptZone;
    if (FInterrupted && zone == shownIn)
        EndInterruption();
}

void TBoardView::OnTextShown(int zone, const QString& text)
{
    if (zone >= FPlays.size() || text.isEmpty())
        return;
    ZonePlay& play = FPlays[zone];
    if (play.Told)
        return;
    play.Told = true;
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
