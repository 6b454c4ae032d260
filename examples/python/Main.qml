import QtQuick
import QtQuick.Window
import Panneau

// A line of text that runs across a panel of 58 x 7 spots.
Window {
    visible: true
    title: "Panneau from Python"
    width: line.implicitWidth + 24
    height: line.implicitHeight + 24
    color: "#202020"

    DotMatrix {
        id: line
        objectName: "line"
        x: 12
        y: 12
        colCount: 58
        rowCount: 7
        colWidth: 4
        rowHeight: 4
        spotColor: "#ffb000"
        backGroundColor: "#301800"
        marquee.text: "HELLO FROM PYTHON"
        marquee.interval: 40
        marquee.running: true
    }
}
