#include <panneau/component.h>

#include <algorithm>

namespace Panneau {

TComponent::TComponent(TComponent* owner)
    : FOwner(owner)
{
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TComponent::~TComponent()
{
    // Owned components go first, last created first; each one takes itself
    // off the list as it goes.
    while (!FComponents.empty())
        delete FComponents.back();
    if (FOwner) {
        auto& siblings = FOwner->FComponents;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    for (TComponent* component : FComponents)
        if (component->FName.compare(name, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

void TComponent::SetName(const QString& name)
{
    if (FName == name)
        return;
    FName = name;
    NameChanged();
}

}
