#pragma once

#include <exception>
#include <functional>

namespace Panneau {

// Errors that escape an event handler are caught where the layer calls the
// handler and passed to the current exception handler, so one failing
// handler never takes the program down. The application installs a handler
// that shows its error box; without one the error is logged. The handler
// is kept by the application (QCoreApplication), so that it also receives
// the errors raised where the Qt Quick library, with its own copy of this
// code, calls a handler.
using TExceptionHandler = std::function<void(const std::exception&)>;

// Installs `handler` and returns the one it replaces. Without an
// application it is refused, with a warning, and an empty handler is
// returned.
TExceptionHandler SetExceptionHandler(TExceptionHandler handler);
void HandleException(const std::exception& error);

template <class Handler>
void SafeDispatch(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        HandleException(error);
    }
}

}
