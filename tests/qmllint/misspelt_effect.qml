import QtQuick
import Panneau

// The linter must refuse this file: FadeIn is no effect.
DotMatrix {
    Sign {
        SignZone {
            SignMessage { text: "A"; entry: SignMessage.FadeIn }
        }
    }
}
