// The update list and the Cocos client's version file: what the launcher's update steps fetch
// before the packages. Its section of the configuration (every key optional):
//
//   "update": {"path": "/update/list.json",    where the list is served
//              "list": {...} | "text": "...",   the document (default: a list without entries)
//              "status": 200, "delay_ms": 0,    its answer, and how long it takes
//              "sign_key": "...",               base64 Ed25519 seed: path + ".sig" is served
//              "signature": "good",             "good", "bad" (of other bytes) or "none" (404)
//              "cocospcver": "1.0.0"}           at /cocos/SUFFIX/md5.txt
#pragma once

#include "common/result.h"

namespace qor::dev {

class Router;
struct DevConfig;

// Fails on a value of the wrong type in the "update" section.
Status addUpdateService(Router& router, const DevConfig& config);

} // namespace qor::dev
