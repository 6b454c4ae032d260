#pragma once

#include <panneau/panelstate.h>

#include <QObject>

namespace Panneau {

// What a change asks of the host: to take the grid's new width or height
// as its size, to draw the panel again, or nothing but the announcement.
enum class TPanelEffect { Width, Height, Picture, None };
constexpr TPanelEffect EffectOf(TPanelState::TPanelChange change)
{
    using Change = TPanelState::TPanelChange;
    switch (change) {
    case Change::ColCount:
    case Change::ColWidth: return TPanelEffect::Width;
    case Change::RowCount:
    case Change::RowHeight: return TPanelEffect::Height;
    case Change::AccessibleText: return TPanelEffect::None;
    default: return TPanelEffect::Picture;
    }
}

// For the hosts of a TPanelState, which announce its values under the
// same Qt names (colCountChanged, ..., brightnessChanged): emits the signal
// of the value that `change` names, with the value as it now is. Changes
// without a value of their own (value colours, data) emit nothing here.
template <typename Host>
void EmitValueChanged(Host& host, TPanelState::TPanelChange change)
{
    using Change = TPanelState::TPanelChange;
    switch (change) {
    case Change::ColCount: emit host.colCountChanged(host.colCount()); break;
    case Change::RowCount: emit host.rowCountChanged(host.rowCount()); break;
    case Change::ColWidth: emit host.colWidthChanged(host.colWidth()); break;
    case Change::RowHeight: emit host.rowHeightChanged(host.rowHeight()); break;
    case Change::OffsetX: emit host.offsetXChanged(host.offsetX()); break;
    case Change::OffsetY: emit host.offsetYChanged(host.offsetY()); break;
    case Change::BackGroundColor: emit host.backGroundColorChanged(host.backGroundColor()); break;
    case Change::GridColor: emit host.gridColorChanged(host.gridColor()); break;
    case Change::SpotColor: emit host.spotColorChanged(host.spotColor()); break;
    case Change::SpotShape: emit host.spotShapeChanged(host.spotShape()); break;
    case Change::UnlitColor: emit host.unlitColorChanged(host.unlitColor()); break;
    case Change::Glow: emit host.glowChanged(host.glow()); break;
    case Change::Brightness: emit host.brightnessChanged(host.brightness()); break;
    case Change::AccessibleText: emit host.accessibleTextChanged(host.accessibleText()); break;
    case Change::ValueColors:
    case Change::Data: break;
    }
}

}
