import QtQuick
import Panneau

// A departure board of 100 x 16 spots: the next trains in turn on the
// left, a clock on the right in a colour of its own.
DotMatrix {
    id: board
    colCount: 100; rowCount: 16
    colWidth: 3; rowHeight: 3
    spotColor: "#ffb000"
    backGroundColor: "#301800"
    Component.onCompleted: board.setValueColor(2, "#40ff40")

    property string time: Qt.formatTime(new Date(), "hh:mm")
    Timer {
        interval: 1000; running: true; repeat: true
        onTriggered: board.time = Qt.formatTime(new Date(), "hh:mm")
    }

    Sign {
        running: true          // a sign is stopped until told to run
        SignZone {
            width: 68; height: 16
            SignMessage { text: "PARIS 12:04"; entry: SignMessage.ScrollLeft; pause: 2000; exit: SignMessage.Dissolve }
            SignMessage { text: "LYON 12:10"; entry: SignMessage.Opening; pause: 2000; exit: SignMessage.WipeLeft }
        }
        SignZone {
            x: 70; width: 30; height: 16
            SignMessage { text: board.time; value: 2; entry: SignMessage.Print; exit: SignMessage.Print; pause: 60000 }
        }
    }
}
