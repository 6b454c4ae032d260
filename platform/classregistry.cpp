/*
 * Keeps a table from class names to Qt meta-objects and creates components from it by name.
 * Creation looks the name up, invokes a constructor through the meta-object and hands back the
 * result as a TComponent, or null.
 */
#include <panneau/classregistry.h>

#include <panneau/colordialog.h>
#include <panneau/label.h>
#include <panneau/bevelpanel.h>
#include <panneau/scrollbar.h>
#include <panneau/speedbutton.h>
#include <panneau/timer.h>

#include <QHash>
#include <QMetaObject>

namespace Panneau {

namespace {

// Built on first call, so registration works even during static initialisation elsewhere.
QHash<QString, const QMetaObject*>& Registry()
{
    static QHash<QString, const QMetaObject*> registry {
        { QStringLiteral("TColorDialog"), &TColorDialog::staticMetaObject },
        { QStringLiteral("TLabel"), &TLabel::staticMetaObject },
        { QStringLiteral("TPanel"), &TPanel::staticMetaObject },
        { QStringLiteral("TScrollBar"), &TScrollBar::staticMetaObject },
        { QStringLiteral("TSpeedButton"), &TSpeedButton::staticMetaObject },
        { QStringLiteral("TTimer"), &TTimer::staticMetaObject },
    };
    return registry;
}

}

void RegisterComponentClass(const QMetaObject& metaObject)
{
    // Only the address is kept, so the meta-object must outlive its entry; registering the same
    // name again replaces the earlier one.
    Registry().insert(QString::fromLatin1(metaObject.className()), &metaObject);
}

const QMetaObject* FindComponentClass(const QString& className)
{
    return Registry().value(className, nullptr);
}

TComponent* CreateComponent(const QString& className, TComponent* owner)
{
    const QMetaObject* metaObject = FindComponentClass(className);
    if (!metaObject)
        return nullptr;
    // Qt matches a constructor by its signature as written: inside this
    // namespace or outside it.
    QObject* object = metaObject->newInstance(Q_ARG(TComponent*, owner));
    if (!object)
        object = metaObject->newInstance(Q_ARG(Panneau::TComponent*, owner));
    // A cross-cast, since TComponent is not a QObject; an object that fails it is deleted rather
    // than leaked.
    auto* component = dynamic_cast<TComponent*>(object);
    if (!component)
        delete object;
    return component;
}

}
