import QtQuick
import Panneau

// An icon beside its text, and an animated GIF, both files beside this
// one; their pixels take the board's nearest value colours.
DotMatrix {
    id: board
    colCount: 60; rowCount: 7
    spotColor: "#ffb000"
    Component.onCompleted: {
        board.setValueColor(2, "white")
        board.setValueColor(3, "#78c8ff")
    }

    Sign {
        running: true
        SignZone {
            SignMessage { text: "BUS 42"; iconSource: "bus.png"; entry: SignMessage.Print; pause: 3000 }
            SignMessage { text: "RAIN"; animationSource: "rain.gif"; entry: SignMessage.Print; exit: SignMessage.Print; repeat: 3 }
        }
    }
}
