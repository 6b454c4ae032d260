#pragma once

#include <QString>

struct QMetaObject;

namespace Panneau {

class TComponent;

// The component classes that a stored form description may name. A class
// registers its meta-object, which must have an invokable constructor
// taking the owning TComponent*. The layer's own components are known
// from the start.
void RegisterComponentClass(const QMetaObject& metaObject);

// The class registered under `className`, or null.
const QMetaObject* FindComponentClass(const QString& className);

// Creates a component of a registered class; null if `className` is not
// registered or does not make a TComponent.
TComponent* CreateComponent(const QString& className, TComponent* owner);

}
