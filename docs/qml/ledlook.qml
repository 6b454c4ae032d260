import QtQuick
import Panneau

DotMatrix { spotShape: DotMatrix.Round; unlitColor: "#3c280e"; glow: true }
