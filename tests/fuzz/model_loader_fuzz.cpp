// Any bytes as the edition information and the server list. The first byte chooses between the
// bytes as text and a document built from them, whose keys are the ones the loaders look for
// (and, often, groups and servers with tags), so that random input also reaches the groups,
// the servers and the whitelist.
#include "account/public_address.h"
#include "app/launcher_state.h"
#include "app/model_loading.h"
#include "model/load_error.h"
#include "model/t_server_info.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() {
        if (size_ == 0)
            return 0;
        --size_;
        return *data_++;
    }
    bool empty() const { return size_ == 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

const char* const kKeys[] = {
    "modData",   "subMod",        "logo_mini",     "serverGroup", "serverData",
    "whitelist", "custom",        "agetipsImage",  "tag",         "state",
    "port",      "proxyport",     "mainsrvid",     "srvRoot",     "name",
    "id",        "url",           "srvname",       "resUrl_pc",   "srvlist",
    "hide",      "hideCopyright", "visible",       "clickTips",   "srvcocospc",
    "srvip",     "gameid",        "copyright1_pc", "srvid",       "three_urlsuffix",
};

QJsonValue value(Bytes& in, int depth) {
    const std::uint8_t kind = in.next();
    switch (kind % 9) {
    case 0:
        return QJsonValue();
    case 1:
        return (kind & 0x10) != 0;
    case 2:
        return static_cast<std::int8_t>(in.next()) % 8;
    case 3: {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = bits << 8 | in.next();
        return static_cast<double>(static_cast<std::int32_t>(bits)) / (kind & 0x20 ? 3 : 1);
    }
    case 4:
        return QString::number(static_cast<std::int8_t>(in.next()) % 8);
    case 5: {
        QString text;
        for (int n = in.next() % 6; n > 0; --n)
            text += QChar(u' ' + in.next() % 95);
        return text;
    }
    case 6: {
        QJsonArray array;
        for (int n = depth < 6 ? in.next() % 5 : 0; n > 0 && !in.empty(); --n)
            array.append(value(in, depth + 1));
        return array;
    }
    default: {
        QJsonObject object;
        for (int n = depth < 6 ? in.next() % 7 : 0; n > 0 && !in.empty(); --n) {
            const char* key = kKeys[in.next() % std::size(kKeys)];
            object.insert(QLatin1StringView(key), value(in, depth + 1));
        }
        return object;
    }
    }
}

// An array of objects that mostly carry a small "tag", as groups and servers do.
QJsonArray tagged(Bytes& in) {
    QJsonArray array;
    for (int n = in.next() % 8; n > 0 && !in.empty(); --n) {
        QJsonValue item = value(in, 4);
        QJsonObject object = item.toObject();
        if (in.next() % 4 != 0)
            object.insert(QLatin1StringView("tag"), in.next() % 3);
        array.append(item.isObject() || in.next() % 2 ? QJsonValue(object) : item);
    }
    return array;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    QString text;
    if (data[0] & 1) {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                 static_cast<qsizetype>(size - 1));
    } else {
        Bytes in(data + 1, size - 1);
        QJsonObject document;
        if (data[0] & 4) {
            document.insert(QLatin1StringView("serverGroup"), tagged(in));
            document.insert(QLatin1StringView("serverData"), tagged(in));
        }
        while (!in.empty())
            document.insert(QLatin1StringView(kKeys[in.next() % std::size(kKeys)]), value(in, 0));
        text = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
    }

    struct Address : qor::IPublicAddress {
        QString ip;
        QString GetIp() override { return ip; }
    } address;
    address.ip = data[0] & 2 ? QStringLiteral("1") : QString();
    qor::LauncherState state;
    qor::TServerInfo info(QStringLiteral("10.0.0.1"));
    for (int round = 0; round < 2; ++round) {
        try {
            qor::loadEdition(state, info, text);
        } catch (const qor::ModelLoadError&) {
        }
        try {
            qor::loadServerList(state, info, text, &address);
        } catch (const qor::ModelLoadError&) {
        }
    }
    for (qsizetype i = 0; i < info.ServerList().Count(); ++i)
        (void)qor::GetStateText(*info.ServerList().GetItem(i));
    return 0;
}
