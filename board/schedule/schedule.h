#pragma once

#include "boardlook.h"
#include "boardmessage.h"
#include "boardread.h"
#include "sun.h"

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// A moment of a day: a time of day, or the sun's rise or set that day
// with an offset in minutes.
struct TScheduleTime
{
    enum Kind { Clock, Sunrise, Sunset };
    Kind kind { Clock };
    QTime time;
    int offsetMinutes { 0 };
};

// One day of the year, every year (year 0) or of one year alone.
struct TScheduleDate
{
    int year { 0 };
    int month { 1 };
    int day { 1 };
};

// A period of the schedule: from a moment of its day to a moment of the
// same day or, when that comes first, of the next one; on its weekdays
// and dates (none: every day), judged by the day it starts. While it
// holds, its brightness is in force (the last period that holds and has
// one wins); as it starts, it switches its preset and its look, and an
// `off` period switches the board off until it ends.
struct TSchedulePeriod
{
    TScheduleTime from;
    TScheduleTime to;
    std::optional<int> brightness;
    QString preset;
    std::optional<TBoardLook> look;
    bool off { false };
    // Qt's days, 1 (Monday) to 7.
    QList<int> weekdays;
    // Single days and ranges of them, both ends included.
    QList<std::pair<TScheduleDate, TScheduleDate>> dates;
    bool usesSun() const { return from.kind != TScheduleTime::Clock || to.kind != TScheduleTime::Clock; }
};

namespace Schedule {
constexpr int maxPeriods = 48;
constexpr int maxOffsetMinutes = 12 * 60;

// The board file's "schedule"; a period at sunrise or sunset needs a
// `location`, and a preset must be one of `presets`.
TBoardRead<QList<TSchedulePeriod>> read(const QJsonValue& value, const std::optional<TLocation>& location, const QStringList& presets);
// The board file's "location": {"latitude", "longitude"}.
TBoardRead<TLocation> readLocation(const QJsonValue& value);

// The moments a period holds from when it starts on `day`: none when it
// does not start that day, or when the sun neither rises nor sets then
// (`polar` says so).
std::optional<std::pair<QDateTime, QDateTime>> occurrence(const TSchedulePeriod& period, QDate day,
                                                          const std::optional<TLocation>& location, bool* polar = nullptr);
// Whether the period holds at `now` (it started today or yesterday).
bool holds(const TSchedulePeriod& period, const QDateTime& now, const std::optional<TLocation>& location, bool* polar = nullptr);
// The brightness in force at `now`: the last period that holds and has
// one, or `base`.
int brightnessAt(const QList<TSchedulePeriod>& schedule, const std::optional<TLocation>& location, int base, const QDateTime& now);
}
