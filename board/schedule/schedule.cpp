/*
 * Turns the board file's JSON into a location and a list of periods, and works out from these
 * which periods hold at a given moment. Reading stops at the first period it refuses and hands
 * back an error with its path, never part of a schedule; the location and the preset names must be
 * read before the schedule, which is checked against them. To judge a moment, the weekdays and
 * dates of a starting day are tested first, then both ends become date-times, and the moment is
 * compared with that span. No results are kept between calls here, so the location is passed in
 * each time.
 */
#include "schedule.h"

#include "jsonfields_p.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

// The order is part of the meaning: read() stores a name's index plus one as Qt's day number, so
// Monday must stay first.
const QStringList& dayNames()
{
    static const QStringList names { QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"), QStringLiteral("thu"),
                                     QStringLiteral("fri"), QStringLiteral("sat"), QStringLiteral("sun") };
    return names;
}

std::optional<TScheduleTime> readTime(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Sign and digits come together or not at all: "sunset-30" matches, "sunset30" does not.
    static const QRegularExpression sun(QStringLiteral("^(sunrise|sunset)(?:([+-])(\\d{1,3}))?$"));
    if (const QRegularExpressionMatch match = sun.match(text); match.hasMatch()) {
        TScheduleTime time;
        time.kind = match.captured(1) == QLatin1String("sunrise") ? TScheduleTime::Sunrise : TScheduleTime::Sunset;
        // Without an offset both groups are empty and the product is 0; "sunset-30" gives 30 * -1
        // = -30.
        time.offsetMinutes = match.captured(3).toInt() * (match.captured(2) == QLatin1String("-") ? -1 : 1);
        // Three digits reach 999, beyond the 720 minutes allowed, so the pattern alone is not
        // enough.
        if (std::abs(time.offsetMinutes) > Schedule::maxOffsetMinutes)
            return std::nullopt;
        return time;
    }
    const QTime clock = QTime::fromString(text, QStringLiteral("HH:mm"));
    // The length test holds the text to exactly five characters, whatever else the parser might
    // accept.
    if (!clock.isValid() || text.size() != 5)
        return std::nullopt;
    return TScheduleTime { TScheduleTime::Clock, clock, 0 };
}

// A date without a year leaves the first group empty, which toInt() turns into 0, the mark of
// every year: "12-24" becomes year 0, month 12, day 24.
std::optional<TScheduleDate> readDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(?:(\\d{4})-)?(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const TScheduleDate date { match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt() };
    // Every year's 29 February is a day of leap years alone.
    if (!QDate(date.year == 0 ? 2000 : date.year, date.month, date.day).isValid())
        return std::nullopt;
    return date;
}

// A day's place in the year for a comparison: with its year, or the
// month and day alone.
qint64 key(const TScheduleDate& date, int year)
{
    // Two decimal places each for month and day make the numbers sort as the calendar does: 24
    // December 2024 is 20241224, and with year 0 it is 1224. The year comes from the argument; the
    // one in `date` is ignored.
    return (qint64(year) * 100 + date.month) * 100 + date.day;
}

bool onDates(const TSchedulePeriod& period, QDate day)
{
    if (period.dates.isEmpty())
        return true;
    for (const auto& [first, last] : period.dates) {
        // A range of every year that runs over the new year (12-24..01-02).
        const bool yearly = first.year == 0;
        // The day is given year 0 as well for a yearly range, so that all three keys are on one
        // scale.
        const int year = yearly ? 0 : day.year();
        const qint64 at = key({ 0, day.month(), day.day() }, year);
        const qint64 from = key(first, first.year);
        const qint64 to = key(last, last.year);
        // For 12-24..01-02 the keys are 1224 and 102: 31 December (1231) passes the first test, 1
        // January (101) the second, and 15 June (615) neither. Only yearly ranges may run
        // backwards; read() refuses a dated one that does.
        if ((yearly && from > to) ? (at >= from || at <= to) : (at >= from && at <= to))
            return true;
    }
    return false;
}

// Gives nothing when the sun is needed but there is no location, or when it does not both rise and
// set that day. Only the second case sets `polar`, and nothing here resets it to false, so the
// caller must initialise it.
std::optional<QDateTime> moment(const TScheduleTime& time, QDate day, const std::optional<TLocation>& location, bool* polar)
{
    if (time.kind == TScheduleTime::Clock)
        return QDateTime(day, time.time);
    if (!location)
        return std::nullopt;
    const TSunDay sun = Sun::on(day, *location);
    if (sun.kind != TSunDay::RisesAndSets) {
        if (polar)
            *polar = true;
        return std::nullopt;
    }
    return (time.kind == TScheduleTime::Sunrise ? sun.rise : sun.set).addSecs(qint64(time.offsetMinutes) * 60);
}

}

