#!/usr/bin/env python3
"""A departure board and a running line on dot-matrix panels from Python,
through the installed QML module Panneau and Debian's PyQt6 (python3-pyqt6,
python3-pyqt6.qtquick).

    QML_IMPORT_PATH=<prefix>/lib/<multiarch>/qt6/qml /usr/bin/python3 examples/python/main.py

The engine finds the module on its import path, which is Qt's own QML
directory when the package is installed to /usr. With --quit-after, the
program checks what it showed before it ends, and fails if the board went
dark or the engine warned."""

import argparse
import os
import sys

from PyQt6.QtCore import QObject, QPointF, QTimer, QUrl
from PyQt6.QtGui import QColor, QGuiApplication
from PyQt6.QtQml import QQmlApplicationEngine, QQmlProperty
# Not only for its classes: it teaches PyQt6 Qt Quick's types, without
# which the window that QML made has no grabWindow.
from PyQt6.QtQuick import QQuickItem

# DotMatrix's directions, as QML numbers them (DotMatrix.ScrollLeft ...).
SCROLL_LEFT, SCROLL_RIGHT, SCROLL_UP, SCROLL_DOWN = range(4)
ROUND = 1  # DotMatrix.Round


def lit_spots(window, item):
    """The spots of `item` that show its spot colour, on the window's last frame."""
    image = window.grabWindow()
    scale = image.devicePixelRatio()
    origin = item.mapToScene(QPointF(0, 0))
    spot = QColor(item.property("spotColor")).rgb()
    lit = 0
    for row in range(item.property("rowCount")):
        for col in range(item.property("colCount")):
            x = origin.x() + col * (item.property("colWidth") + 1) + 1 + item.property("colWidth") // 2
            y = origin.y() + row * (item.property("rowHeight") + 1) + 1 + item.property("rowHeight") // 2
            lit += image.pixel(int(x * scale), int(y * scale)) == spot
    return lit


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quit-after", type=int, metavar="MS",
                        help="check the board and quit by itself after MS milliseconds")
    args = parser.parse_args()

    app = QGuiApplication(sys.argv[:1])
    engine = QQmlApplicationEngine()
    # A warning from the engine (a missing module, a wrong property) fails
    # the run, so that a check that starts the program sees it.
    warnings = []
    engine.warnings.connect(warnings.extend)
    for path in filter(None, os.environ.get("QML_IMPORT_PATH", "").split(os.pathsep)):
        engine.addImportPath(path)
    engine.load(QUrl.fromLocalFile(os.path.join(os.path.dirname(os.path.abspath(__file__)), "Main.qml")))
    if not engine.rootObjects():
        return 1
    window = engine.rootObjects()[0]

    board = window.findChild(QQuickItem, "board")
    line = window.findChild(QQuickItem, "line")
    # An enumeration reads as its number.
    print(f"spotShape: {board.property('spotShape')} (DotMatrix.Round is {ROUND})")
    # The marquee and the sign are QObjects: the marquee read through
    # QQmlProperty (QObject.property gives a bare pointer for a type PyQt6
    # does not know), the sign found by its objectName. Reading the
    # marquee leaves the board to the sign.
    marquee = QQmlProperty.read(board, "marquee")
    sign = board.findChild(QObject, "sign")
    print(f"marquee running: {marquee.property('running')}, sign running: {sign.property('running')}")

    # Python steps the line itself, a direction being a number.
    stepper = QTimer()
    stepper.timeout.connect(lambda: line.step(SCROLL_LEFT))
    stepper.start(60)

    faults = []
    if args.quit_after is not None:
        def check_and_quit():
            if board.property("spotShape") != ROUND:
                faults.append("spotShape does not read as DotMatrix.Round")
            if marquee.property("running") or not sign.property("running"):
                faults.append("the sign no longer runs the board")
            if lit_spots(window, board) == 0:
                faults.append("the departure board is dark")
            if lit_spots(window, line) == 0:
                faults.append("the line is dark")
            app.quit()
        QTimer.singleShot(args.quit_after, check_and_quit)
    status = app.exec()
    for warning in warnings:
        print(warning.toString(), file=sys.stderr)
    for fault in faults:
        print(f"main.py: {fault}", file=sys.stderr)
    return status or (1 if warnings or faults else 0)


if __name__ == "__main__":
    sys.exit(main())
