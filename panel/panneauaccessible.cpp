/*
 * Lets Qt's accessibility layer read a panel: the installed factory wraps a TPanneau in an
 * interface whose text() takes its strings from the widget at each query.
 */
#include "panneauaccessible_p.h"

#include <panneau/panneau.h>

using namespace Panneau;

TPanneauAccessible::TPanneauAccessible(TPanneau* panel)
    : QAccessibleWidget(panel, QAccessible::StaticText)
{
}

QString TPanneauAccessible::text(QAccessible::Text kind) const
{
    // The unchecked cast holds because the constructor accepts only a TPanneau.
    const auto* panel = static_cast<const TPanneau*>(widget());
    switch (kind) {
    case QAccessible::Name:
        return panel->accessibleName().isEmpty() ? panel->accessibleText() : panel->accessibleName();
    case QAccessible::Value:
        return panel->accessibleText();
    case QAccessible::Description:
        return panel->accessibleDescription().isEmpty() ? QStringLiteral("Dot-matrix sign") : panel->accessibleDescription();
    default:
        return QAccessibleWidget::text(kind);
    }
}

namespace {

QAccessibleInterface* PanelFactory(const QString&, QObject* object)
{
    if (auto* panel = qobject_cast<TPanneau*>(object))
        return new TPanneauAccessible(panel);
    // Null leaves objects of other classes to Qt's other factories.
    return nullptr;
}

}

void TPanneauAccessible::Install()
{
    // A local static is initialised once, so constructing more panels does not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(PanelFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
