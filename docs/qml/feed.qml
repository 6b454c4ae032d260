import QtQuick
import Panneau

// Arrivals appended as they come, the oldest taken out past four; the
// clock in the other zone goes on as they change.
DotMatrix {
    id: board
    colCount: 60; rowCount: 7
    property int arrivals: 0

    Sign {
        running: true
        SignZone {
            id: arrivalsZone
            objectName: "arrivals"
            width: 40; height: 7
            SignMessage { text: "ARRIVALS"; entry: SignMessage.Print; pause: 2000 }
        }
        SignZone {
            x: 41; width: 19; height: 7
            SignMessage { text: Qt.formatTime(new Date(), "hh:mm"); entry: SignMessage.Print; exit: SignMessage.Print; pause: 60000 }
        }
    }

    Timer {
        interval: 3000; running: true; repeat: true
        onTriggered: {
            arrivalsZone.append({ text: "TRAIN " + ++board.arrivals, entry: SignMessage.ScrollLeft, pause: 2000 })
            if (arrivalsZone.messages.length > 4)
                arrivalsZone.remove(1)
        }
    }
}
