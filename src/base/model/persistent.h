// Base of the model's objects that can own a collection.
#pragma once

namespace qor {

class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;
};

} // namespace qor
