import QtQuick
import QtQuick.Window
import Panneau

// A departure board run by a Sign, and beneath it a line that the Python
// program steps itself.
Window {
    visible: true
    title: "Panneau from Python"
    width: panels.implicitWidth + 24
    height: panels.implicitHeight + 24
    color: "#202020"

    Column {
        id: panels
        x: 12
        y: 12
        spacing: 8

        DotMatrix {
            id: board
            objectName: "board"
            colCount: 100; rowCount: 16
            colWidth: 3; rowHeight: 3
            spotColor: "#ffb000"
            backGroundColor: "#301800"
            spotShape: DotMatrix.Round

            property string time: Qt.formatTime(new Date(), "hh:mm")
            Timer {
                interval: 1000; running: true; repeat: true
                onTriggered: board.time = Qt.formatTime(new Date(), "hh:mm")
            }

            Sign {
                objectName: "sign"
                running: true
                SignZone {
                    width: 68; height: 16
                    SignMessage { text: "PARIS 12:04"; entry: SignMessage.ScrollLeft; pause: 1500; exit: SignMessage.Dissolve }
                    SignMessage { text: "LYON 12:10"; entry: SignMessage.Opening; pause: 1500; exit: SignMessage.WipeLeft }
                }
                SignZone {
                    x: 70; width: 30; height: 16
                    SignMessage { text: board.time; entry: SignMessage.Print; exit: SignMessage.Print; pause: 60000 }
                }
            }
        }

        DotMatrix {
            objectName: "line"
            colCount: 100; rowCount: 7
            colWidth: 3; rowHeight: 3
            spotColor: "#ffb000"
            backGroundColor: "#301800"
            text: "HELLO FROM PYTHON"
        }
    }
}
