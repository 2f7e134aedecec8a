// Any bytes as the edition information and the server list. The first byte chooses between the
// bytes as text and a document built from them, whose keys are the ones the loaders look for
// (and, often, groups and servers with tags), so that random input also reaches the groups,
// the servers and the whitelist.
#include "account/public_address.h"
#include "app/launcher_state.h"
#include "app/model_loading.h"
#include "model/load_error.h"
#include "model/t_server_info.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Hands out the input one byte at a time. Once the input is used up, next returns 0, so the
// generators still finish well-formed JSON; their loops also stop on empty().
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

// 30 keys picked by byte % 30; for example, byte 33 picks index 3, "serverGroup".
const char* const kKeys[] = {
    "modData",   "subMod",        "logo_mini",     "serverGroup", "serverData",
    "whitelist", "custom",        "agetipsImage",  "tag",         "state",
    "port",      "proxyport",     "mainsrvid",     "srvRoot",     "name",
    "id",        "url",           "srvname",       "resUrl_pc",   "srvlist",
    "hide",      "hideCopyright", "visible",       "clickTips",   "srvcocospc",
    "srvip",     "gameid",        "copyright1_pc", "srvid",       "three_urlsuffix",
};

// JSON text is written directly: building QJsonObjects first cost the harness most of its time.
void writeText(Bytes& in, QByteArray& out) {
    // Writes 0 to 5 characters (byte % 6) from the printable ASCII range ' ' + byte % 95. Quote
    // and backslash are escaped, so the string stays valid JSON.
    out += '"';
    for (int n = in.next() % 6; n > 0; --n) {
        const char c = char(' ' + in.next() % 95);
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

void writeKey(Bytes& in, QByteArray& out) {
    out += '"';
    out += kKeys[in.next() % std::size(kKeys)];
    out += "\":";
}

void writeValue(Bytes& in, QByteArray& out, int depth) {
    const std::uint8_t kind = in.next();
    // The kind byte picks the case with % 9 and is used again: bit 0x10 chooses true or false, and
    // bit 0x20 chooses division by 3.
    switch (kind % 9) {
    case 0:
        out += "null";
        return;
    case 1:
        out += kind & 0x10 ? "true" : "false";
        return;
    case 2:
        // The signed remainder keeps the numbers between -7 and 7.
        out += QByteArray::number(static_cast<std::int8_t>(in.next()) % 8);
        return;
    case 3: {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = bits << 8 | in.next();
        // Four bytes, most significant first, as a signed integer. Bit 0x20 divides it by 3 to
        // give fractions, and 17 significant digits keep the double exact.
        out += QByteArray::number(
            static_cast<double>(static_cast<std::int32_t>(bits)) / (kind & 0x20 ? 3 : 1), 'g', 17);
        return;
    }
    case 4:
        // The same small numbers, quoted as strings.
        out += '"' + QByteArray::number(static_cast<std::int8_t>(in.next()) % 8) + '"';
        return;
    case 5:
        writeText(in, out);
        return;
    case 6: {
        out += '[';
        // Arrays stop nesting at depth 6. The loop also ends when input runs out, so an array can
        // have fewer than n items.
        for (int n = depth < 6 ? in.next() % 5 : 0, i = 0; i < n && !in.empty(); ++i) {
            if (i > 0)
                out += ',';
            writeValue(in, out, depth + 1);
        }
        out += ']';
        return;
    }
    default: {
        out += '{';
        for (int n = depth < 6 ? in.next() % 7 : 0, i = 0; i < n && !in.empty(); ++i) {
            if (i > 0)
                out += ',';
            writeKey(in, out);
            writeValue(in, out, depth + 1);
        }
        out += '}';
        return;
    }
    }
}

// An array of objects that mostly carry a small "tag", as groups and servers do.
void writeTagged(Bytes& in, QByteArray& out) {
    out += '[';
    for (int n = in.next() % 8, i = 0; i < n && !in.empty(); ++i) {
        if (i > 0)
            out += ',';
        // One entry in eight is an arbitrary value instead of an object.
        if (in.next() % 8 == 0) {
            writeValue(in, out, 4);
            continue;
        }
        out += '{';
        // Three objects in four carry a tag of 0, 1 or 2.
        if (in.next() % 4 != 0)
            out += "\"tag\":" + QByteArray::number(in.next() % 3) + ',';
        for (int m = in.next() % 5, k = 0; k < m && !in.empty(); ++k) {
            writeKey(in, out);
            writeValue(in, out, 5);
            out += ',';
        }
        // Every member written above ends with a comma, so each object closes with srvname to keep
        // the JSON valid.
        out += "\"srvname\":\"s\"}";
    }
    out += ']';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    QString text;
    // Bit 0 selects raw text, bit 2 puts groups and servers first, and bit 1 gives the public
    // address.
    if (data[0] & 1) {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                 static_cast<qsizetype>(size - 1));
    } else {
        Bytes in(data + 1, size - 1);
        QByteArray document = "{";
        if (data[0] & 4) {
            document += "\"serverGroup\":";
            writeTagged(in, document);
            document += ",\"serverData\":";
            writeTagged(in, document);
        }
        while (!in.empty()) {
            // More than the opening brace means a member is already present, so a comma is needed.
            if (document.size() > 1)
                document += ',';
            writeKey(in, document);
            writeValue(in, document, 0);
        }
        document += '}';
        text = QString::fromUtf8(document);
    }

    struct Address : qor::IPublicAddress {
        QString ip;
        QString GetIp() override { return ip; }
    } address;
    // GetIp returns "1" when bit 1 is set and an empty string otherwise.
    address.ip = data[0] & 2 ? QStringLiteral("1") : QString();
    qor::LauncherState state;
    qor::TServerInfo info(QStringLiteral("10.0.0.1"));
    // Both loaders run twice on the same state and info, so the second round loads on top of what
    // the first one left.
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
    // Every server that was loaded is passed through GetStateText.
    for (qsizetype i = 0; i < info.ServerList().Count(); ++i)
        (void)qor::GetStateText(*info.ServerList().GetItem(i));
    return 0;
}
