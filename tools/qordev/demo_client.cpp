/*
 * Builds the demo client package and registers its update list. demoClientFrom reads the optional
 * "demo_client" section into a DemoClient, filling in defaults. addDemoClient then lays the
 * program's bytes out as Entry values beside marker files, an ini and a version record, and
 * writeZip writes them with libzip. The zip is entered into config.raw's "packages" section under
 * the configured path and each Cocos path, so only readers of that section after this call see it.
 * The update list is answered from a JSON text built once.
 */
#include "demo_client.h"

#include "dev_config.h"
#include "router.h"

#include "platform.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>

namespace qor::dev {

namespace {

#ifdef Q_OS_WIN
// Appended to "qorclient" to form the default program name, so on Windows the default is
// qorclient.exe beside the running backend.
constexpr QLatin1StringView kExecutableSuffix(".exe");
#else
constexpr QLatin1StringView kExecutableSuffix("");
#endif

struct DemoClient {
    QString program;
    QString version = QStringLiteral("1.0.0");
    QString path = QStringLiteral("/packages/client.zip");
    QString list = QStringLiteral("/demo/update-list.json");
    qint64 rateKib = 0; // per answer, as a CDN caps each connection; 0: none
};

// Starts from the defaults and overwrites each key present. An unknown key or a value of the wrong
// type fails, so a typo is reported rather than ignored.
Result<DemoClient> demoClientFrom(const QJsonValue& section) {
    DemoClient demo;
    demo.program = QFileInfo(QString::fromStdString(platform::executablePath()))
                       .dir()
                       .filePath(QStringLiteral("qorclient") + kExecutableSuffix);
    if (section.isUndefined())
        return demo;
    if (!section.isObject())
        return fail(QStringLiteral("demo_client must be an object"));
    const QJsonObject object = section.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // rate_kib must be a non-negative whole number. toInteger returns 0 for a non-whole
        // double, so 2.5 compares unequal to 0 and fails, while 4 passes.
        if (it.key() == u"rate_kib") {
            if (!it.value().isDouble() || it.value().toDouble() < 0 ||
                it.value().toDouble() != double(it.value().toInteger()))
                return fail(QStringLiteral("demo_client.rate_kib must be a whole number"));
            demo.rateKib = it.value().toInteger();
            continue;
        }
        // Picks the field that a text key writes into; a null target means the key is unknown.
        QString* target = it.key() == u"program"   ? &demo.program
                          : it.key() == u"version" ? &demo.version
                          : it.key() == u"path"    ? &demo.path
                          : it.key() == u"list"    ? &demo.list
                                                   : nullptr;
        if (!target)
            return fail(QStringLiteral("demo_client: unknown key \"%1\"").arg(it.key()));
        if (!it.value().isString())
            return fail(QStringLiteral("demo_client.%1 must be a text").arg(it.key()));
        *target = it.value().toString();
    }
    // Both serve as route paths and package keys, so "demo/list.json" fails.
    if (!demo.path.startsWith(u'/') || !demo.list.startsWith(u'/'))
        return fail(QStringLiteral("demo_client: a path begins with \"/\""));
    return demo;
}

// One entry of the package; `executable` marks it so for the unpacking side.
struct Entry {
    // Pointed at string literals, so the name needs no storage of its own.
    const char* name;
    QByteArray data;
    bool executable = false;
};

// The archive is built in memory and written only on zip_close. ZIP_TRUNCATE treats an existing
// file as empty, so a package from an earlier start is replaced. Any failure goes through
// zip_discard, which frees the archive without writing.
Status writeZip(const QString& fileName, const std::vector<Entry>& entries) {
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return fail(QStringLiteral("%1: cannot create the package (libzip error %2)")
                        .arg(fileName)
                        .arg(code));
    for (const Entry& entry : entries) {
        // The buffer is borrowed, not copied (freep 0). If zip_file_add fails, the source is still
        // the caller's and is freed here; on success the archive owns it.
        zip_source_t* source =
            zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.name, source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return fail(QStringLiteral("%1: cannot add %2").arg(fileName, entry.name));
        }
        // The fastest deflate: the package is made at every start of the backend.
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
        // The regular-file mode goes into the upper 16 bits of the Unix external attributes,
        // giving executables 755 and other entries 644.
        const zip_uint32_t mode = entry.executable ? 0100755 : 0100644;
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         mode << 16);
    }
    // The buffers are read here, while `entries` still holds them.
    if (zip_close(archive) != 0) {
        // The message is read before zip_discard, which frees the archive together with its error
        // state.
        const QString reason = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return fail(QStringLiteral("%1: %2").arg(fileName, reason));
    }
    return {};
}

} // namespace

