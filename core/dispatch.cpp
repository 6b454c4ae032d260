/*
 * Keeps one handler in a function's static, made on first use, and passes each error to it, or
 * logs a warning while none is set.
 */
#include <panneau/dispatch.h>

#include <QtGlobal>
#include <utility>

namespace Panneau {

namespace {

TExceptionHandler& CurrentHandler()
{
    static TExceptionHandler handler;
    return handler;
}

}

TExceptionHandler SetExceptionHandler(TExceptionHandler handler)
{
    return std::exchange(CurrentHandler(), std::move(handler));
}

void HandleException(const std::exception& error)
{
    if (CurrentHandler())
        CurrentHandler()(error);
    else
        qWarning("Unhandled error in an event handler: %s", error.what());
}

}
