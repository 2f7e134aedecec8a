// What both browser benchmarks fill: 10,000 servers in 100 groups, with a launcher whose default
// server is one of them and a status line that shows nothing.
#pragma once

#include "browser_rig.h"

#include "model/t_server_info.h"

namespace qor::bench {

// `imageIndex` below 0 leaves the servers without a picture.
inline void addServers(TServerInfo& info, int imageIndex) {
    for (int s = 0; s < 10000; ++s) {
        TServerItem& server = *info.ServerList().Add();
        server.FGroupName = QStringLiteral("电信%1区").arg(s % 100);
        server.FDisplayName = QStringLiteral("青云%1服").arg(s);
        server.Fsrvid = QString::number(100000 + s);
        server.FState = s % 4 + 1;
        if (imageIndex >= 0)
            server.SetImageIndex(imageIndex);
    }
}

// The servers in the rig's model, the settings file's server among them, and the main window's
// resolution items.
inline void prepare(test::BrowserRig& rig, int imageIndex = -1) {
    addServers(rig.info, imageIndex);
    rig.values.serverId = 105000;
    rig.values.resolution = QStringLiteral("1024x768");
    rig.window.resolutionItems = {"1280x800", "1920x1080", "1024x768", "800x600"};
}

} // namespace qor::bench
