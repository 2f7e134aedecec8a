// The update tool of kind dkHttp: one GET of the item's address, streamed into the temporary
// file by the download engine's transfer, with progress while it runs. The window thread keeps
// processing its events while it waits.
#pragma once

#include "update/t_update_tool.h"

#include <memory>

namespace qor {

class HttpAccess;

class THttpUpdateTool : public TUpdateTool {
public:
    static constexpr const char* kUserAgent =
        "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";
    // How often the progress event reports the bytes received.
    static constexpr int kProgressMs = 50;

    explicit THttpUpdateTool(TUpdateItem& AUpdateItem);
    ~THttpUpdateTool() override;

    // The announced content length.
    qint64 Size() const override { return FAllSize; }
    // A fresh transfer into the emptied temporary file; true when the whole content came and is
    // not empty. Nothing is retried.
    bool DoDownload() override;

private:
    std::unique_ptr<HttpAccess> FHttp;
    qint64 FAllSize = 0;
    qint64 FPosition = 0;
    bool FDocEnded = false;
};

} // namespace qor
