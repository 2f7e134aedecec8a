/*
 * Chooses a server-tree row's colours: top-level rows are groups, and child rows holding a
 * TServerItem are coloured by FActive. Only those two kinds get the red, bold selection.
 */
#include "forms/tree_colours.h"

#include "model/t_server_item.h"

namespace qor {

TreeRowLook serverTreeRowLook(const TuTreeNode& node, bool selected) {
    TreeRowLook look;
    if (!node.Parent()) {
        look.text = QColor(255, 255, 0);
    } else if (const auto* server = dynamic_cast<const TServerItem*>(node.Data())) {
        look.text = server->FActive ? QColor(0, 255, 0) : QColor(255, 0, 0);
    } else {
        // Rows of any other kind return the default look, even when selected.
        return look;
    }
    if (selected) {
        look.selectedBackground = QColor(255, 0, 0);
        look.selectedBold = true;
    }
    return look;
}

} // namespace qor
