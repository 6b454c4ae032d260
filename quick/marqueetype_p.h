#pragma once

#include <panneau/marquee.h>

#include <QtQml/qqmlregistration.h>

// TMarquee as QML knows it: the type of DotMatrix.marquee, with its
// enumerations (Marquee.StillWhenFits). Each DotMatrix makes its own.
struct TMarqueeType
{
    Q_GADGET
    QML_FOREIGN(TMarquee)
    QML_NAMED_ELEMENT(Marquee)
    QML_UNCREATABLE("A DotMatrix makes its own marquee: use its marquee property.")
};
