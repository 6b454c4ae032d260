#pragma once

#include <panneau/exceptions.h>

#include <QList>

// A sign refused a request: zones that overlap or leave the board, or a
// zone that does not exist. Zones() names the zones at fault.
class ESignError : public Panneau::Exception
{
public:
    ESignError(const std::string& message, QList<int> zones)
        : Panneau::Exception(message)
        , FZones(std::move(zones))
    {
    }
    const QList<int>& Zones() const { return FZones; }

private:
    QList<int> FZones;
};
