// libzip's handles owned: an archive opened for reading is discarded (never written back), an
// entry closed, however the reader leaves.
#pragma once

#include <QString>

#include <zip.h>

#include <memory>

namespace qor {

struct ZipArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveDiscard>;

struct ZipEntryClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipEntryFile = std::unique_ptr<zip_file_t, ZipEntryClose>;

// An entry's name as the unpacking reads it: UTF-8 with the flag, else the ANSI code page.
QString zipEntryName(zip_t* archive, zip_uint64_t index);

} // namespace qor
