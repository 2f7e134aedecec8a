// qorpack check account / check ip: one real request with the launcher's own account client,
// configured from a .dat file, so that a publisher can see what their service answers.
#include "command.h"

#include "account/device_info.h"
#include "account/qor_game_sdk.h"
#include "datfile/dat_file.h"
#include "datfile/extension_block.h"

#include <QFile>
#include <QHash>

#include <cstdio>
#include <memory>

namespace qorpack {

using namespace qor;

namespace {

const char* const kAccountUsage =
    "usage: qorpack check account CALL --dat FILE.dat [--user U --password P | --phone N "
    "[--code C] | --name N --idcard I [--token T]]\n"
    "       CALL: login, sendsms, phonereg, phonelogin, identification";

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

// "--name value" pairs; false on a stray word or a name given twice.
bool parseOptions(const QStringList& args, QHash<QString, QString>& options) {
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (!args[i].startsWith(u"--") || i + 1 >= args.size())
            return false;
        const QString name = args[i].sliced(2);
        if (options.contains(name))
            return false;
        options.insert(name, args[i + 1]);
    }
    return true;
}

// The client as the launcher would make it from this .dat file.
std::unique_ptr<TQorGameSdk> clientFor(const QString& datPath, ExecutableStructure* record,
                                       int* status) {
    const std::optional<DatFileInfo> info = readDat(datPath, status);
    if (!info)
        return nullptr;
    *record = info->record;
    const LauncherExtension extension = info->extension
                                            ? LauncherExtension::fromJson(*info->extension)
                                            : LauncherExtension::defaults();
    return std::make_unique<TQorGameSdk>(info->record.appid(), info->record.AppKey(),
                                         info->record.GameId().toInt(), info->record.Promoter(),
                                         extension);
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

int checkAccount(const QStringList& args) {
    QHash<QString, QString> options;
    if (args.isEmpty() || !callOptions().contains(args[0]) || !parseOptions(args.mid(1), options))
        return fail(kUsage, QString::fromLatin1(kAccountUsage));
    const QString call = args[0];
    const CallOptions& allowed = callOptions()[call];
    for (const QString& name : allowed.required + QStringList{QStringLiteral("dat")})
        if (!options.contains(name))
            return fail(kUsage, QStringLiteral("%1 needs --%2\n%3")
                                    .arg(call, name, QString::fromLatin1(kAccountUsage)));
    for (auto it = options.begin(); it != options.end(); ++it)
        if (it.key() != u"dat" && !allowed.required.contains(it.key()) &&
            !allowed.optional.contains(it.key()))
            return fail(kUsage, QStringLiteral("%1 takes no --%2").arg(call, it.key()));

    ExecutableStructure record;
    int status = kOk;
    const std::unique_ptr<TQorGameSdk> sdk = clientFor(options.value("dat"), &record, &status);
    if (!sdk)
        return status;

    // The texts go to the client exactly as given: it does the trimming.
    const qint32 code = options.value("code").toInt(); // 0 when not a whole number
    QString reply;
    if (call == u"login") {
        // qorpack has no screen: the device information reports 0 x 0.
        const QString deviceText = deviceInformationText(record, readDeviceFacts(0, 0));
        reply = sdk->User_login(options.value("user"), options.value("password"), deviceId(),
                                deviceText);
    } else if (call == u"sendsms") {
        reply = sdk->User_sendsms(options.value("phone"));
    } else if (call == u"phonereg") {
        reply = sdk->User_PhoneReg(options.value("phone"), code, QString(), QString());
    } else if (call == u"phonelogin") {
        reply = sdk->User_PhoneLogin(options.value("phone"), code);
    } else {
        reply = sdk->User_Identification(options.value("name"), options.value("idcard"),
                                         options.value("token"));
    }
    printReply(reply);
    return kOk;
}

int checkIp(const QStringList& args) {
    QHash<QString, QString> options;
    if (!parseOptions(args, options) || options.size() != 1 || !options.contains("dat"))
        return fail(kUsage, QStringLiteral("usage: qorpack check ip --dat FILE.dat"));
    ExecutableStructure record;
    int status = kOk;
    const std::unique_ptr<TQorGameSdk> sdk = clientFor(options.value("dat"), &record, &status);
    if (!sdk)
        return status;
    printReply(sdk->GetIp());
    return kOk;
}

} // namespace qorpack
