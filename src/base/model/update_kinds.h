// Which update tool fetches a file, and when it is fetched.
#pragma once

#include <QtGlobal>

namespace qor {

enum TupDownKind : quint8 { dkHttp, dkBAIDUNetDisk, dt360NetDisk, dkFtp, dkAlbum };

enum TutDownType : quint8 {
    dtSystem,     // before sign-in
    dtBackground, // in the background
    dtDownIfNeed, // only registered for on-demand download
};

} // namespace qor
