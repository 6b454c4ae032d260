#include <panneau/dispatch.h>

#include "exceptionhook_p.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <utility>

namespace {

void Log(const std::exception& error)
{
    qWarning("Unhandled error in an event handler: %s", error.what());
}

// The hook of whichever copy of the core made it, if there is one.
QObject* FindHook()
{
    QCoreApplication* application = QCoreApplication::instance();
    return application ? application->findChild<QObject*>(QLatin1String(TExceptionHook::Name), Qt::FindDirectChildrenOnly) : nullptr;
}

}

TExceptionHook::TExceptionHook(QObject* application)
    : QObject(application)
{
    setObjectName(QLatin1String(Name));
}

void TExceptionHook::handle(const std::exception* error)
{
    if (Handler)
        Handler(*error);
    else
        Log(*error);
}

namespace Panneau {

TExceptionHandler SetExceptionHandler(TExceptionHandler handler)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        // Once the application is gone there is nothing left to clear.
        if (handler)
            qWarning("SetExceptionHandler: refused: there is no application to keep the handler");
        return {};
    }
    QObject* found = FindHook();
    auto* hook = qobject_cast<TExceptionHook*>(found);
    if (found && !hook) {
        // Its handler is of another build of this code: it can be called,
        // but not read or replaced from here.
        qWarning("SetExceptionHandler: refused: another copy of the core keeps the application's handler");
        return {};
    }
    if (!hook) {
        if (!handler)
            return {};
        hook = new TExceptionHook(application);
    }
    return std::exchange(hook->Handler, std::move(handler));
}

void HandleException(const std::exception& error)
{
    QObject* found = FindHook();
    if (auto* hook = qobject_cast<TExceptionHook*>(found))
        hook->handle(&error);
    else if (!found || !QMetaObject::invokeMethod(found, "handle", Qt::DirectConnection, Q_ARG(const std::exception*, &error)))
        Log(error);
}

}
