#pragma once

#include <QString>
#include <vector>

// A named part of a program that its owner destroys with itself. The owner
// relation is about lifetime only; where a control shows is its parent.
class TComponent
{
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const { return FComponents.at(std::size_t(index)); }
    TComponent* FindComponent(const QString& name) const;

    QString Name() const { return FName; }
    void SetName(const QString& name);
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
