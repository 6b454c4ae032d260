import QtQuick
import QtQuick.Window
import Panneau 1.0

// Two dot-matrix panels: a line of text that runs across the first, and a
// clock that stands on the second, redrawn once a second.
Window {
    id: window
    visible: true
    title: "Panneau in Qt Quick"
    width: panels.implicitWidth + 24
    height: panels.implicitHeight + 24
    color: "#202020"

    Column {
        id: panels
        x: 12
        y: 12
        spacing: 10

        DotMatrix {
            id: line
            colCount: 58
            rowCount: 7
            colWidth: 4
            rowHeight: 4
            marquee.text: "PANNEAU IN QT QUICK - ONE RENDERER FOR THE WIDGET AND THE ITEM"
            marquee.interval: 40
            marquee.gap: 12
            marquee.running: true
        }

        DotMatrix {
            id: clock
            colCount: 48
            rowCount: 7
            colWidth: 4
            rowHeight: 4
            backGroundColor: "#301800"
            spotColor: "#ffb000"
            text: Qt.formatTime(new Date(), "hh:mm:ss")

            Timer {
                interval: 1000
                running: true
                repeat: true
                onTriggered: clock.text = Qt.formatTime(new Date(), "hh:mm:ss")
            }
        }

        Text {
            color: "#c0c0c0"
            text: "passes of the running line: " + passes.count
            font.pixelSize: 12

            QtObject {
                id: passes
                property int count: 0
            }
            Connections {
                target: line.marquee
                function onPassFinished() { passes.count++ }
            }
        }
    }
}
