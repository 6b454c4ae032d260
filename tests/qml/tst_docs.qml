import QtQuick
import QtTest

// The QML that the docs and the README show, loaded from the files they
// quote, and the file that qmllint checks every type of the module on: each
// loads without a warning, and those that show something light spots
// within a moment.
Item {
    id: root
    width: 400
    height: 100

    Loader {
        id: loader
    }

    TestCase {
        name: "Docs"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
        }

        function cleanup() {
            loader.source = ""
        }

        function litSpots(board) {
            const image = grabImage(board)
            let lit = 0
            for (let row = 0; row < board.rowCount; ++row) {
                for (let col = 0; col < board.colCount; ++col) {
                    const colour = image.pixel(col * (board.colWidth + 1) + 1, row * (board.rowHeight + 1) + 1)
                    if (colour !== board.backGroundColor && colour !== board.unlitColor)
                        ++lit
                }
            }
            return lit
        }

        function test_snippet_data() {
            return [
                { tag: "marquee", file: "marquee.qml", shows: true },
                { tag: "step", file: "step.qml", shows: true },
                { tag: "ledlook", file: "ledlook.qml", shows: false },
                { tag: "departures", file: "departures.qml", shows: true },
                { tag: "spans", file: "spans.qml", shows: true },
                { tag: "pictures", file: "pictures.qml", shows: true },
                { tag: "feed", file: "feed.qml", shows: true },
                { tag: "every type", file: "../../tests/qmllint/everything.qml" },
            ]
        }

        function test_snippet(data) {
            loader.source = Qt.resolvedUrl("../../docs/qml/" + data.file)
            compare(loader.status, Loader.Ready)
            const board = loader.item
            verify(board !== null)
            wait(100)
            if (data.shows)
                tryVerify(() => litSpots(board) > 0, 3000)
        }
    }
}
