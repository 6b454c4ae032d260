// Runs the tst_*.qml files in tests/qml: Qt Quick Test cases that import
// the module by its name, as a QML program would, and reach the item only
// through QML.
#include <QtQuickTest>

QUICK_TEST_MAIN(panneau_qml)
