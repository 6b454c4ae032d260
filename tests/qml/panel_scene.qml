import QtQuick
import Panneau 1.0

// A panel at (7, 5) on a plain background, as a program would place it.
Rectangle {
    width: 400
    height: 200
    color: "#123456"

    DotMatrix {
        objectName: "panel"
        x: 7
        y: 5
    }
}
