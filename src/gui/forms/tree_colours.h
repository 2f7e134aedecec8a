// The server tree's row colours: groups yellow, active servers green, others red; a selected
// group or server row on red in bold. Rows of anything else keep the tree's look.
#pragma once

#include "controls/tu_tree_view.h"

namespace qor {

TreeRowLook serverTreeRowLook(const TuTreeNode& node, bool selected);

} // namespace qor
