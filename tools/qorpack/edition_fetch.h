// The edition information as the launcher fetches it: the record's three addresses in turn,
// with the edition request's settings; shared by the check commands.
#pragma once

#include "common/result.h"

#include <QString>

namespace qor {
class ExecutableStructure;
class HttpAccess;
class TServerInfo;
} // namespace qor

namespace qor::pack {

// Loads the first edition information the model accepts into `info` and returns the address
// it came from; fails with every address's reason when none does.
Result<QString> fetchEdition(HttpAccess& http, const ExecutableStructure& record,
                             TServerInfo& info);

// The record names no edition address: the launcher uses its local test servers and makes no
// account client.
bool usesLocalServers(const ExecutableStructure& record);

} // namespace qor::pack
