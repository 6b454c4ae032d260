#pragma once

#include "signmessagetype_p.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QQmlListProperty>
#include <QRect>
#include <QtQml/qqmlregistration.h>

// A zone of a Sign in QML: a rectangle of spots and the messages it plays,
// declared inside it. A Sign with one zone of no width or height gives it
// the whole board.
//
// A program feeds a zone as it runs with append, insert, remove and clear
// (from QML, C++ through QMetaObject::invokeMethod, or Python): a message
// is a SignMessage, or a map of its properties ({text: "GATE 4", pause:
// 2000}) from which the zone makes one of its own. The sign takes each
// change where it is made; the other messages and zones go on as they
// were, as does a message whose text is set while it shows, which shows
// the new text from the next frame.
class TSignZoneType : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SignZone)
    Q_PROPERTY(int x READ x WRITE setX NOTIFY changed)
    Q_PROPERTY(int y READ y WRITE setY NOTIFY changed)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY changed)
    Q_PROPERTY(bool looping READ looping WRITE setLooping NOTIFY changed)
    Q_PROPERTY(QQmlListProperty<TSignMessageType> messages READ messages NOTIFY messagesChanged)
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

    // False, with a warning, for an index out of range or a value that is
    // no message (a map naming a property that SignMessage has not, or
    // whose value it refuses).
    Q_INVOKABLE bool append(const QVariant& message);
    Q_INVOKABLE bool insert(int index, const QVariant& message);
    Q_INVOKABLE bool remove(int index);
    Q_INVOKABLE void clear();

    // "SignZone(0x...)", as QML names the type, for console.log.
    Q_INVOKABLE QString toString() const;

signals:
    // The zone or a message's property other than its text changed: the
    // sign plays the zones anew.
    void changed();
    void messagesChanged();
    // What the sign takes where it is made.
    void messageInserted(int index);
    void messageRemoved(int index);
    void messageTextChanged(int index);
    void cleared();

private:
    void SetRect(const QRect& rect);
    TSignMessageType* MessageOf(const QVariant& value);
    void Take(int index, TSignMessageType* message);
    static void Append(QQmlListProperty<TSignMessageType>* list, TSignMessageType* message);
    static qsizetype Count(QQmlListProperty<TSignMessageType>* list);
    static TSignMessageType* At(QQmlListProperty<TSignMessageType>* list, qsizetype index);
    static void ClearList(QQmlListProperty<TSignMessageType>* list);

    QRect FRect;
    bool FLooping { true };
    QList<TSignMessageType*> FMessages;
};
