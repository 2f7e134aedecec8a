// What both browser benchmarks fill: 10,000 servers in 100 groups, with a launcher whose default
// server is one of them and a status line that shows nothing.
#pragma once

#include "common/status_line.h"
#include "directory/launcher_values.h"
#include "model/t_server_info.h"

namespace qor::bench {

class NoStatus final : public IStatusLine {
public:
    void Print(TMessageType, const QString&) override {}
};

class Values final : public ILauncherValues {
public:
    qint32 selectedServerId() const override { return 105000; }
    void setServerIds(qint32, qint32) override {}
    QString g_sResolution() const override { return QStringLiteral("1024x768"); }
    bool FAtCheckVer() const override { return false; }
    bool filesReady() const override { return true; }
};

// `imageIndex` below 0 leaves the servers without a picture.
inline void addServers(TServerInfo& info, int imageIndex = -1) {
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

} // namespace qor::bench
