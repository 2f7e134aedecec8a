// The account service: the five signed JSON calls. Each request is checked (its members and
// their JSON types, application and game id, the signature under the configured key) and then
// answered as the configured scenario says. The service remembers the SMS codes it "sent" (a
// later phone sign-in or registration of that number must give the code; GET /dev/sms lists
// them) and the numbers it registered.
#pragma once

namespace qor::dev {

class Router;
struct DevConfig;

void addAccountService(Router& router, const DevConfig& config);

} // namespace qor::dev
