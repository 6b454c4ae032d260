#include <panneau/signmessage.h>

#include <QtGlobal>

#include <algorithm>
#include <climits>

namespace {

// The nearest of lowest to highest, told when it differs from `value`.
int Nearest(const char* property, int value, int lowest, int highest)
{
    const int nearest = std::clamp(value, lowest, highest);
    if (nearest != value)
        qWarning("TSignMessage::%s: %d is out of range; %d is taken instead", property, value, nearest);
    return nearest;
}

}

void TSignMessage::setValue(int value)
{
    SetValue(std::uint8_t(Nearest("setValue", value, 1, 255)));
}

void TSignMessage::setPause(int value)
{
    SetPause(Nearest("setPause", value, 0, INT_MAX));
}

void TSignMessage::setInterval(int value)
{
    SetInterval(Nearest("setInterval", value, 1, INT_MAX));
}

void TSignMessage::setRepeat(int value)
{
    SetRepeat(Nearest("setRepeat", value, 1, INT_MAX));
}
