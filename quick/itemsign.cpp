#include "dotmatrixtarget.h"

#include <panneau/sign.h>

// The sign's constructor for a Qt Quick item, which the core declares.
// The item tells no sign of its resizing: the sign notices at its next
// frame, and the QML type Sign tells it at once.
TSign::TSign(TDotMatrixItem* item, QObject* parent)
    : TSign(std::make_unique<TDotMatrixTarget>(*item), parent)
{
}
