#pragma once

#include <stdexcept>
#include <string>

namespace Panneau {

// Errors raised by the layer. Event dispatch catches them and shows them in
// the application's error box; nothing else in the layer reports errors.
class Exception : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A request to the run-time heap that cannot be met.
class EOutOfMemory : public Exception
{
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

// An operation that the control's present state does not allow, such as
// drawing outside a paint request on a control that has no parent window.
class EInvalidOperation : public Exception
{
public:
    using Exception::Exception;
};

}
