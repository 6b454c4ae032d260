import QtQuick
import QtTest
import Panneau 1.0

// A sign declared on a DotMatrix, as a departure board would write it,
// stepped frame by frame from QML.
Item {
    id: root
    width: 400
    height: 200
    property string clock: "12:00"

    Component {
        id: boardComponent
        DotMatrix {
            property alias sign: sign
            colCount: 30
            rowCount: 7
            Sign {
                id: sign
                SignZone {
                    width: 20
                    height: 7
                    looping: false
                    SignMessage { text: "AB"; entry: SignMessage.Print; pause: 0; exit: SignMessage.Print }
                    SignMessage { text: root.clock; entry: SignMessage.WipeRight; pause: 0; exit: SignMessage.Print; value: 2 }
                }
                SignZone {
                    x: 21
                    width: 9
                    height: 7
                    SignMessage { text: "C"; entry: SignMessage.Print; pause: 5000 }
                }
            }
        }
    }

    // Messages in the board's font file, or in one of their own.
    Component {
        id: fontsComponent
        DotMatrix {
            property alias sign: fontSign
            property alias first: firstMessage
            colCount: 6
            rowCount: 7
            fontSource: "data/tiny.dotfont"
            Sign {
                id: fontSign
                SignZone {
                    SignMessage { id: firstMessage; text: "X"; entry: SignMessage.Print; pause: 5000 }
                }
            }
        }
    }

    SignalSpy { id: doneSpy; signalName: "messageDone" }
    SignalSpy { id: endedSpy; signalName: "playlistEnded" }
    SignalSpy { id: shownSpy; signalName: "textShown" }
    SignalSpy { id: errorSpy; signalName: "errorOccurred" }

    TestCase {
        name: "Sign"
        when: windowShown

        function makeBoard() {
            const board = createTemporaryObject(boardComponent, root)
            verify(board !== null)
            for (const spy of [doneSpy, endedSpy, shownSpy, errorSpy]) {
                spy.target = board.sign
                spy.clear()
            }
            return board
        }

        function spotColour(board, col, row) {
            const image = grabImage(board)
            return image.pixel(col * (board.colWidth + 1) + 1, row * (board.rowHeight + 1) + 1)
        }

        function test_playsItsZonesInOrder() {
            const board = makeBoard()
            board.setValueColor(2, "red")
            board.sign.step()
            compare(board.sign.currentText(0), "AB")
            compare(board.sign.currentText(1), "C")
            // The A's left edge in zone 0 and the C's in zone 1, both lit.
            compare(spotColour(board, 0, 3), board.spotColor)
            compare(spotColour(board, 21, 3), board.spotColor)
            board.sign.step()
            compare(doneSpy.count, 1)
            compare(doneSpy.signalArguments[0][0], 0)
            compare(doneSpy.signalArguments[0][1], 0)
            // The second message, its text bound to a property, in colour 2.
            root.clock = "12:01"
            for (let i = 0; i < 20; ++i)
                board.sign.step()
            compare(board.sign.currentText(0), "12:01")
            compare(spotColour(board, 2, 3), Qt.rgba(1, 0, 0, 1))
            // It is wider than its zone: it runs through, then leaves.
            for (let i = 0; i < 100 && doneSpy.count < 2; ++i)
                board.sign.step()
            compare(doneSpy.count, 2)
            compare(doneSpy.signalArguments[1][1], 1)
            compare(endedSpy.count, 1)
            compare(board.sign.currentText(0), "")
            compare(shownSpy.count, 4)
        }

        function litSpots(board) {
            const image = grabImage(board)
            let lit = 0
            for (let row = 0; row < board.rowCount; ++row) {
                for (let col = 0; col < board.colCount; ++col) {
                    if (image.pixel(col * (board.colWidth + 1) + 1, row * (board.rowHeight + 1) + 1) === board.spotColor)
                        ++lit
                }
            }
            return lit
        }

        function test_writesInTheBoardsFontOrTheMessagesOwn() {
            const board = createTemporaryObject(fontsComponent, root)
            board.sign.step()
            // The tiny font's X is two spots; the standard one's has more.
            compare(litSpots(board), 2)
            board.fontSource = ""
            board.sign.step()
            verify(litSpots(board) > 2)
            board.first.fontSource = "data/tiny.dotfont"
            board.sign.step()
            compare(litSpots(board), 2)
            ignoreWarning(/fontSource: .*/)
            board.first.fontSource = "data/missing.dotfont"
            board.sign.step()
            verify(litSpots(board) > 2)
        }

        function test_refusesOverlappingZones() {
            const board = makeBoard()
            board.sign.step()
            ignoreWarning(/overlap/)
            board.sign.zones[1].x = 10
            board.sign.step()
            compare(errorSpy.count, 1)
            verify(errorSpy.signalArguments[0][0].indexOf("overlap") >= 0)
        }

        function test_runsOnItsTimer() {
            const board = makeBoard()
            board.sign.reduceMotion = true
            board.sign.running = true
            doneSpy.wait(2000)
            verify(doneSpy.count >= 1)
            board.sign.running = false
        }
    }
}
