import QtQuick
import Panneau

// A platform's number in a colour of its own and blinking, a line that
// runs at 30 spots per second whatever the frame rate, and a message that
// blinks as a whole.
DotMatrix {
    id: board
    colCount: 60; rowCount: 7
    spotColor: "#ffb000"
    Component.onCompleted: board.setValueColor(2, "#40ff40")

    Sign {
        running: true
        SignZone {
            SignMessage {
                spans: [{ text: "PLATFORM " }, { text: "2", value: 2, blink: true }]
                entry: SignMessage.Print; pause: 5000
            }
            SignMessage { text: "THE 12:04 TO PARIS CALLS AT DIJON ONLY"; speed: 30 }
            SignMessage { text: "CANCELLED"; blink: 600; entry: SignMessage.Print; pause: 3000 }
        }
    }
}
