/*
 * Registers the public-address page. Both page paths share one handler. It answers 500 for
 * scenario "fail" or while the first failures last, and a 302 to /ip/final for scenario
 * "redirect". Otherwise it serves the page, which shows the configured address or the caller's.
 */
#include "ip_service.h"

#include "dev_config.h"
#include "router.h"

#include <atomic>
#include <memory>

namespace qor::dev {

namespace {

void page(const DevConfig& config, const httplib::Request& request, httplib::Response& response) {
    const std::string address =
        config.ip.address.isEmpty() ? request.remote_addr : config.ip.address.toStdString();
    // Scenario "no_h2" leaves out the <h2> element, so the address stands in a plain paragraph.
    const std::string body = config.ip.scenario == u"no_h2"
                                 ? "<html><body><p>" + address + "</p></body></html>"
                                 : "<html><head><title>Your IP</title></head><body><h2>" + address +
                                       "</h2></body></html>";
    response.set_content(body, "text/html");
}

// True while some of the configured first failures are left (taking one).
bool takeFailure(std::atomic<int>& left) {
    int value = left.load();
    // On failure compare_exchange_weak reloads value, so concurrent requests each take a different
    // failure. With failFirst 2, the first two requests get 500 and the third gets the page.
    while (value > 0 && !left.compare_exchange_weak(value, value - 1)) {
    }
    return value > 0;
}

} // namespace

void addIpService(Router& router, const DevConfig& config) {
    // The counter is shared by the handler's copies. config is held by reference and must outlive
    // the router's handlers.
    auto failuresLeft = std::make_shared<std::atomic<int>>(config.ip.failFirst);
    const auto handler = [&config, failuresLeft](const httplib::Request& request,
                                                 httplib::Response& response) {
        if (config.ip.scenario == u"fail" || takeFailure(*failuresLeft)) {
            response.status = 500;
            response.set_content("<html><body>error</body></html>", "text/html");
        } else if (config.ip.scenario == u"redirect") {
            response.status = 302;
            response.set_header("Location", "/ip/final");
        } else {
            page(config, request, response);
        }
    };
    router.get("/static/customercare/yourIP.asp", handler);
    router.get("/ip", handler);
    router.get("/ip/final",
               [&config](const httplib::Request& request, httplib::Response& response) {
                   page(config, request, response);
               });
}

} // namespace qor::dev
