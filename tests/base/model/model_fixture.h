// A model with the launcher state its loads keep values in, and small views of it for the
// tests.
#pragma once

#include "account/public_address.h"
#include "app/launcher_state.h"
#include "app/model_loading.h"
#include "model/t_server_info.h"

#include <QStringList>

namespace qor::test {

class FixedAddress : public IPublicAddress {
public:
    explicit FixedAddress(QString ip) : ip_(std::move(ip)) {}
    QString GetIp() override {
        ++calls;
        return ip_;
    }
    int calls = 0;

private:
    QString ip_;
};

struct ModelFixture {
    LauncherState state;
    TServerInfo info;

    explicit ModelFixture(const QString& resourceIp = QString()) : info(resourceIp) {}
    // The launcher's loads: the model, and what the documents give the process.
    void loadEdition(const QString& text) { qor::loadEdition(state, info, text); }
    void loadServerList(const QString& text, IPublicAddress* address) {
        qor::loadServerList(state, info, text, address);
    }
};

// The flat rows as "group/name host:port state".
inline QStringList rowsOf(const TServerInfo& info) {
    QStringList rows;
    for (qsizetype i = 0; i < info.ServerList().Count(); ++i) {
        const TServerItem& r = *info.ServerList().GetItem(i);
        rows << QStringLiteral("%1/%2 %3:%4 %5")
                    .arg(r.FGroupName, r.FDisplayName, r.FHost)
                    .arg(r.FPort)
                    .arg(r.FState);
    }
    return rows;
}

// The parsed groups as "name[server,server]".
inline QStringList groupsOf(const TSrvlist& list) {
    QStringList groups;
    for (const auto& group : list.groups()) {
        QStringList names;
        for (qsizetype i = 0; i < group->GetCount(); ++i)
            names << group->GetItem(i)->Fsrvname;
        groups << QStringLiteral("%1[%2]").arg(group->FName, names.join(u','));
    }
    return groups;
}

} // namespace qor::test
