#pragma once

#include <QString>

#include <optional>
#include <utility>

// Outside input that was refused: the field at fault as a JSON path
// ("zones[1].width", "text[0].value"; empty for the document as a whole)
// and why, in a sentence the client can show.
struct TBoardError
{
    QString field;
    QString message;
    // "field: message", or the message alone for the whole document.
    QString text() const { return field.isEmpty() ? message : field + QStringLiteral(": ") + message; }
};

// What a reader gives: a value, or the error that refused the input.
template <class T>
class TBoardRead
{
public:
    TBoardRead(T value) : FValue(std::move(value)) {}
    TBoardRead(TBoardError error) : FError(std::move(error)) {}

    bool ok() const { return FValue.has_value(); }
    const T& value() const { return *FValue; }
    T& value() { return *FValue; }
    const TBoardError& error() const { return FError; }

private:
    std::optional<T> FValue;
    TBoardError FError;
};
