// Client packages as a download host serves them: byte ranges, ETag and Last-Modified, If-Range
// (a validator that no longer matches gets the whole content), 416 past the end, and faults a
// test orders per request. Configuration, section "packages":
//
//   {"packages": {"/packages/mod_zelk.zip": {
//       "versions": ["/abs/v1.zip", "/abs/v2.zip"], // the content's versions, the first served
//       "etag": true, "last_modified": true,       // which validators the answers carry
//       "rate_kib": 0,                             // KiB per second per answer, 0: no limit
//       "faults": [                                // request N (from 0) gets faults[N]:
//         {"cut_at": 1000},           // the body stops at this offset of the content and
//                                     // the connection closes
//         {"version": 1},             // serve version 1 from this request on (a change)
//         {"ignore_range": true},     // answer 200 with the whole content regardless
//         {"range_shift": 1},         // a 206 that starts this many bytes after the range
//         {"total_shift": 1},         // a 206 that names a total this much larger
//         {"stall_at": 500, "stall_ms": 5000} // silence at this offset, then go on
//       ]}}}
//
// Offsets count bytes of the content; a fault entry may combine several keys.
#pragma once

#include "common/result.h"

namespace qor::dev {

class Router;
struct DevConfig;

// Fails when the section is malformed or a version file cannot be read.
Status addPackageService(Router& router, const DevConfig& config);

} // namespace qor::dev
