// qorpack check update: fetches the update list of a .dat file and reads it as the launcher's
// start button does (the header first, then header and entries), with a launcher folder's
// DirMd5.txt as the seen list, and prints what the launcher's model makes of it. With --home it
// then installs the system and background files into that folder as the launcher would.
#include "command.h"

#include "common/status_line.h"
#include "datfile/extension_block.h"
#include "model/t_server_info.h"
#include "update/t_update_manager.h"
#include "update/update_addresses.h"
#include "update/update_files.h"
#include "update/update_list.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace qor::pack {

namespace {

// The launcher's status line goes to stderr.
class StderrStatusLine : public IStatusLine {
public:
    // Print ignores the message type, so every status message reaches stderr the same way,
    // prefixed with "qorpack:" and on its own line; stdout stays free for the JSON report.
    void Print(TMessageType, const QString& message) override {
        std::fprintf(stderr, "qorpack: %s\n", qUtf8Printable(message));
    }
};

// Builds the JSON report from the model after the list has been applied: one object per update
// item in the model's order under "items", beside the version and address fields copied under
// shorter keys. DownType is written as its integer value.
QJsonObject report(const TServerInfo& info) {
    QJsonArray items;
    // Indexes run from 0 to Count() - 1, and the pointer from GetItem is dereferenced without a
    // check, so each index in that range must have an item.
    for (qsizetype i = 0; i < info.UpdateItems().Count(); ++i) {
        const TUpdateItem& item = *info.UpdateItems().GetItem(i);
        items.append(QJsonObject{{QStringLiteral("Url"), item.Url()},
                                 {QStringLiteral("Path"), item.Path()},
                                 {QStringLiteral("FileName"), item.FileName()},
                                 {QStringLiteral("Code"), item.Code()},
                                 {QStringLiteral("Zip"), item.Zip()},
                                 {QStringLiteral("DownType"), int(item.DownType())}});
    }
    return QJsonObject{
        {QStringLiteral("FirstVer"), info.FFirstVer},
        {QStringLiteral("FPathUrl"), info.FFPathUrl},
        {QStringLiteral("FPathUrlVer"), info.FFPathUrlVer},
        {QStringLiteral("LoginVerURL"), info.FLoginVerURL},
        {QStringLiteral("LoginVerFile"), info.FLoginVerFile},
        {QStringLiteral("LoginVerMD5"), info.FLoginVerMD5},
        {QStringLiteral("LoginVerZip"), info.FLoginVerZip},
        {QStringLiteral("DatVerURL"), info.FDatVerURL},
        {QStringLiteral("DatVerFile"), info.FDatVerFile},
        {QStringLiteral("DatVerMD5"), info.FDatVerMD5},
        {QStringLiteral("DatVerZip"), info.FDatVerZip},
        {QStringLiteral("items"), items},
    };
}

QString outcomeName(ToolOutcome::Kind kind) {
    // Failed leaves the switch and shares the final return with any value outside the three
    // listed, so every kind gets a name.
    switch (kind) {
    case ToolOutcome::Current:
        return QStringLiteral("current");
    case ToolOutcome::Installed:
        return QStringLiteral("installed");
    case ToolOutcome::Failed:
        break;
    }
    return QStringLiteral("failed");
}

// The start button's system files, then its background files, into `home`, recorded in the
// seen list as the launcher records them.
QJsonArray install(TServerInfo& info, const QString& home, IStatusLine& status,
                   const QString& dirMd5Path) {
    // Set before either updateFiles pass, so both the system and the background pass use the same
    // folder setting.
    info.SetResFolder(QString()); // the launcher's resource folder
    const QDir root(home);
    QJsonArray installed;
    // System files go first, then background files, and each pass's outcomes are appended in turn,
    // so the array lists every system outcome before any background one. A target is shown
    // relative to home; an empty target stays an empty string.
    for (TutDownType type : {dtSystem, dtBackground})
        for (const ItemOutcome& item :
             updateFiles({info, home, status, nullptr, dirMd5Path}, type).items)
            installed.append(QJsonObject{
                {QStringLiteral("FileName"), item.FileName},
                {QStringLiteral("target"),
                 item.target.isEmpty() ? QString() : root.relativeFilePath(item.target)},
                {QStringLiteral("outcome"), outcomeName(item.outcome.kind)},
                {QStringLiteral("reason"), item.outcome.reason},
            });
    return installed;
}

} // namespace

