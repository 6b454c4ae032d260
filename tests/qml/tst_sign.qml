import QtQuick
import QtTest
import Panneau 1.0

// A sign declared on a DotMatrix, as a departure board would write it,
// stepped frame by frame from QML.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: boardComponent
        DotMatrix {
            id: signBoard
            property alias sign: sign
            property string clock: "12:00"
            colCount: 30
            rowCount: 7
            Sign {
                id: sign
                SignZone {
                    width: 20
                    height: 7
                    looping: false
                    SignMessage { text: "AB"; entry: SignMessage.Print; pause: 0; exit: SignMessage.Print }
                    SignMessage { text: signBoard.clock; entry: SignMessage.WipeRight; pause: 0; exit: SignMessage.Print; value: 2 }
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

    // Every type at its defaults.
    Component {
        id: defaultsComponent
        DotMatrix {
            property alias sign: plainSign
            property alias zone: plainZone
            property alias message: plainMessage
            Sign {
                id: plainSign
                SignZone {
                    id: plainZone
                    SignMessage { id: plainMessage }
                }
            }
        }
    }

    Component {
        id: messageComponent
        SignMessage {}
    }

    // One message that stands still at the left of the board, for the
    // tests to give spans and pictures.
    Component {
        id: standingComponent
        DotMatrix {
            property alias sign: standingSign
            property alias message: standingMessage
            colCount: 20
            rowCount: 7
            spotColor: "#ffb000"
            Sign {
                id: standingSign
                SignZone {
                    SignMessage { id: standingMessage; text: "H"; entry: SignMessage.Print; exit: SignMessage.Print; pause: 60000 }
                }
            }
        }
    }

    // The value colours set when the board is complete, after the sign
    // first took its messages: the animation is read against them.
    Component {
        id: animatedComponent
        DotMatrix {
            id: animatedBoard
            property alias sign: animatedSign
            colCount: 20
            rowCount: 7
            spotColor: "#ffb000"
            Component.onCompleted: animatedBoard.setValueColor(2, "#00ff00")
            Sign {
                id: animatedSign
                SignZone {
                    SignMessage { text: "H"; animationSource: "data/two.gif"; entry: SignMessage.Print; exit: SignMessage.Print }
                }
            }
        }
    }

    // Two zones that a program feeds as they play.
    Component {
        id: feedComponent
        DotMatrix {
            id: feedBoard
            property alias sign: feedSign
            property alias feedZone: feedTop
            property string feedText: "20"
            colCount: 30
            rowCount: 7
            Sign {
                id: feedSign
                SignZone {
                    id: feedTop
                    width: 20
                    height: 7
                    SignMessage { text: "A"; entry: SignMessage.Print; exit: SignMessage.Print; pause: 1000 }
                }
                SignZone {
                    x: 21
                    width: 9
                    height: 7
                    SignMessage { text: feedBoard.feedText; entry: SignMessage.Print; exit: SignMessage.Print; pause: 5000 }
                }
            }
        }
    }

    SignalSpy { id: doneSpy; signalName: "messageDone" }
    SignalSpy { id: endedSpy; signalName: "playlistEnded" }
    SignalSpy { id: shownSpy; signalName: "textShown" }
    SignalSpy { id: errorSpy; signalName: "errorOccurred" }
    SignalSpy { id: changedSpy; signalName: "changed" }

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

        function doneIn(zone) {
            return doneSpy.signalArguments.filter(args => args[0] === zone)
        }

        // Messages put in and taken out while the sign plays, and a text
        // set while it stands: the message showing and the other zone go
        // on as they were, and the new text shows at the next frame.
        function test_fed_at_run_time_the_other_zones_go_on() {
            const board = createTemporaryObject(feedComponent, root)
            doneSpy.target = board.sign
            doneSpy.clear()
            let frames = 0
            const step = () => { board.sign.step(); ++frames }
            for (let i = 0; i < 10; ++i)
                step()
            verify(board.feedZone.append({ text: "B", entry: SignMessage.Print, exit: SignMessage.Print, pause: 0 }))
            verify(board.feedZone.insert(0, messageComponent.createObject(null, { text: "FIRST", entry: SignMessage.Print })))
            compare(board.feedZone.messages.length, 3)
            compare(board.sign.currentText(0), "A")
            board.feedText = "21"
            step()
            compare(board.sign.currentText(1), "21")
            // A, moved to index 1, leaves after its own second (20 frames
            // of 50 ms, a frame in and one out); B follows it.
            while (doneIn(0).length === 0 && frames < 100)
                step()
            compare(doneIn(0)[0][1], 1)
            compare(frames, 22)
            step()
            compare(board.sign.currentText(0), "B")
            verify(board.feedZone.remove(2))
            step()
            compare(board.sign.currentText(0), "FIRST")
            board.feedZone.clear()
            step()
            compare(board.sign.currentText(0), "")
            // The other zone never started again: done after its 5 s, in
            // the frame it is done in on a board nobody feeds.
            while (doneIn(1).length === 0 && frames < 200)
                step()
            const unfed = createTemporaryObject(feedComponent, root)
            doneSpy.target = unfed.sign
            doneSpy.clear()
            let unfedFrames = 0
            while (doneIn(1).length === 0 && unfedFrames < 200) {
                unfed.sign.step()
                ++unfedFrames
            }
            verify(unfedFrames > 100)
            compare(frames, unfedFrames)

            ignoreWarning(/SignMessage has no property "colour"/)
            verify(!board.feedZone.append({ text: "X", colour: 2 }))
            ignoreWarning(/index 4 is not within/)
            verify(!board.feedZone.insert(4, { text: "X" }))
            ignoreWarning(/has no message 0/)
            verify(!board.feedZone.remove(0))
            compare(board.feedZone.messages.length, 0)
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
            board.clock = "12:01"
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

        // Reading the board's marquee makes it, but a marquee that does not
        // run takes no board: the sign keeps showing its texts.
        // The columns that each colour lights, the colours in the order in
        // which they first light from the left.
        function litColumns(board) {
            const image = grabImage(board)
            const columns = {}
            for (let col = 0; col < board.colCount; ++col) {
                for (let row = 0; row < board.rowCount; ++row) {
                    const colour = String(image.pixel(col * (board.colWidth + 1) + 1, row * (board.rowHeight + 1) + 1))
                    if (colour === String(board.backGroundColor) || colour === String(board.unlitColor))
                        continue
                    if (!(colour in columns))
                        columns[colour] = []
                    if (columns[colour].indexOf(col) < 0)
                        columns[colour].push(col)
                }
            }
            return columns
        }

        function test_spans_light_their_values() {
            const board = createTemporaryObject(standingComponent, root)
            board.setValueColor(2, "#ff0000")
            board.setValueColor(3, "#0000ff")
            // The first span lights the message's value, whatever it is.
            board.message.spans = [{ text: "HH" }, { text: "HH", value: 2 }]
            board.sign.step()
            let columns = litColumns(board)
            const amber = String(board.spotColor)
            const red = String(Qt.rgba(1, 0, 0, 1))
            const blue = String(Qt.rgba(0, 0, 1, 1))
            compare(Object.keys(columns), [amber, red])
            verify(Math.max(...columns[amber]) < Math.min(...columns[red]), JSON.stringify(columns))
            compare(board.message.spans, [{ text: "HH", value: 1, blink: false }, { text: "HH", value: 2, blink: false }])
            board.message.value = 3
            board.sign.step()
            columns = litColumns(board)
            compare(Object.keys(columns), [blue, red])
            verify(Math.max(...columns[blue]) < Math.min(...columns[red]), JSON.stringify(columns))
            // No spans: the text again, in the message's value.
            board.message.spans = []
            board.sign.step()
            compare(Object.keys(litColumns(board)), [blue])
        }

        function test_pictures_show_or_warn_data() {
            return [
                { tag: "icon", property: "iconSource", file: "data/icon.png", green: true },
                { tag: "animation", property: "animationSource", file: "data/two.gif", green: true },
                { tag: "missing icon", property: "iconSource", file: "data/missing.png", warning: /iconSource: .*missing\.png/ },
                { tag: "broken animation", property: "animationSource", file: "data/broken.gif", warning: /animationSource: .*broken\.gif/ },
            ]
        }

        // The pictures are green, value 2's colour: their spots take the
        // board's values. Without them the message shows its text, whose H
        // lights column 0 in the spot colour.
        function test_pictures_show_or_warn(data) {
            const board = createTemporaryObject(standingComponent, root)
            board.setValueColor(2, "#00ff00")
            if (data.warning)
                ignoreWarning(data.warning)
            board.message[data.property] = data.file
            board.sign.step()
            compare(String(board.message[data.property]).endsWith(data.file), true)
            compare(spotColour(board, 0, 3), data.green ? Qt.rgba(0, 1, 0, 1) : board.spotColor)
        }

        function test_animation_takes_the_colours_set_when_the_board_completes() {
            const board = createTemporaryObject(animatedComponent, root)
            wait(0)
            board.sign.step()
            compare(spotColour(board, 0, 3), Qt.rgba(0, 1, 0, 1))
        }

        function test_reading_the_marquee_leaves_the_board_to_the_sign() {
            const board = makeBoard()
            board.sign.step()
            compare(spotColour(board, 21, 3), board.spotColor)
            verify(!board.marquee.running)
            compare(board.marquee.text, "")
            board.sign.step()
            board.sign.step()
            compare(board.sign.currentText(1), "C")
            compare(spotColour(board, 21, 3), board.spotColor)
        }
    }

    TestCase {
        name: "SignTypes"
        when: windowShown

        function test_defaults() {
            const board = createTemporaryObject(defaultsComponent, root)
            const expected = [
                [board.sign, { running: false, reduceMotion: false }],
                [board.zone, { x: 0, y: 0, width: 0, height: 0, looping: true }],
                [board.message, { text: "", entry: SignMessage.ScrollLeft, exit: SignMessage.ScrollLeft, pause: 1000,
                                  interval: 50, repeat: 1, value: 1, alignment: Qt.AlignLeft | Qt.AlignVCenter,
                                  spans: [], blink: 0, speed: 0 }],
            ]
            for (const [object, values] of expected) {
                for (const property in values)
                    compare(object[property], values[property], String(object) + "." + property)
            }
            compare(board.sign.board, board)
            for (const source of ["fontSource", "iconSource", "animationSource"])
                compare(String(board.message[source]), "", source)
        }

        // Effects and directions are both numbers in QML; no effect has
        // the value of a direction, so each is told from the other.
        function test_every_effect_is_taken_and_none_is_a_direction() {
            const directions = [DotMatrix.ScrollLeft, DotMatrix.ScrollRight, DotMatrix.ScrollUp, DotMatrix.ScrollDown]
            const effects = [SignMessage.Print, SignMessage.ScrollLeft, SignMessage.ScrollRight, SignMessage.ScrollUp,
                             SignMessage.ScrollDown, SignMessage.WipeLeft, SignMessage.WipeRight, SignMessage.Opening,
                             SignMessage.Closing, SignMessage.Blinds, SignMessage.Dissolve, SignMessage.Slice,
                             SignMessage.GrowUp, SignMessage.GrowDown]
            const message = createTemporaryObject(messageComponent, root)
            failOnWarning(/.*/)
            for (const effect of effects) {
                verify(directions.indexOf(effect) < 0, "effect " + effect + " has a direction's value")
                message.entry = effect
                message.exit = effect
                compare(message.entry, effect)
                compare(message.exit, effect)
            }
            compare(new Set(effects).size, effects.length)
        }

        function test_refuses_what_it_would_ignore_data() {
            return [
                { tag: "direction as entry", property: "entry", value: DotMatrix.ScrollLeft,
                  warning: /entry: DotMatrix\.ScrollLeft is a direction, not an effect; the effect is SignMessage\.ScrollLeft$/ },
                { tag: "direction as exit", property: "exit", value: DotMatrix.ScrollDown,
                  warning: /exit: DotMatrix\.ScrollDown is a direction, not an effect/ },
                { tag: "no effect", property: "entry", value: 99, warning: /entry: 99 is no effect/ },
                { tag: "pause", property: "pause", value: -1, warning: /pause: -1 is refused, it must be 0 or more$/ },
                { tag: "interval", property: "interval", value: 0, warning: /interval: 0 is refused, it must be 1 or more$/ },
                { tag: "repeat", property: "repeat", value: -2, warning: /repeat: -2 is refused/ },
                { tag: "value", property: "value", value: 256, warning: /value: 256 is refused, it must be 1 to 255$/ },
                { tag: "blink", property: "blink", value: -1, warning: /blink: -1 is refused, it must be 0 or more$/ },
                { tag: "speed", property: "speed", value: -5, warning: /speed: -5 is refused/ },
                { tag: "speed not a number", property: "speed", value: NaN, warning: /speed: nan is refused/ },
                { tag: "span not an object", property: "spans", value: ["A"], warning: /spans: entry 0 is not an object/ },
                { tag: "span without text", property: "spans", value: [{ text: "A" }, { value: 2 }], warning: /spans: entry 1 has no text/ },
                { tag: "span text not a string", property: "spans", value: [{ text: 3 }], warning: /spans: entry 0 text must be a string/ },
                { tag: "span value 0", property: "spans", value: [{ text: "A", value: 0 }], warning: /spans: entry 0 value must be a whole number from 1 to 255/ },
                { tag: "span value 2.5", property: "spans", value: [{ text: "A", value: 2.5 }], warning: /spans: entry 0 value must be/ },
                { tag: "span value a string", property: "spans", value: [{ text: "A", value: "2" }], warning: /spans: entry 0 value must be/ },
                { tag: "span blink a number", property: "spans", value: [{ text: "A", blink: 1 }], warning: /spans: entry 0 blink must be true or false/ },
                { tag: "span unknown field", property: "spans", value: [{ text: "A", colour: 2 }], warning: /spans: entry 0 has "colour", which is none of text, value, blink/ },
            ]
        }

        function test_refuses_what_it_would_ignore(data) {
            const message = createTemporaryObject(messageComponent, root)
            const before = message[data.property]
            changedSpy.target = message
            changedSpy.clear()
            ignoreWarning(data.warning)
            message[data.property] = data.value
            compare(message[data.property], before)
            compare(changedSpy.count, 0)
        }

        // console.log shows objects by their QML names.
        function test_names_as_qml_knows_them() {
            const board = createTemporaryObject(defaultsComponent, root, { objectName: "departures" })
            compare(String(board).replace(/0x[0-9a-f]+/, "0x"), 'DotMatrix(0x, "departures")')
            compare(String(board.sign).replace(/0x[0-9a-f]+/, "0x"), "Sign(0x)")
            compare(String(board.zone).replace(/0x[0-9a-f]+/, "0x"), "SignZone(0x)")
            compare(String(board.message).replace(/0x[0-9a-f]+/, "0x"), "SignMessage(0x)")
        }
    }
}
