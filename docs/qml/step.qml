import QtQuick
import Panneau

// A text that a timer steps to the left, a column every 50 ms.
DotMatrix {
    id: panel
    colCount: 20; rowCount: 7
    text: "STEP"

    Timer { interval: 50; running: true; repeat: true; onTriggered: panel.step(DotMatrix.ScrollLeft) }
}