// Succeeds without building anything when the packages section is malformed, when it already has
// an entry at the demo's path, or when the program cannot be read. Only a malformed demo_client
// section or a failed write is an error.
Status addDemoClient(Router& router, DevConfig& config, const QString& folder,
                     const QStringList& cocosSuffixes) {
    const Result<DemoClient> read = demoClientFrom(config.raw.value(u"demo_client"));
    if (!read)
        return fail(read.error());
    const DemoClient& demo = *read;
    const QJsonValue section = config.raw.value(u"packages");
    // A malformed section is left for the package service to refuse.
    if (!section.isUndefined() && !section.isObject())
        return {};
    QJsonObject packages = section.toObject();
    if (packages.contains(demo.path))
        return {};
    QFile program(demo.program);
    if (!program.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qordev: no demo client package: %s: %s\n", qPrintable(demo.program),
                     qPrintable(program.errorString()));
        return {};
    }
    const QByteArray client = program.readAll();
    // One compact JSON line ending in CRLF; with version "1.0.0" it is
    // {"version":"1.0.0","FPathVersion":"","cocospcver":""} followed by \r\n.
    const QByteArray record =
        QJsonDocument(
            QJsonObject{{"version", demo.version}, {"FPathVersion", ""}, {"cocospcver", ""}})
            .toJson(QJsonDocument::Compact) +
        "\r\n";
    const QByteArray marker = "demo client marker\r\n";
    std::vector<Entry> entries = {
        {"QorVelto/GameClient.exe", client, true},
        {"QorVelto/libcrypto-1_1.dll", marker},
        {"QorVelto/ui/readme.txt", marker},
        {"QorVelto/ini/launcher.ini", "[Config]\r\nFullScreen=YES\r\n"},
        {"QorCoCos/CocosPc_release.exe", client, true},
        {"QorCoCos/libcrypto-1_1.dll", marker},
        {"QorCoCos/dev/readme.txt", marker},
        {"mod_zelk_version.txt", record},
    };
#ifdef Q_OS_WIN
    // The demo client is a Qt program that ships none of Qt: it takes the plugins of the
    // backend's own folder (the DLLs come through the search path).
    const QByteArray qtConf =
        "[Paths]\r\nPrefix=" + QFileInfo(demo.program).absolutePath().toUtf8() +
        "\r\nPlugins=.\r\n";
    entries.push_back({"QorVelto/qt.conf", qtConf});
    entries.push_back({"QorCoCos/qt.conf", qtConf});
#endif
    const QString zipFile = QDir(folder).filePath(QStringLiteral("demo-client.zip"));
    if (const Status written = writeZip(zipFile, entries); !written)
        return written;
    // versions holds the single zip just written, served with the configured per-connection cap.
    const QJsonObject package{{"versions", QJsonArray{zipFile}}, {"rate_kib", demo.rateKib}};
    packages.insert(demo.path, package);
    // A Cocos path already in the section keeps its own entry; suffix "a" gives
    // /cocos/a/Qorcocos.zip.
    for (const QString& suffix : cocosSuffixes) {
        const QString cocosPath = QStringLiteral("/cocos/%1/Qorcocos.zip").arg(suffix);
        if (!packages.contains(cocosPath))
            packages.insert(cocosPath, package);
    }
    config.raw.insert(QStringLiteral("packages"), packages);

    const std::string list =
        QJsonDocument(QJsonObject{{"FirstVer", demo.version}, {"UpdateItem", QJsonArray{}}})
            .toJson(QJsonDocument::Compact)
            .toStdString();
    // The router takes a pattern, so the path is escaped and its dots match literally.
    router.get(QRegularExpression::escape(demo.list).toStdString(),
               [list](const httplib::Request&, httplib::Response& response) {
                   response.set_content(list, "application/json");
               });
    return {};
}

} // namespace qor::dev
