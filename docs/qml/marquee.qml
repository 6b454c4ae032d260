import QtQuick
import Panneau

DotMatrix {
    colCount: 58; rowCount: 7
    colWidth: 4; rowHeight: 4
    spotColor: "#ffb000"
    backGroundColor: "#301800"
    marquee.text: "HELLO FROM QML"
    marquee.running: true
}
