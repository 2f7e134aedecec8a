// The player's public address as the account service reports it.
#pragma once

#include <QString>

namespace qor {

class IPublicAddress {
public:
    virtual ~IPublicAddress() = default;
    // Empty when the address is not known.
    virtual QString GetIp() = 0;
};

} // namespace qor