namespace Schedule {

TBoardRead<TLocation> readLocation(const QJsonValue& value)
{
    const QString key = QStringLiteral("location");
    if (!value.isObject())
        return TBoardError { key, QStringLiteral("must be an object {\"latitude\", \"longitude\"} in degrees, east positive") };
    TJsonFields fields(value.toObject(), key);
    TLocation location;
    // TLocation starts at 0, 0, which is itself a valid place, so a coordinate left out is refused
    // by name.
    for (const char* name : { "latitude", "longitude" }) {
        if (!fields.has(QLatin1String(name)))
            fields.fail(fields.pathOf(QLatin1String(name)), QStringLiteral("is required"));
    }
    fields.readDouble(QStringLiteral("latitude"), -90, 90, location.latitude);
    fields.readDouble(QStringLiteral("longitude"), -180, 180, location.longitude);
    if (const auto error = fields.finish())
        return *error;
    return location;
}

TBoardRead<QList<TSchedulePeriod>> read(const QJsonValue& value, const std::optional<TLocation>& location, const QStringList& presets)
{
    const QString shape = QStringLiteral("{\"from\", \"to\", and \"brightness\", \"preset\", \"look\" or \"off\"}");
    if (!value.isArray() || value.toArray().size() > maxPeriods)
        return TBoardError { QStringLiteral("schedule"), QStringLiteral("must be an array of up to %1 periods %2").arg(maxPeriods).arg(shape) };
    QList<TSchedulePeriod> schedule;
    const QJsonArray periods = value.toArray();
    for (qsizetype i = 0; i < periods.size(); ++i) {
        const QString path = QStringLiteral("schedule[%1]").arg(i);
        if (!periods[i].isObject())
            return TBoardError { path, QStringLiteral("must be a period %1").arg(shape) };
        TJsonFields fields(periods[i].toObject(), path);
        TSchedulePeriod period;
        for (const char* name : { "from", "to" }) {
            const QString k = QLatin1String(name);
            const std::optional<TScheduleTime> time = readTime(fields.take(k));
            if (!time)
                return TBoardError { fields.pathOf(k),
                                     QStringLiteral("must be a time of day \"HH:mm\", or \"sunrise\" or \"sunset\" with an offset in minutes, up to %1 (\"sunset-30\")")
                                         .arg(maxOffsetMinutes) };
            (k == QLatin1String("from") ? period.from : period.to) = *time;
        }
        // Refused while reading, because moment() would merely give nothing later and the period
        // would silently never hold.
        if (period.usesSun() && !location)
            return TBoardError { path, QStringLiteral("starts or ends with the sun: the board file needs a \"location\"") };
        // The optional is filled only when the key is there, so a brightness of 0 stays distinct
        // from none. A value that fails to read is reported by finish() before the period is
        // appended.
        if (fields.has(QStringLiteral("brightness"))) {
            int brightness = 100;
            fields.readInt(QStringLiteral("brightness"), 0, 100, brightness);
            period.brightness = brightness;
        }
        fields.readString(QStringLiteral("preset"), BoardMessage::MaxIdLength, period.preset);
        // After a failed read the preset's text cannot be relied on, so the lookup is left out and
        // finish() reports the failure instead.
        if (!fields.failed() && fields.has(QStringLiteral("preset")) && !presets.contains(period.preset))
            return TBoardError { fields.pathOf(QStringLiteral("preset")), QStringLiteral("the board file has no preset \"%1\"").arg(period.preset) };
        const QJsonValue look = fields.take(QStringLiteral("look"));
        if (!look.isUndefined()) {
            const TBoardRead<TBoardLook> read = BoardLook::read(look, fields.pathOf(QStringLiteral("look")));
            if (!read.ok())
                return read.error();
            period.look = read.value();
        }
        fields.readBool(QStringLiteral("off"), period.off);
        const QJsonValue days = fields.take(QStringLiteral("days"));
        if (!days.isUndefined()) {
            const QJsonArray list = days.toArray();
            for (const QJsonValue& day : list) {
                const qsizetype index = dayNames().indexOf(day.toString());
                if (index < 0 || !day.isString())
                    return TBoardError { fields.pathOf(QStringLiteral("days")), QStringLiteral("must be an array of %1").arg(dayNames().join(QStringLiteral(", "))) };
                // "mon" at index 0 becomes 1, matching QDate::dayOfWeek(). A day named twice is
                // stored twice, which makes no difference to occurrence().
                period.weekdays.append(int(index) + 1);
            }
            // Something other than an array turns into an empty list, so the loop above passes
            // over it and it is refused here. An empty list is refused too, as no weekdays would
            // mean every day.
            if (!days.isArray() || list.isEmpty())
                return TBoardError { fields.pathOf(QStringLiteral("days")), QStringLiteral("must be an array of %1").arg(dayNames().join(QStringLiteral(", "))) };
        }
        const QJsonValue dates = fields.take(QStringLiteral("dates"));
        if (!dates.isUndefined()) {
            const QString wrong = QStringLiteral("must be an array of up to 64 days \"MM-DD\" (every year) or \"YYYY-MM-DD\", or ranges \"MM-DD..MM-DD\"");
            const QJsonArray list = dates.toArray();
            if (!dates.isArray() || list.isEmpty() || list.size() > 64)
                return TBoardError { fields.pathOf(QStringLiteral("dates")), wrong };
            for (qsizetype d = 0; d < list.size(); ++d) {
                // "12-24..01-02" splits into two ends; a single day gives one piece and serves as
                // both first and last. Three or more pieces are refused below.
                const QStringList ends = list[d].toString().split(QStringLiteral(".."));
                const std::optional<TScheduleDate> first = readDate(ends.value(0));
                const std::optional<TScheduleDate> last = ends.size() == 2 ? readDate(ends[1]) : first;
                const QString at = fields.pathOf(QStringLiteral("dates")) + QStringLiteral("[%1]").arg(d);
                if (!list[d].isString() || ends.size() > 2 || !first || !last)
                    return TBoardError { at, wrong };
                // onDates() takes the first end's year to decide how to compare, so a mixed range
                // would set keys of different scales against each other.
                if ((first->year == 0) != (last->year == 0))
                    return TBoardError { at, QStringLiteral("a range has a year at both ends or at neither") };
                if (first->year != 0 && key(*first, first->year) > key(*last, last->year))
                    return TBoardError { at, QStringLiteral("the range ends before it starts") };
                period.dates.append({ *first, *last });
            }
        }
        if (const auto error = fields.finish())
            return *error;
        // An explicit "off": false counts as nothing, while a brightness of 0 counts as an effect
        // because the optional is set.
        if (!period.brightness && period.preset.isEmpty() && !period.look && !period.off)
            return TBoardError { path, QStringLiteral("does nothing: give it a \"brightness\", \"preset\", \"look\" or \"off\": true") };
        schedule.append(period);
    }
    return schedule;
}

// Weekdays and dates are tested against the starting day only: a Friday period from 22:00 to 06:00
// still covers Saturday's early hours.
std::optional<std::pair<QDateTime, QDateTime>> occurrence(const TSchedulePeriod& period, QDate day,
                                                          const std::optional<TLocation>& location, bool* polar)
{
    if (!period.weekdays.isEmpty() && !period.weekdays.contains(day.dayOfWeek()))
        return std::nullopt;
    if (!onDates(period, day))
        return std::nullopt;
    const std::optional<QDateTime> start = moment(period.from, day, location, polar);
    std::optional<QDateTime> end = moment(period.to, day, location, polar);
    if (!start || !end)
        return std::nullopt;
    // From 22:00 to 06:00 the end moves to the next day's 06:00, and equal clock times give a
    // period that lasts until the same time next day. The end is computed afresh, not shifted by
    // 24 hours, since the sun's times differ from day to day.
    if (*end <= *start) {
        end = moment(period.to, day.addDays(1), location, polar);
        if (!end)
            return std::nullopt;
    }
    return std::make_pair(*start, *end);
}

bool holds(const TSchedulePeriod& period, const QDateTime& now, const std::optional<TLocation>& location, bool* polar)
{
    const QDate today = now.date();
    // Yesterday is tried too, for a period that began then and runs past midnight. The end is
    // excluded, so of two periods that meet at 08:00 only the later one holds at 08:00.
    for (const QDate day : { today, today.addDays(-1) }) {
        const auto span = occurrence(period, day, location, polar);
        if (span && now >= span->first && now < span->second)
            return true;
    }
    return false;
}

int brightnessAt(const QList<TSchedulePeriod>& schedule, const std::optional<TLocation>& location, int base, const QDateTime& now)
{
    int brightness = base;
    for (const TSchedulePeriod& period : schedule) {
        // Testing for a brightness first spares the sun's computation for periods without one. A
        // later match overwrites an earlier one.
        if (period.brightness && holds(period, now, location))
            brightness = *period.brightness;
    }
    return brightness;
}

}
