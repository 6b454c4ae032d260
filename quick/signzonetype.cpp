/*
 * Keeps the ordered messages of one zone and announces each change by signal. Messages come in
 * through the QML list or through append and insert, and both ways meet in Take, which stores the
 * message, connects it and then emits. Signals with an index let a listener repeat the change in
 * place, while changed stands for anything that has none. Whether a message is deleted on leaving
 * depends on its parent: remove and clear delete those whose parent is the zone.
 */
#include "signzonetype_p.h"

#include "qmlnames_p.h"

#include <QJSValue>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QQmlInfo>
#include <QVariantMap>


void TSignZoneType::SetRect(const QRect& rect)
{
    if (FRect == rect)
        return;
    FRect = rect;
    emit changed();
}

void TSignZoneType::setLooping(bool value)
{
    if (FLooping == value)
        return;
    FLooping = value;
    emit changed();
}

QQmlListProperty<TSignMessageType> TSignZoneType::messages()
{
    return QQmlListProperty<TSignMessageType>(this, nullptr, &Append, &Count, &At, &ClearList);
}

void TSignZoneType::Take(int index, TSignMessageType* message)
{
    FMessages.insert(index, message);
    connect(message, &TSignMessageType::changed, this, &TSignZoneType::changed);
    // The index is looked up when the signal comes, not captured, because other messages move it:
    // one taken at 2 stands at 3 after an insert at 0.
    connect(message, &TSignMessageType::textChanged, this, [this, message] {
        if (const qsizetype at = FMessages.indexOf(message); at >= 0)
            emit messageTextChanged(int(at));
    });
    // A message destroyed elsewhere leaves the playlist.
    connect(message, &QObject::destroyed, this, [this, message] {
        // By now only the QObject part of the message is left, so the pointer is compared and
        // never followed.
        if (const qsizetype at = FMessages.indexOf(message); at >= 0) {
            FMessages.removeAt(at);
            emit messageRemoved(int(at));
            emit messagesChanged();
        }
    });
    // Emitted once the message is in the list and connected, so a listener can read it at this
    // index.
    emit messageInserted(index);
    emit messagesChanged();
}

void TSignZoneType::Append(QQmlListProperty<TSignMessageType>* list, TSignMessageType* message)
{
    auto* zone = static_cast<TSignZoneType*>(list->object);
    if (message)
        zone->Take(int(zone->FMessages.size()), message);
}

TSignMessageType* TSignZoneType::MessageOf(const QVariant& given)
{
    QVariant value = given;
    // A value from JavaScript may come wrapped. Unwrapped, an object literal becomes the
    // QVariantMap that is tested for below.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (auto* message = qobject_cast<TSignMessageType*>(value.value<QObject*>())) {
        if (FMessages.contains(message)) {
            qmlWarning(this) << "SignZone: " << message->toString() << " is in the zone already";
            return nullptr;
        }
        // Kept while the zone holds it, whoever made it.
        if (!message->parent())
            message->setParent(this);
        // Keeps the JavaScript garbage collector from deleting a message that the list still
        // points to.
        QQmlEngine::setObjectOwnership(message, QQmlEngine::CppOwnership);
        return message;
    }
    if (value.metaType() != QMetaType::fromType<QVariantMap>()) {
        qmlWarning(this) << "SignZone: a message is a SignMessage or a map of its properties, not " << value.metaType().name();
        return nullptr;
    }
    // The properties are written before Take connects the message, so filling in a map sends no
    // signals through the zone. One bad key or value discards the whole message, and insert then
    // leaves the list as it was.
    auto* message = new TSignMessageType(this);
    const QVariantMap map = value.toMap();
    const QMetaObject* type = message->metaObject();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int at = type->indexOfProperty(it.key().toUtf8().constData());
        if (at < 0 || !type->property(at).isWritable()) {
            qmlWarning(this) << "SignZone: SignMessage has no property \"" << it.key() << "\"";
            delete message;
            return nullptr;
        }
        if (!type->property(at).write(message, it.value())) {
            qmlWarning(this) << "SignZone: \"" << it.key() << "\" does not take " << it.value().toString();
            delete message;
            return nullptr;
        }
    }
    return message;
}

bool TSignZoneType::append(const QVariant& message)
{
    return insert(int(FMessages.size()), message);
}

bool TSignZoneType::insert(int index, const QVariant& value)
{
    // An index equal to the size is allowed and appends: with 3 messages, 0 to 3 are taken here,
    // but only 0 to 2 in remove.
    if (index < 0 || index > FMessages.size()) {
        qmlWarning(this) << "SignZone.insert: index " << index << " is not within the zone's " << FMessages.size() << " messages";
        return false;
    }
    TSignMessageType* message = MessageOf(value);
    if (!message)
        return false;
    Take(index, message);
    return true;
}

bool TSignZoneType::remove(int index)
{
    if (index < 0 || index >= FMessages.size()) {
        qmlWarning(this) << "SignZone.remove: the zone has no message " << index;
        return false;
    }
    TSignMessageType* message = FMessages.takeAt(index);
    // Cut off first, so that a message that has left the list can no longer cause a rebuild. With
    // deleteLater, a handler of the message that called remove can still finish.
    disconnect(message, nullptr, this, nullptr);
    // The zone's own, made from a map or handed to it without a parent.
    if (message->parent() == this)
        message->deleteLater();
    emit messageRemoved(index);
    emit messagesChanged();
    return true;
}

void TSignZoneType::clear()
{
    for (TSignMessageType* message : std::as_const(FMessages)) {
        disconnect(message, nullptr, this, nullptr);
        if (message->parent() == this)
            message->deleteLater();
    }
    FMessages.clear();
    // One signal for the whole list, in place of a messageRemoved for each message.
    emit cleared();
    emit messagesChanged();
}

qsizetype TSignZoneType::Count(QQmlListProperty<TSignMessageType>* list)
{
    return static_cast<TSignZoneType*>(list->object)->FMessages.size();
}

TSignMessageType* TSignZoneType::At(QQmlListProperty<TSignMessageType>* list, qsizetype index)
{
    return static_cast<TSignZoneType*>(list->object)->FMessages.value(index);
}

void TSignZoneType::ClearList(QQmlListProperty<TSignMessageType>* list)
{
    auto* zone = static_cast<TSignZoneType*>(list->object);
    // Unlike clear(), this only lets go of the messages: they are disconnected but not deleted,
    // whatever their parent.
    for (TSignMessageType* message : std::as_const(zone->FMessages))
        disconnect(message, nullptr, zone, nullptr);
    zone->FMessages.clear();
    emit zone->cleared();
    emit zone->messagesChanged();
}

QString TSignZoneType::toString() const
{
    return QmlObjectName(this, "SignZone");
}
