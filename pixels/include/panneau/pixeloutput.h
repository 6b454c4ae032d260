#pragma once

#include <panneau/ledtypes.h>
#include <panneau/panelstate.h>

#include <QObject>
#include <QRect>
#include <QString>
#include <QUuid>

#include <memory>
#include <type_traits>
#include <utility>

class TPixelOutputPrivate;

// Sends a board's spots to a controller of real LEDs (WLED, ESPixelStick,
// Falcon Player, an Art-Net node) over DDP, E1.31 or Art-Net. Attach it to
// any board, the widget or the Qt Quick item:
//
//     TPixelOutput output(panel);
//     output.setHost(QStringLiteral("192.168.1.50"));
//
// It samples the board fps times a second and sends a frame when the
// strand's bytes differ from the last frame sent, and again at least once
// a second while they do not, since controllers fall back to their own
// effects after a few seconds without data. Sampling rather than waiting
// for a signal: a board's owner may change its borrowed matrix in place
// without telling anyone.
//
// A refusal (a value out of range) keeps the value and warns; a frame that
// cannot be sent counts as skipped, and its error is warned of and given
// by errorOccurred() once, until a frame goes through again.
class TPixelOutput : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Panneau::Leds::Protocol protocol READ protocol WRITE setProtocol NOTIFY protocolChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(int fps READ fps WRITE setFps NOTIFY fpsChanged)
    Q_PROPERTY(int brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(double gamma READ gamma WRITE setGamma NOTIFY gammaChanged)
    Q_PROPERTY(Panneau::Leds::ColorOrder colorOrder READ colorOrder WRITE setColorOrder NOTIFY colorOrderChanged)
    Q_PROPERTY(QRect region READ region WRITE setRegion NOTIFY layoutChanged)
    Q_PROPERTY(Panneau::Leds::StartCorner startCorner READ startCorner WRITE setStartCorner NOTIFY layoutChanged)
    Q_PROPERTY(Panneau::Leds::StrandDirection strandDirection READ strandDirection WRITE setStrandDirection NOTIFY layoutChanged)
    Q_PROPERTY(bool serpentine READ serpentine WRITE setSerpentine NOTIFY layoutChanged)
    Q_PROPERTY(int startUniverse READ startUniverse WRITE setStartUniverse NOTIFY universesChanged)
    Q_PROPERTY(int channelsPerUniverse READ channelsPerUniverse WRITE setChannelsPerUniverse NOTIFY universesChanged)
    Q_PROPERTY(int priority READ priority WRITE setPriority NOTIFY sourceChanged)
    Q_PROPERTY(int syncUniverse READ syncUniverse WRITE setSyncUniverse NOTIFY universesChanged)
    Q_PROPERTY(bool artSync READ artSync WRITE setArtSync NOTIFY universesChanged)
    Q_PROPERTY(bool multicast READ multicast WRITE setMulticast NOTIFY hostChanged)
    Q_PROPERTY(QString sourceName READ sourceName WRITE setSourceName NOTIFY sourceChanged)
    Q_PROPERTY(QUuid cid READ cid WRITE setCid NOTIFY sourceChanged)
    Q_PROPERTY(int milliampsPerLed READ milliampsPerLed WRITE setMilliampsPerLed NOTIFY powerChanged)
    Q_PROPERTY(int maxMilliamps READ maxMilliamps WRITE setMaxMilliamps NOTIFY powerChanged)
    Q_PROPERTY(int ledCount READ ledCount NOTIFY layoutChanged)
    Q_PROPERTY(qint64 framesSent READ framesSent NOTIFY figuresChanged)
    Q_PROPERTY(qint64 framesSkipped READ framesSkipped NOTIFY figuresChanged)
    Q_PROPERTY(qint64 framesLate READ framesLate NOTIFY figuresChanged)
    Q_PROPERTY(double maxLateness READ maxLateness NOTIFY figuresChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY figuresChanged)

public:
    static constexpr int DefaultFps = 40;
    static constexpr int MaxFps = 240;
    // Controllers fall back after a few seconds without data: an
    // unchanged frame goes again after this long.
    static constexpr int KeepAliveMs = 1000;

    explicit TPixelOutput(QObject* parent = nullptr);
    // An output of a host's board (a TPanneau, a TDotMatrixItem).
    template <class Host, class = std::enable_if_t<std::is_base_of_v<QObject, Host>>,
              class = decltype(static_cast<const TPanelState&>(std::declval<const Host&>()))>
    explicit TPixelOutput(Host* host, QObject* parent = nullptr) : TPixelOutput(parent)
    {
        attach(host);
    }
    // An E1.31 source that stops tells its receivers so.
    ~TPixelOutput() override;

    // Samples this host's board from now on; null detaches.
    template <class Host, class = std::enable_if_t<std::is_base_of_v<QObject, Host>>,
              class = decltype(static_cast<const TPanelState&>(std::declval<const Host&>()))>
    void attach(Host* host)
    {
        attachState(host, host ? &static_cast<const TPanelState&>(*host) : nullptr);
    }
    // Any other board: the state that `owner` keeps alive while it exists.
    void attachState(QObject* owner, const TPanelState* state);
    void detach();
    bool isAttached() const;

    Panneau::Leds::Protocol protocol() const;
    void setProtocol(Panneau::Leds::Protocol value);
    // A name or an address; the controller's, or with multicast (E1.31)
    // unused.
    QString host() const;
    void setHost(const QString& value);
    // 0 (the default): the protocol's own port.
    int port() const;
    void setPort(int value);
    bool isEnabled() const;
    void setEnabled(bool value);
    // Samples a second, 1 to MaxFps.
    int fps() const;
    void setFps(int value);
    // Percent, 0 to 100, on top of the board's own brightness.
    int brightness() const;
    void setBrightness(int value);
    // 0.1 to 5; 1 leaves the colours as they are.
    double gamma() const;
    void setGamma(double value);
    Panneau::Leds::ColorOrder colorOrder() const;
    void setColorOrder(Panneau::Leds::ColorOrder value);

    // The spots the strand lies under (empty, the default: the whole
    // board) and how it runs through them.
    QRect region() const;
    void setRegion(const QRect& value);
    Panneau::Leds::StartCorner startCorner() const;
    void setStartCorner(Panneau::Leds::StartCorner value);
    Panneau::Leds::StrandDirection strandDirection() const;
    void setStrandDirection(Panneau::Leds::StrandDirection value);
    bool serpentine() const;
    void setSerpentine(bool value);
    // The LEDs of the strand as the board now is.
    int ledCount() const;

    // The first universe: E1.31's 1 to 63999, or Art-Net's port-address,
    // 0 to 32767. Unused by DDP. Default 1.
    int startUniverse() const;
    void setStartUniverse(int value);
    // 1 to 512 (Art-Net: even, 2 to 512); default 510, 170 RGB LEDs.
    int channelsPerUniverse() const;
    void setChannelsPerUniverse(int value);
    // E1.31: 0 to 200, default 100.
    int priority() const;
    void setPriority(int value);
    // E1.31: the universe whose sync packet shows a frame; 0, the
    // default, for none.
    int syncUniverse() const;
    void setSyncUniverse(int value);
    // Art-Net: an ArtSync after each frame.
    bool artSync() const;
    void setArtSync(bool value);
    // E1.31: each universe to its multicast group rather than the host.
    bool multicast() const;
    void setMulticast(bool value);
    // E1.31's source name (the application's name unless set) and CID,
    // which unless set is made from the name and the start universe, so
    // that the same source keeps its CID across restarts.
    QString sourceName() const;
    void setSourceName(const QString& value);
    QUuid cid() const;
    void setCid(const QUuid& value);
    // The power limit: milliamps one LED draws at full white (default 55)
    // and the supply's limit (0, the default: none).
    int milliampsPerLed() const;
    void setMilliampsPerLed(int value);
    int maxMilliamps() const;
    void setMaxMilliamps(int value);

    qint64 framesSent() const;
    qint64 framesSkipped() const;
    // Frames that the timer's samples sent more than one interval after
    // their time (a program too busy to sample), and the latest of all,
    // in milliseconds.
    qint64 framesLate() const;
    double maxLateness() const;
    QString lastError() const;

    // The bytes the controller is sent for the board as it is now, in its
    // colour order; empty while detached.
    QByteArray currentFrame() const;

public slots:
    // Samples the board now, as the timer does.
    void sample();

signals:
    void protocolChanged();
    void hostChanged();
    void portChanged();
    void enabledChanged();
    void fpsChanged();
    void brightnessChanged();
    void gammaChanged();
    void colorOrderChanged();
    void layoutChanged();
    void universesChanged();
    void sourceChanged();
    void powerChanged();
    void figuresChanged();
    void errorOccurred(const QString& message);

private:
    Q_DECLARE_PRIVATE(TPixelOutput)
    std::unique_ptr<TPixelOutputPrivate> const d_ptr;
};
