#pragma once

#include <panneau/exceptions.h>

#include <string>

// A font that cannot be made: a file or a picture with an error. Line() is
// the line of the file where it lies, 0 when there is none.
class EDotFontError : public Panneau::Exception
{
public:
    EDotFontError(int line, const std::string& cause);
    int Line() const { return FLine; }

private:
    int FLine;
};
