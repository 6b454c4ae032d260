#pragma once

#include <panneau/panneau.h>
#include <panneau/sign.h>

#include <QTime>

#include <functional>

// Sets up `panel` as a departure board of 100 x 16 spots and `sign` on it:
// the destination in amber at the top left, a clock beside it, and the
// news running along the bottom. `now` gives the clock's time.
void SetUpDepartures(TPanneau& panel, TSign& sign, std::function<QTime()> now);
