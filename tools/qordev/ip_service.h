// The public-address page: the caller's address (or a configured one) inside an <h2> element,
// at the page's usual path and at /ip.
#pragma once

namespace qor::dev {

class Router;
struct DevConfig;

void addIpService(Router& router, const DevConfig& config);

} // namespace qor::dev
