import QtQuick
import QtTest
import Panneau 1.0

// The QML face of the item, as a QML program meets it.
Item {
    id: root
    width: 400
    height: 200

    Component {
        id: panelComponent
        DotMatrix {}
    }

    // A marquee set up as a program would write it, in grouped properties.
    Component {
        id: marqueeComponent
        DotMatrix {
            property int passes: 0
            colCount: 8
            rowCount: 7
            marquee.text: "HI"
            marquee.interval: 5
            marquee.direction: DotMatrix.ScrollUp
            marquee.onPassFinished: passes++
        }
    }

    // Accessible properties the program writes itself.
    Component {
        id: namedComponent
        DotMatrix {
            Accessible.role: Accessible.Graphic
            Accessible.name: "Clock"
        }
    }

    SignalSpy {
        id: spy
    }

    TestCase {
        name: "DotMatrix"
        when: windowShown

        function makePanel(properties) {
            const panel = createTemporaryObject(panelComponent, root, properties || {})
            verify(panel !== null)
            return panel
        }

        // The colour of spot (col, row) on screen, with one-pixel grid lines.
        function spotColour(panel, col, row) {
            const image = grabImage(panel)
            return image.pixel(col * (panel.colWidth + 1) + 1, row * (panel.rowHeight + 1) + 1)
        }

        function test_defaults() {
            const panel = makePanel()
            compare(panel.colCount, 5)
            compare(panel.rowCount, 5)
            compare(panel.colWidth, 2)
            compare(panel.rowHeight, 2)
            compare(panel.offsetX, 0)
            compare(panel.offsetY, 0)
            compare(panel.backGroundColor, Qt.rgba(0, 128 / 255, 0, 1))
            compare(panel.gridColor, Qt.rgba(0, 0, 0, 1))
            compare(panel.spotColor, Qt.rgba(0, 1, 0, 1))
            compare(panel.implicitWidth, 16)
            compare(panel.implicitHeight, 16)
            compare(panel.width, 16)
            compare(panel.spotShape, DotMatrix.Square)
            // No unlit colour: an invalid one, which prints as #000000.
            verify(!panel.unlitColor.valid)
            compare(panel.glow, false)
            compare(panel.brightness, 100)
            compare(panel.accessibleText, "")
            compare(panel.text, "")
            compare(String(panel.fontSource), "")
            compare(panel.dataWidth, 0)
            const marquee = panel.marquee
            const expected = { text: "", interval: 50, speed: 0, direction: DotMatrix.ScrollLeft, gap: -1,
                               alignment: Qt.AlignLeft | Qt.AlignVCenter, motion: Marquee.AlwaysRun,
                               running: false, reduceMotion: false, pagePause: 2000 }
            for (const property in expected)
                compare(marquee[property], expected[property], "marquee." + property)
            // How two drivers hand a board over is no part of the face.
            compare(typeof marquee.yieldBoard, "undefined")
            compare(typeof marquee.start, "function")
        }

        function test_notify_data() {
            return [
                { tag: "colCount", property: "colCount", same: 5, ignored: [0, -3], value: 58 },
                { tag: "rowCount", property: "rowCount", same: 5, ignored: [0], value: 7 },
                { tag: "colWidth", property: "colWidth", same: 2, ignored: [0, -1], value: 4 },
                { tag: "rowHeight", property: "rowHeight", same: 2, ignored: [-2], value: 4 },
                { tag: "offsetX", property: "offsetX", same: 0, ignored: [], value: -1 },
                { tag: "offsetY", property: "offsetY", same: 0, ignored: [], value: 2 },
                { tag: "backGroundColor", property: "backGroundColor", same: "#008000", ignored: [], value: "#301800" },
                { tag: "gridColor", property: "gridColor", same: "black", ignored: [], value: "gray" },
                { tag: "spotColor", property: "spotColor", same: "lime", ignored: [], value: "#ffb000" },
                { tag: "spotShape", property: "spotShape", same: DotMatrix.Square, ignored: [7, -1], value: DotMatrix.Round,
                  warning: /spotShape: -?[0-9]+ is no shape/ },
                { tag: "glow", property: "glow", same: false, ignored: [], value: true },
                { tag: "brightness", property: "brightness", same: 100, ignored: [-1, 101], value: 40 },
                { tag: "accessibleText", property: "accessibleText", same: "", ignored: [], value: "Next train" },
            ]
        }

        function test_notify(data) {
            const panel = makePanel()
            spy.clear()
            spy.target = panel
            spy.signalName = data.property + "Changed"
            panel[data.property] = data.same
            for (const value of data.ignored) {
                if (data.warning)
                    ignoreWarning(data.warning)
                panel[data.property] = value
            }
            compare(spy.count, 0)
            panel[data.property] = data.value
            compare(spy.count, 1)
            panel[data.property] = data.value
            compare(spy.count, 1)
        }

        function test_size_follows_the_grid() {
            const panel = makePanel({ colWidth: 4, rowHeight: 4, colCount: 58, rowCount: 7 })
            compare(panel.implicitWidth, 291)
            compare(panel.implicitHeight, 36)
            compare(panel.width, 291)
            compare(panel.height, 36)
            panel.colWidth = 2
            compare(panel.width, 175)
            panel.rowHeight = 3
            compare(panel.height, 29)
        }

        function test_size_set_from_outside_snaps_back() {
            const panel = makePanel({ colWidth: 4, rowHeight: 4, colCount: 58, rowCount: 7 })
            panel.width = 300
            tryCompare(panel, "width", 301)
            compare(panel.colCount, 60)
            panel.height = 3
            tryCompare(panel, "height", 36)
            compare(panel.rowCount, 7)
        }

        function test_bytes_data() {
            return [
                { tag: "array", bytes: [0, 1, 0, 255, 0, 0] },
                { tag: "ArrayBuffer", bytes: new Uint8Array([0, 1, 0, 255, 0, 0]).buffer },
            ]
        }

        function test_bytes(data) {
            const panel = makePanel({ colCount: 3, rowCount: 2 })
            panel.setBytes(data.bytes, 3, 2)
            compare(panel.dataWidth, 3)
            compare(panel.dataHeight, 2)
            waitForRendering(panel)
            compare(spotColour(panel, 0, 0), panel.backGroundColor)
            compare(spotColour(panel, 1, 0), panel.spotColor)
            compare(spotColour(panel, 0, 1), panel.spotColor)
            compare(spotColour(panel, 2, 1), panel.backGroundColor)
        }

        function test_too_few_bytes_bind_nothing() {
            const panel = makePanel()
            ignoreWarning(/setBytes: 5 bytes for a matrix of 3 x 2/)
            panel.setBytes([1, 1, 1, 1, 1], 3, 2)
            compare(panel.dataWidth, 0)
        }

        function test_step_moves_the_picture_data() {
            return [
                { tag: "left", direction: DotMatrix.ScrollLeft, col: 0, row: 1 },
                { tag: "right", direction: DotMatrix.ScrollRight, col: 2, row: 1 },
                { tag: "up", direction: DotMatrix.ScrollUp, col: 1, row: 0 },
                { tag: "down", direction: DotMatrix.ScrollDown, col: 1, row: 2 },
                // Numbers that are no direction, an effect among them, move
                // nothing and say so.
                { tag: "unknownCode", direction: 7, col: 1, row: 1, warning: /step: 7 is no direction/ },
                { tag: "effect", direction: SignMessage.ScrollLeft, col: 1, row: 1,
                  warning: /step: [0-9]+ is no direction \(DotMatrix\.ScrollLeft, ScrollRight, ScrollUp or ScrollDown\)/ },
            ]
        }

        function test_step_moves_the_picture(data) {
            const panel = makePanel({ colCount: 3, rowCount: 3 })
            panel.setBytes([0, 0, 0, 0, 1, 0, 0, 0, 0], 3, 3)
            waitForRendering(panel)
            compare(spotColour(panel, 1, 1), panel.spotColor)
            if (data.warning)
                ignoreWarning(data.warning)
            panel.step(data.direction)
            waitForRendering(panel)
            compare(spotColour(panel, data.col, data.row), panel.spotColor)
            if (data.col !== 1 || data.row !== 1)
                compare(spotColour(panel, 1, 1), panel.backGroundColor)
        }

        function test_value_colours() {
            const panel = makePanel({ colCount: 3, rowCount: 1 })
            panel.setBytes([1, 2, 255], 3, 1)
            panel.setValueColor(2, "#ff0000")
            panel.setValueColor(0, "#0000ff")
            panel.setValueColor(256, "#0000ff")
            compare(panel.valueColor(0), panel.backGroundColor)
            compare(panel.valueColor(1), panel.spotColor)
            compare(panel.valueColor(2), Qt.rgba(1, 0, 0, 1))
            compare(panel.valueColor(256), panel.spotColor)
            waitForRendering(panel)
            compare(spotColour(panel, 0, 0), panel.spotColor)
            compare(spotColour(panel, 1, 0), Qt.rgba(1, 0, 0, 1))
            compare(spotColour(panel, 2, 0), panel.spotColor)
            panel.clearValueColors()
            waitForRendering(panel)
            compare(spotColour(panel, 1, 0), panel.spotColor)
        }

        // The number of lit spots in the first `rows` rows.
        function litSpots(panel, rows) {
            const image = grabImage(panel)
            let lit = 0
            for (let row = 0; row < rows; ++row) {
                for (let col = 0; col < panel.colCount; ++col) {
                    if (image.pixel(col * (panel.colWidth + 1) + 1, row * (panel.rowHeight + 1) + 1) === panel.spotColor)
                        ++lit
                }
            }
            return lit
        }

        function test_text_in_the_standard_font() {
            const panel = makePanel({ colCount: 12, rowCount: 7, text: "HI" })
            compare(panel.dataWidth, 12)
            compare(panel.dataHeight, 7)
            waitForRendering(panel)
            verify(litSpots(panel, 7) > 0)
            panel.text = ""
            compare(panel.dataWidth, 0)
            waitForRendering(panel)
            compare(litSpots(panel, 7), 0)
        }

        function test_text_in_a_font_from_a_file() {
            const panel = makePanel({ colCount: 4, rowCount: 2, text: "XX" })
            panel.fontSource = "data/tiny.dotfont"
            compare(panel.dataWidth, 4)
            compare(panel.dataHeight, 2)
            waitForRendering(panel)
            compare(spotColour(panel, 0, 0), panel.spotColor)
            compare(spotColour(panel, 1, 0), panel.backGroundColor)
            compare(spotColour(panel, 1, 1), panel.spotColor)
            compare(spotColour(panel, 2, 0), panel.spotColor)
            ignoreWarning(/fontSource: .*/)
            panel.fontSource = "data/missing.dotfont"
            compare(panel.dataHeight, 7)
        }

        function test_bytes_replace_the_text() {
            const panel = makePanel({ text: "A" })
            spy.clear()
            spy.target = panel
            spy.signalName = "textChanged"
            panel.setBytes([1], 1, 1)
            compare(panel.text, "")
            compare(spy.count, 1)
            compare(panel.dataWidth, 1)
        }

        function test_marquee_runs_and_reports_its_passes() {
            const panel = createTemporaryObject(marqueeComponent, root)
            verify(panel !== null)
            compare(panel.marquee.direction, DotMatrix.ScrollUp)
            panel.marquee.running = true
            tryVerify(() => panel.passes >= 2, 5000)
            verify(panel.marquee.running)
            // A text set on the item takes its place, and the marquee stops.
            panel.text = "OK"
            verify(!panel.marquee.running)
            compare(panel.dataWidth, 12)
        }

        // Round spots: a spot's corner is background, its centre lit; an
        // unlit spot in its own colour; the glow a halo around the dot.
        function test_led_look() {
            const panel = makePanel({ colCount: 2, rowCount: 1, colWidth: 8, rowHeight: 8,
                                      spotShape: DotMatrix.Round, unlitColor: "#302000" })
            panel.setBytes([1, 0], 2, 1)
            waitForRendering(panel)
            let image = grabImage(panel)
            compare(image.pixel(1, 1), panel.backGroundColor)
            compare(image.pixel(5, 5), panel.spotColor)
            compare(image.pixel(14, 5), Qt.color("#302000"))
            compare(image.pixel(10, 1), panel.backGroundColor)
            const edge = image.pixel(2, 5)
            panel.glow = true
            waitForRendering(panel)
            image = grabImage(panel)
            verify(image.pixel(2, 5) !== edge)
            compare(image.pixel(5, 5), panel.spotColor)
        }

        // Assistive technology reads the text the item shows.
        function test_accessible_text() {
            const panel = makePanel({ colCount: 20, rowCount: 7 })
            compare(panel.Accessible.role, Accessible.StaticText)
            panel.marquee.text = "HELLO"
            compare(panel.accessibleText, "HELLO")
            compare(panel.Accessible.name, "HELLO")
            panel.text = "OK"
            compare(panel.Accessible.name, "OK")
            panel.accessibleText = "Platform 4"
            compare(panel.Accessible.name, "Platform 4")

            // What the program wrote stays until the item has a text.
            const named = createTemporaryObject(namedComponent, root)
            compare(named.Accessible.role, Accessible.Graphic)
            compare(named.Accessible.name, "Clock")
            named.text = "12:00"
            compare(named.Accessible.name, "12:00")
        }

        function test_marquee_reduce_motion() {
            const panel = makePanel({ colCount: 10, rowCount: 7 })
            panel.marquee.reduceMotion = true
            panel.marquee.pagePause = 50
            panel.marquee.text = "IT"
            panel.marquee.running = true
            // A still page of the panel's width, not a running layout of
            // text and gap.
            compare(panel.dataWidth, 10)
        }

        // With a speed the text runs as far as the time calls for: at 100
        // spots a second, ticks half a second apart make 50 steps each,
        // more than two passes of 20, where without it 20 ticks make one.
        function test_marquee_speed() {
            const panel = createTemporaryObject(marqueeComponent, root)
            verify(panel !== null)
            panel.marquee.direction = DotMatrix.ScrollLeft
            panel.marquee.interval = 500
            panel.marquee.speed = 100
            compare(panel.marquee.speed, 100)
            panel.marquee.running = true
            tryVerify(() => panel.passes >= 2, 3000)
        }

        function test_marquee_stands_still_when_its_text_fits() {
            const panel = makePanel({ colCount: 20, rowCount: 7 })
            panel.marquee.motion = Marquee.StillWhenFits
            panel.marquee.text = "HI"
            panel.marquee.running = true
            compare(panel.dataWidth, 20)
            waitForRendering(panel)
            const before = litSpots(panel, 7)
            verify(before > 0)
            wait(100)
            waitForRendering(panel)
            compare(litSpots(panel, 7), before)
        }
    }
}
