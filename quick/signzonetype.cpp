#include "signzonetype_p.h"

#include "qmlnames_p.h"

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

void TSignZoneType::Append(QQmlListProperty<TSignMessageType>* list, TSignMessageType* message)
{
    auto* zone = static_cast<TSignZoneType*>(list->object);
    if (!message)
        return;
    zone->FMessages.append(message);
    connect(message, &TSignMessageType::changed, zone, &TSignZoneType::changed);
    emit zone->changed();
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
    for (TSignMessageType* message : zone->FMessages)
        disconnect(message, nullptr, zone, nullptr);
    zone->FMessages.clear();
    emit zone->changed();
}

QString TSignZoneType::toString() const
{
    return QmlObjectName(this, "SignZone");
}