// Checks the options, reads the .dat, fetches its update list, applies it twice as the launcher
// does, prints warnings on stderr, optionally installs into --home, and prints the report on
// stdout.
int checkUpdate(const CommandLine& line) {
    const Result<QHash<QString, QString>> options = parseOptions(line.args);
    if (!options)
        return line.usageError(options.error());
    // Only dat, launcher-dir and home are accepted; the first other name met ends with a usage
    // error. QHash order is arbitrary, so with two unknown names either may be the one reported.
    for (auto it = options->begin(); it != options->end(); ++it)
        if (it.key() != u"dat" && it.key() != u"launcher-dir" && it.key() != u"home")
            return line.usageError(QStringLiteral("check update takes no --%1").arg(it.key()));
    if (!options->contains(QStringLiteral("dat")))
        return line.usageError(QStringLiteral("check update needs --dat FILE.dat"));

    int status = kOk;
    // On failure readDat has already printed the reason and set status to 1 or 2.
    const std::optional<DatFileInfo> dat = readDat(options->value("dat"), &status);
    if (!dat)
        return status;
    const QString address = dat->record.UpdateListURL();
    if (address.isEmpty())
        return exitWith(kFailed, QStringLiteral("%1 has no UpdateListURL: the launcher reads no "
                                                "update list")
                                     .arg(options->value("dat")));
    // Without --launcher-dir the list is read against a new empty temporary folder, so there is no
    // seen list and nothing counts as seen; the folder is removed when fresh is destroyed at the
    // end of the function.
    QTemporaryDir fresh;
    const QString launcherDir = options->value(QStringLiteral("launcher-dir"), fresh.path());
    if (!QFileInfo(launcherDir).isDir())
        return exitWith(kFailed, QStringLiteral("no folder %1").arg(launcherDir));

    // A .dat with no extension block uses the built-in defaults for the resource address and the
    // update key.
    const LauncherExtension extension = dat->extension
                                            ? LauncherExtension::fromJson(*dat->extension)
                                            : LauncherExtension::defaults();
    TServerInfo info(extension.resourceIp);
    UpdateAddresses addresses;
    addresses.updateListUrl = address;
    StderrStatusLine statusLine;
    UpdateList list(info, addresses, statusLine, launcherDir, extension.updateKey);
    const UpdateListFetch fetched = list.fetch();
    // The header-only pass runs before the kind is checked, in the launcher's order, so even a
    // failed or silent fetch is passed to apply once.
    list.apply(fetched, true);
    // Only a Text reply goes on; Failed and NoReply end with status 1 and the fetch's reason.
    switch (fetched.kind) {
    case UpdateListFetch::Kind::Failed:
        return exitWith(kFailed, QStringLiteral("%1: %2").arg(address, fetched.reason));
    case UpdateListFetch::Kind::NoReply:
        return exitWith(kFailed, QStringLiteral("%1: %2; the launcher ignores a later reply")
                                     .arg(address, fetched.reason));
    case UpdateListFetch::Kind::Text:
        break;
    }
    // The second pass reads header and entries. Its outcome only chooses a warning: a non-empty
    // reason wins over the Empty message, and the report below is built from info either way.
    const UpdateListOutcome outcome = list.apply(fetched, false);
    if (!outcome.reason.isEmpty())
        std::fprintf(stderr, "qorpack: the launcher stops reading this list: %s\n",
                     qUtf8Printable(outcome.reason));
    else if (outcome.read == UpdateListRead::Empty)
        std::fputs("qorpack: the update list is empty: the launcher reads nothing\n", stderr);

    // Built before install runs, so the report shows the model as the list left it, without
    // install's changes.
    QJsonObject result = report(info);
    if (options->contains(QStringLiteral("home"))) {
        // A relative --home is resolved against the current folder; mkpath also succeeds when the
        // folder already exists.
        const QString home = QDir(options->value(QStringLiteral("home"))).absolutePath();
        if (!QDir().mkpath(home))
            return exitWith(kFailed, QStringLiteral("cannot create the folder %1").arg(home));
        result.insert(QStringLiteral("installed"),
                      install(info, home, statusLine, list.dirMd5Path()));
    }
    const QByteArray text = QJsonDocument(result).toJson(QJsonDocument::Indented);
    // Exit status is 0 even when the launcher would stop reading the list; the warnings above
    // carry that.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return kOk;
}

} // namespace qor::pack
