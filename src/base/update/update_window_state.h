// The update window's part of the process: the worker of the last window. A window closed by
// its close box leaves its worker running in the background; the next window, and the end of
// the process (this part's destruction), stop it and wait for it first.
#pragma once

#include "update/t_down_loads.h"

#include <memory>

namespace qor {

class UpdateWindowState {
public:
    std::unique_ptr<TDownLoads> worker;
};

} // namespace qor
