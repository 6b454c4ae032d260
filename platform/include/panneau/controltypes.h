#pragma once

namespace Panneau {

// Named settings of the layer's components. A stored form description
// names them by these identifiers; the properties hold them as integers.

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// Where a form shows itself at its first showing.
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };

enum TScrollBarKind { sbHorizontal, sbVertical };

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

}
