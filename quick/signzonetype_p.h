#pragma once

#include "signmessagetype_p.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QRect>
#include <QtQml/qqmlregistration.h>

// A zone of a Sign in QML: a rectangle of spots and the messages it plays,
// declared inside it. A Sign with one zone of no width or height gives it
// the whole board.
class TSignZoneType : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SignZone)
    Q_PROPERTY(int x READ x WRITE setX NOTIFY changed)
    Q_PROPERTY(int y READ y WRITE setY NOTIFY changed)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(bool looping READ looping WRITE setLooping NOTIFY changed)
    Q_PROPERTY(QQmlListProperty<TSignMessageType> messages READ messages NOTIFY changed)
    Q_CLASSINFO("DefaultProperty", "messages")

public:
    using QObject::QObject;

    QRect Rect() const { return FRect; }
    const QList<TSignMessageType*>& Messages() const { return FMessages; }

    int x() const { return FRect.x(); }
    void setX(int value) { SetRect(QRect(value, FRect.y(), FRect.width(), FRect.height())); }
    int y() const { return FRect.y(); }
    void setY(int value) { SetRect(QRect(FRect.x(), value, FRect.width(), FRect.height())); }
    int width() const { return FRect.width(); }
    void setWidth(int value) { SetRect(QRect(FRect.x(), FRect.y(), value, FRect.height())); }
    int height() const { return FRect.height(); }
    void setHeight(int value) { SetRect(QRect(FRect.x(), FRect.y(), FRect.width(), value)); }
    bool looping() const { return FLooping; }
    void setLooping(bool value);
    QQmlListProperty<TSignMessageType> messages();

    // "SignZone(0x...)", as QML names the type, for console.log.
    Q_INVOKABLE QString toString() const;

signals:
    // The zone or its messages changed: the sign plays them anew.
    void changed();

private:
    void SetRect(const QRect& rect);
    static void Append(QQmlListProperty<TSignMessageType>* list, TSignMessageType* message);
    static qsizetype Count(QQmlListProperty<TSignMessageType>* list);
    static TSignMessageType* At(QQmlListProperty<TSignMessageType>* list, qsizetype index);
    static void ClearList(QQmlListProperty<TSignMessageType>* list);

    QRect FRect;
    bool FLooping { true };
    QList<TSignMessageType*> FMessages;
};
