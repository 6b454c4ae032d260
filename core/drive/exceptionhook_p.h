#pragma once

#include <panneau/dispatch.h>

#include <QObject>

#include <exception>

// The application's exception handler, kept by an object that the
// application owns. The static core is linked into libpanneau-quick and
// into the program, each copy with its own globals; the application is the
// one object that both reach, so both copies find the handler there, by
// the hook's object name, and a copy that did not make the hook calls it
// by its method's name.
class TExceptionHook : public QObject
{
    Q_OBJECT

public:
    static constexpr char Name[] = "_panneau_exception_hook";

    explicit TExceptionHook(QObject* application);

    Panneau::TExceptionHandler Handler;

    // Passes `error` to the handler, or logs it while there is none.
    Q_INVOKABLE void handle(const std::exception* error);
};
