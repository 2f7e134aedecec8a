// libzip's handles owned: an archive opened for reading is discarded (never written back), an
// entry closed, however the reader leaves.
#pragma once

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

} // namespace qor
