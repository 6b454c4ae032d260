#pragma once

#include <QString>
#include <vector>

namespace Panneau {

// A named part of a program that its owner destroys with itself. The owner
// relation is about lifetime only; where a control shows is its parent.
class TComponent
{
public:
    // Joins `owner`'s components (null: no owner).
    explicit TComponent(TComponent* owner);
    // Destroys the owned components, the last created first, and leaves
    // the owner's list.
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(std::size_t(index)); }
    // The owned component of that name, compared without case; null if none.
    TComponent* FindComponent(const QString& name) const;

    QString Name() const { return FName; }
    void SetName(const QString& name);
    // A number free for the program's own use.
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

protected:
    // Lets a Qt-based component mirror its name as the object name.
    virtual void NameChanged() {}

private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
    QString FName;
    int FTag { 0 };
};

}
