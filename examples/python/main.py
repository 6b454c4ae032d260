#!/usr/bin/env python3
"""A running line on a dot-matrix panel from Python, through the installed
QML module Panneau and Debian's PyQt6 (python3-pyqt6, python3-pyqt6.qtquick).

    QML_IMPORT_PATH=<prefix>/lib/<multiarch>/qt6/qml python3 examples/python/main.py

The engine finds the module on its import path, which is Qt's own QML
directory when the package is installed to /usr."""

import argparse
import os
import sys

from PyQt6.QtCore import QTimer, QUrl
from PyQt6.QtGui import QGuiApplication
from PyQt6.QtQml import QQmlApplicationEngine


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quit-after", type=int, metavar="MS",
                        help="quit by itself after MS milliseconds")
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

    panel = engine.rootObjects()[0].findChild(object, "line")
    if panel is None or panel.property("dataWidth") <= 0:
        print("main.py: the panel shows no text", file=sys.stderr)
        return 1

    if args.quit_after is not None:
        QTimer.singleShot(args.quit_after, app.quit)
    status = app.exec()
    for warning in warnings:
        print(warning.toString(), file=sys.stderr)
    return status or (1 if warnings else 0)


if __name__ == "__main__":
    sys.exit(main())
