#pragma once

#include <QAccessibleWidget>

class TPanneau;

// What assistive technology learns of a TPanneau: a piece of static text
// whose name is what the panel shows (TPanelState::AccessibleText), or the
// widget's own accessibleName where the program gave one.
class TPanneauAccessible final : public QAccessibleWidget
{
public:
    explicit TPanneauAccessible(TPanneau* panel);
    QString text(QAccessible::Text kind) const override;

    // Makes Qt ask this class for the interface of every TPanneau; the
    // first call does it, later calls nothing.
    static void Install();
};
