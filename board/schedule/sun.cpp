#include "sun.h"

#include <libnova/solar.h>

#include <QList>

namespace {

constexpr double unixEpochJulianDay = 2440587.5;
constexpr double msPerDay = 86400000.0;

QDateTime fromJulianDay(double jd)
{
    return QDateTime::fromMSecsSinceEpoch(qint64((jd - unixEpochJulianDay) * msPerDay + 0.5)).toLocalTime();
}

TSunDay compute(const QDateTime& midnight, const TLocation& where)
{
    // The Julian day of the local midnight: a day taken from 0 h UT
    // would give a place west of Greenwich the sun of the evening before.
    const double jd = double(midnight.toMSecsSinceEpoch()) / msPerDay + unixEpochJulianDay;
    ln_lnlat_posn observer { where.longitude, where.latitude };
    ln_rst_time rst {};
    const int rc = ln_get_solar_rst(jd, &observer, &rst);
    if (rc == 1)
        return { TSunDay::NeverSets, {}, {} };
    if (rc == -1)
        return { TSunDay::NeverRises, {}, {} };
    return { TSunDay::RisesAndSets, fromJulianDay(rst.rise), fromJulianDay(rst.set) };
}

}

namespace Sun {

TSunDay on(QDate day, const TLocation& where)
{
    // The brightness asks every second: the days asked lately are kept.
    struct TKnown
    {
        qint64 midnight;
        double latitude;
        double longitude;
        TSunDay sun;
    };
    thread_local QList<TKnown> known;
    const QDateTime midnight(day, QTime(0, 0));
    const qint64 midnightMs = midnight.toMSecsSinceEpoch();
    for (const TKnown& k : std::as_const(known)) {
        if (k.midnight == midnightMs && k.latitude == where.latitude && k.longitude == where.longitude)
            return k.sun;
    }
    const TSunDay sun = compute(midnight, where);
    if (known.size() >= 16)
        known.removeFirst();
    known.append({ midnightMs, where.latitude, where.longitude, sun });
    return sun;
}

}
