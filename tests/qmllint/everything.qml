import QtQuick
import Panneau

// Every type, property, signal, method and enumeration of the module, used
// as the docs say: qmllint must find nothing to report here, and the QML
// tests load it without a warning.
Item {
    id: root
    width: 400
    height: 120

    property int shown: 0

    DotMatrix {
        id: board
        colCount: 40; rowCount: 7
        colWidth: 2; rowHeight: 2
        offsetX: 0; offsetY: 0
        backGroundColor: "#301800"
        gridColor: "black"
        spotColor: "#ffb000"
        spotShape: DotMatrix.RoundedSquare
        unlitColor: "#3c280e"
        glow: true
        brightness: 80
        accessibleText: "Departures"
        fontSource: "../qml/data/tiny.dotfont"
        onColCountChanged: root.shown++
        onRowCountChanged: root.shown++
        onColWidthChanged: root.shown++
        onRowHeightChanged: root.shown++
        onOffsetXChanged: root.shown++
        onOffsetYChanged: root.shown++
        onBackGroundColorChanged: root.shown++
        onGridColorChanged: root.shown++
        onSpotColorChanged: root.shown++
        onSpotShapeChanged: root.shown++
        onUnlitColorChanged: root.shown++
        onGlowChanged: root.shown++
        onBrightnessChanged: root.shown++
        onAccessibleTextChanged: root.shown++
        onMatrixChanged: root.shown = board.dataWidth + board.dataHeight
        onTextChanged: root.shown++
        onFontSourceChanged: root.shown++
        Component.onCompleted: {
            board.setValueColor(2, "#40ff40")
            board.clearValueColor(3)
            if (board.valueColor(2) !== board.spotColor)
                board.clearValueColors()
            board.setBytes([1, 0, 2, 0], 2, 2)
            board.text = "A"
            board.step(DotMatrix.ScrollRight)
            board.step(DotMatrix.ScrollUp)
            board.step(DotMatrix.ScrollDown)
            board.spotShape = board.spotShape === DotMatrix.Square ? DotMatrix.Round : DotMatrix.RoundedSquare
            console.info(board.toString())
        }

        Sign {
            id: sign
            board: board
            running: true
            reduceMotion: false
            onMessageDone: (zone, index) => root.shown = zone + index
            onPlaylistEnded: zone => root.shown = zone
            onTextShown: (zone, text) => root.shown = zone + text.length
            onErrorOccurred: message => console.warn(message)
            onRunningChanged: root.shown++
            onReduceMotionChanged: root.shown++
            onBoardChanged: root.shown++
            onZonesChanged: root.shown = sign.zones.length + sign.currentText(0).length
            Component.onCompleted: { sign.step(); sign.restart() }

            SignZone {
                x: 0; y: 0; width: 30; height: 7
                looping: true
                SignMessage { text: "AB"; entry: SignMessage.Print; exit: SignMessage.ScrollLeft; pause: 500; interval: 40; repeat: 2; value: 2; alignment: Qt.AlignHCenter | Qt.AlignVCenter }
                SignMessage { text: "C"; entry: SignMessage.ScrollRight; exit: SignMessage.ScrollUp }
                SignMessage { text: "D"; entry: SignMessage.ScrollDown; exit: SignMessage.WipeLeft }
                SignMessage { text: "E"; entry: SignMessage.WipeRight; exit: SignMessage.Opening }
                SignMessage { text: "F"; entry: SignMessage.Closing; exit: SignMessage.Blinds }
                SignMessage { text: "G"; entry: SignMessage.Dissolve; exit: SignMessage.Slice }
                SignMessage { text: "H"; entry: SignMessage.GrowUp; exit: SignMessage.GrowDown; fontSource: "../qml/data/tiny.dotfont" }
                SignMessage {
                    spans: [{ text: "PLATFORM ", value: 1 }, { text: "2", value: 2, blink: true }]
                    blink: 500; speed: 30
                    iconSource: "../qml/data/icon.png"
                }
                SignMessage { text: "I"; animationSource: "../qml/data/two.gif" }
            }
            SignZone {
                x: 31; width: 9; height: 7
                looping: false
                SignMessage {
                    text: Qt.formatTime(new Date(), "hh")
                    onTextChanged: root.shown++
                    onChanged: root.shown++
                }
                onMessagesChanged: root.shown++
                onMessageInserted: index => root.shown = index
                onMessageRemoved: index => root.shown = index
                onMessageTextChanged: index => root.shown = index
                onCleared: root.shown++
                Component.onCompleted: {
                    append({ text: "J" })
                    insert(0, { text: "K" })
                    remove(1)
                    clear()
                }
            }
        }
    }

    DotMatrix {
        id: runner
        y: 40
        colCount: 40; rowCount: 7
        marquee.text: "HELLO"
        marquee.interval: 40
        marquee.speed: 25
        marquee.direction: DotMatrix.ScrollLeft
        marquee.gap: 4
        marquee.alignment: Qt.AlignLeft | Qt.AlignVCenter
        marquee.motion: Marquee.StillWhenFits
        marquee.running: true
        marquee.reduceMotion: false
        marquee.pagePause: 1500
        marquee.onPassFinished: root.shown++
        marquee.onTextChanged: root.shown++
        marquee.onRunningChanged: root.shown++
        marquee.onSpeedChanged: root.shown++
        marquee.onMotionChanged: root.shown = Marquee.AlwaysRun
        marquee.onIntervalChanged: root.shown++
        marquee.onDirectionChanged: root.shown++
        marquee.onGapChanged: root.shown++
        marquee.onAlignmentChanged: root.shown++
        marquee.onReduceMotionChanged: root.shown++
        marquee.onPagePauseChanged: root.shown++
        marquee.onErrorOccurred: (message) => console.warn(message)
        Component.onCompleted: {
            runner.marquee.stop()
            runner.marquee.start()
        }
    }
}
