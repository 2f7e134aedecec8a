// qorpack check account / check ip: one real request with the launcher's own account client,
// configured from a .dat file as the launcher configures it, so that a publisher can see what
// their service answers.
#include "command.h"
#include "headless_directory.h"

#include "account/device_info.h"
#include "account/qor_game_sdk.h"
#include "datfile/dat_file.h"
#include "datfile/extension_block.h"
#include "model/json_access.h"
#include "model/t_server_info.h"
#include "net/http_access.h"

#include <QHash>

#include <cstdio>
#include <memory>

namespace qor::pack {

namespace {

struct CallOptions {
    QStringList required;
    QStringList optional;
};

const QHash<QString, CallOptions>& callOptions() {
    static const QHash<QString, CallOptions> table{
        {QStringLiteral("login"), {{"user", "password"}, {}}},
        {QStringLiteral("sendsms"), {{"phone"}, {}}},
        {QStringLiteral("phonereg"), {{"phone"}, {"code"}}},
        {QStringLiteral("phonelogin"), {{"phone"}, {"code"}}},
        {QStringLiteral("identification"), {{"name", "idcard"}, {"token"}}},
    };
    return table;
}

// The game id of the launcher's client: the edition information's, which the launcher fetches
// before it makes the client. A .dat on the local test servers has no edition information (and
// its launcher no client): the record's GameId stands in.
Result<qint32> launcherGameId(const DatFileInfo& dat) {
    HeadlessDirectory directory(dat);
    if (directory.usesLocalServers()) {
        std::fputs("qorpack: the .dat uses the local test servers, whose launcher makes no "
                   "account client; the record's GameId stands in\n",
                   stderr);
        return json::toInt(dat.record.GameId());
    }
    // The edition information is what matters here, with or without a server list.
    const Status edition = directory.retrieveEdition();
    if (!directory.accountClient())
        return fail(edition.error());
    return directory.accountClient()->gameId();
}

LauncherExtension extensionOf(const DatFileInfo& dat) {
    return dat.extension ? LauncherExtension::fromJson(*dat.extension)
                         : LauncherExtension::defaults();
}

void printReply(const QString& reply) {
    if (reply.isEmpty()) {
        std::fputs("qorpack: no reply (no connection, a time-out or an empty body)\n", stderr);
        return;
    }
    const QByteArray text = reply.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
}

} // namespace

int checkAccount(const CommandLine& line) {
    if (line.args.isEmpty())
        return line.usageError(QStringLiteral("check account needs a CALL"));
    const QString call = line.args[0];
    if (!callOptions().contains(call))
        return line.usageError(QStringLiteral("unknown CALL \"%1\"").arg(call));
    const Result<QHash<QString, QString>> parsed = parseOptions(line.args.mid(1));
    if (!parsed)
        return line.usageError(parsed.error());
    const QHash<QString, QString>& options = *parsed;
    const CallOptions& allowed = callOptions()[call];
    for (const QString& name : allowed.required + QStringList{QStringLiteral("dat")})
        if (!options.contains(name))
            return line.usageError(QStringLiteral("%1 needs --%2").arg(call, name));
    for (auto it = options.begin(); it != options.end(); ++it)
        if (it.key() != u"dat" && !allowed.required.contains(it.key()) &&
            !allowed.optional.contains(it.key()))
            return line.usageError(QStringLiteral("%1 takes no --%2").arg(call, it.key()));

    int status = kOk;
    const std::optional<DatFileInfo> dat = readDat(options.value("dat"), &status);
    if (!dat)
        return status;
    const Result<qint32> gameId = launcherGameId(*dat);
    if (!gameId)
        return exitWith(kFailed, gameId.error());
    HttpAccess http;
    TQorGameSdk sdk(http, dat->record.appid(), dat->record.AppKey(), *gameId,
                    dat->record.Promoter(), extensionOf(*dat));

    // The texts go to the client exactly as given: it does the trimming.
    const qint32 code = options.value("code").toInt(); // 0 when not a whole number
    QString reply;
    if (call == u"login") {
        // qorpack has no screen: the device information reports 0 x 0.
        const QString deviceText = deviceInformationText(dat->record, readDeviceFacts(0, 0));
        reply = sdk.User_login(options.value("user"), options.value("password"), deviceId(),
                               deviceText);
    } else if (call == u"sendsms") {
        reply = sdk.User_sendsms(options.value("phone"));
    } else if (call == u"phonereg") {
        reply = sdk.User_PhoneReg(options.value("phone"), code, QString(), QString());
    } else if (call == u"phonelogin") {
        reply = sdk.User_PhoneLogin(options.value("phone"), code);
    } else {
        reply = sdk.User_Identification(options.value("name"), options.value("idcard"),
                                        options.value("token"));
    }
    printReply(reply);
    return kOk;
}

int checkIp(const CommandLine& line) {
    const Result<QHash<QString, QString>> options = parseOptions(line.args);
    if (!options)
        return line.usageError(options.error());
    if (options->size() != 1 || !options->contains("dat"))
        return line.usageError(QStringLiteral("check ip takes --dat FILE.dat and nothing else"));
    int status = kOk;
    const std::optional<DatFileInfo> dat = readDat(options->value("dat"), &status);
    if (!dat)
        return status;
    // The address page needs no game id.
    HttpAccess http;
    TQorGameSdk sdk(http, dat->record.appid(), dat->record.AppKey(), 0, dat->record.Promoter(),
                    extensionOf(*dat));
    printReply(sdk.GetIp());
    return kOk;
}

} // namespace qor::pack
