#pragma once

#include <QString>

#include <optional>
#include <utility>

// Outside input that was refused: the field at fault as a JSON path
// ("zones[1].width", "text[0].value"; empty for the document as a whole)
// and why, in a sentence the client can show.
struct TBoardError
{
    QString Field;
    QString Message;
    // "field: message", or the message alone for the whole document.
    QString Text() const { return Field.isEmpty() ? Message : Field + QStringLiteral(": ") + Message; }
};

// What a reader gives: a value, or the error that refused the input.
template <class T>
class TBoardRead
{
public:
    TBoardRead(T value) : FValue(std::move(value)) {}
    TBoardRead(TBoardError error) : FError(std::move(error)) {}

    bool Ok() const { return FValue.has_value(); }
    const T& Value() const { return *FValue; }
    T& Value() { return *FValue; }
    const TBoardError& Error() const { return FError; }

private:
    std::optional<T> FValue;
    TBoardError FError;
};
