#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

// Where a board stands, in degrees, north and east positive.
struct TLocation
{
    double latitude { 0 };
    double longitude { 0 };
};

// The sun's rise and set on a local day, through libnova.
struct TSunDay
{
    enum Kind {
        RisesAndSets,
        // It stays up all day (midnight sun) or down (polar night).
        NeverSets,
        NeverRises,
    };
    Kind kind { RisesAndSets };
    QDateTime rise;
    QDateTime set;
};

namespace Sun {
// The rise and set of the local day `day` (the day in the local time
// zone, from its midnight), in local time.
TSunDay on(QDate day, const TLocation& where);
}
