// Update windows that show nothing and close when the update flow closes them, counting how many
// were made.
#pragma once

#include "update/headless_upgrade_window.h"

#include <memory>

namespace qor::test {

class ClosingUpgradeWindows final : public IUpgradeWindows {
public:
    int created = 0;

    std::unique_ptr<IUpgradeWindow> createUpgradeWindow() override {
        ++created;
        return std::make_unique<HeadlessUpgradeWindow>();
    }
};

} // namespace qor::test
