#include "formlines_p.h"

#include <utility>

namespace Panneau {

namespace {

// The three kinds of line, read by hand: regular expressions would cost
// the program's start-up their compilation for the one description read.
class LineScanner
{
public:
    explicit LineScanner(QStringView text) : FText(text) {}

    bool AtEnd() const { return FAt == FText.size(); }
    // ASCII letters, digits and underscores, and dots too when `dots` is
    // set; empty when none stand here. Names are C++ identifiers, so a
    // letter from elsewhere in Unicode ends a name instead of joining it.
    QString Word(bool dots = false)
    {
        const qsizetype start = FAt;
        while (FAt < FText.size() && (IsNameChar(FText[FAt]) || (dots && FText[FAt] == u'.')))
            ++FAt;
        return FText.mid(start, FAt - start).toString();
    }
    // Skips white space; whether there was any.
    bool Space()
    {
        const qsizetype start = FAt;
        while (FAt < FText.size() && IsBlank(FText[FAt]))
            ++FAt;
        return FAt > start;
    }
    bool Take(QStringView token)
    {
        if (!FText.mid(FAt).startsWith(token))
            return false;
        FAt += token.size();
        return true;
    }
    QString Rest() { return FText.mid(std::exchange(FAt, FText.size())).toString(); }

private:
    static bool IsNameChar(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    }
    static bool IsBlank(QChar c)
    {
        const char16_t u = c.unicode();
        return u == u' ' || (u >= u'\t' && u <= u'\r');
    }

    QStringView FText;
    qsizetype FAt { 0 };
};

}

bool ScanHeader(QStringView text, QString& kind, QString& name, QString& className)
{
    LineScanner line(text);
    kind = line.Take(u"form") ? QStringLiteral("form") : line.Take(u"component") ? QStringLiteral("component") : QString();
    if (kind.isEmpty() || !line.Space())
        return false;
    name = line.Word();
    line.Space();
    if (name.isEmpty() || !line.Take(u":"))
        return false;
    line.Space();
    className = line.Word();
    return !className.isEmpty() && line.AtEnd();
}

bool ScanValue(QStringView text, QString& property, QString& value)
{
    LineScanner line(text);
    property = line.Word(true);
    line.Space();
    if (property.isEmpty() || !line.Take(u"="))
        return false;
    line.Space();
    value = line.Rest();
    return !value.isEmpty();
}

bool ScanBinding(QStringView text, QString& event, QString& handler)
{
    LineScanner line(text);
    event = line.Word();
    line.Space();
    if (event.isEmpty() || !line.Take(u"->"))
        return false;
    line.Space();
    handler = line.Word();
    return !handler.isEmpty() && line.AtEnd();
}

}
