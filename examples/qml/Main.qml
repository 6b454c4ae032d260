import QtQuick
import QtQuick.Window
import Panneau 1.0

Window {
    visible: true
    title: "Panneau in Qt Quick"
    width: 320
    height: 120
    color: "#202020"

    DotMatrix {
        id: line
        x: 12
        y: 12
        colCount: 58
        rowCount: 7
        colWidth: 4
        rowHeight: 4
        Component.onCompleted: setBytes([1, 0, 1, 1, 0, 0, 1], 7, 1)
    }
    Timer {
        interval: 40
        running: true
        repeat: true
        onTriggered: line.scrollData(0)
    }
}
