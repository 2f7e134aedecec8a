// The configuration block at the end of a .dat file: two cipher passes over the record.
#pragma once

#include "common/result.h"
#include "datfile/dat_layout.h"
#include "datfile/executable_structure.h"

#include <optional>

class QIODevice;

namespace qor {

// Decodes a block of either form (1972 or 1712 bytes) into the record.
std::optional<ExecutableStructure> decodeConfigBlock(QByteArrayView block);
// The publisher's side: the record's first bytes of the given form, encoded by both passes.
QByteArray encodeConfigBlock(const ExecutableStructure& record, ExeForm form);

// A current-form decoding that says the file is of the older form: its game id is not a
// non-zero number while its extra block size is not 0.
bool readsAsOlderForm(const ExecutableStructure& currentDecoding);

struct ConfigRecord {
    ExeForm form = ExeForm::Current;
    ExecutableStructure record;
};

// Reads the record from an open .dat file. `decided` is the process's form decision: without
// one the form is tested (the result says which it is); with one it is read without testing.
Result<ConfigRecord> readConfigRecord(QIODevice& dat, std::optional<ExeForm> decided);

} // namespace qor
