#pragma once

#include "signzonetype_p.h"

#include <panneau/sign.h>

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

class TDotMatrixItem;

// TSign in QML, declared inside the DotMatrix it drives (or given one as
// `board`), with its zones and their messages inside it:
//
//   DotMatrix {
//       colCount: 58; rowCount: 7
//       Sign {
//           running: true
//           SignZone { width: 40; height: 7
//               SignMessage { text: "PLATFORM 2"; entry: SignMessage.ScrollLeft; pause: 2000 }
//           }
//       }
//   }
//
// Any change of a zone or of a message's property other than its text
// plays the playlists anew from their start. A message appended, inserted
// or removed (SignZone's methods, or the messages list), a zone cleared,
// and a text set are taken where they are made, the other messages and
// zones going on.
// Refused zones are reported by errorOccurred and a warning.
class TSignType : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Sign)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(TDotMatrixItem* board READ board WRITE setBoard NOTIFY boardChanged)
    Q_PROPERTY(QQmlListProperty<TSignZoneType> zones READ zones NOTIFY zonesChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_CLASSINFO("DefaultProperty", "zones")

public:
    explicit TSignType(QObject* parent = nullptr);
    ~TSignType() override;

    TDotMatrixItem* board() const { return FBoard; }
    void setBoard(TDotMatrixItem* value);
    QQmlListProperty<TSignZoneType> zones();
    bool running() const { return FRunning; }
    void setRunning(bool value);
    bool reduceMotion() const { return FReduceMotion; }
    void setReduceMotion(bool value);

    Q_INVOKABLE void step();
    Q_INVOKABLE void restart();
    Q_INVOKABLE QString currentText(int zone) const;

    void classBegin() override {}
    void componentComplete() override;

    // "Sign(0x...)", as QML names the type, for console.log.
    Q_INVOKABLE QString toString() const;

signals:
    void boardChanged();
    void zonesChanged();
    void runningChanged(bool running);
    void reduceMotionChanged(bool reduceMotion);
    void messageDone(int zone, int index);
    void playlistEnded(int zone);
    void textShown(int zone, const QString& text);
    void errorOccurred(const QString& message);

private:
    // Plays the zones anew once the changes of this turn of the event loop
    // are in.
    void ScheduleRebuild();
    void Rebuild();
    // The sign's zone for `zone`, when the sign plays what the zones
    // hold and takes a change of it where it is made; -1 when not.
    int LiveZone(const TSignZoneType* zone) const;
    TSignMessage SignMessageOf(const TSignMessageType* message) const;
    void Follow(TSignZoneType* zone);
    void MakeSign();
    bool HasAnimation() const;
    static void Append(QQmlListProperty<TSignZoneType>* list, TSignZoneType* zone);
    static qsizetype Count(QQmlListProperty<TSignZoneType>* list);
    static TSignZoneType* At(QQmlListProperty<TSignZoneType>* list, qsizetype index);

    QPointer<TDotMatrixItem> FBoard;
    QList<TSignZoneType*> FZones;
    bool FRunning { false };
    bool FReduceMotion { false };
    bool FComplete { false };
    bool FRebuildQueued { false };
    std::unique_ptr<TSign> FSign;
    // The board's colours by value when the messages were last taken.
    QList<QColor> FPalette;
};
