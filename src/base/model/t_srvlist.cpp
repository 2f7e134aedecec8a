/*
 * Parses the server list document into groups of TServerItem_JSON. The list's own values are read
 * first because each server's host name is built from srvRoot; then come the groups, the whitelist
 * and the "custom" block, and last the servers, which are sorted into groups by tag. Servers in
 * state 5 are marked and set whitelistPending_ until applyWhitelist decides whether they stay.
 */
#include "model/t_srvlist.h"

#include "model/json_access.h"
#include "model/load_error.h"

#include <unordered_map>

namespace qor {

namespace {

// The fixed resource-server port of every server.
const QString kResourcePort = QStringLiteral("8001");

std::unique_ptr<TServerItem_JSON> serverFrom(const QJsonObject& e, const QString& srvRoot,
                                             const QString& resourceIp) {
    auto s = std::make_unique<TServerItem_JSON>();
    s->FColor = json::text(e, u"name_color");
    s->Fmainsrvid = json::integer(e, u"mainsrvid");
    // For example, mainsrvid 12 and srvRoot "example.net" give "s12-example.net". This relies on
    // FsrvRoot having been read earlier in the same parse.
    s->Fsrvip = QStringLiteral("s%1-%2").arg(s->Fmainsrvid).arg(srvRoot);
    s->Fsrvid = json::text(e, u"srvid");
    s->Fsrvname = json::text(e, u"srvname");
    s->Fport = json::text(e, u"port");
    s->FResIP = resourceIp;
    s->FResPort = kResourcePort;
    s->Fbeta = json::text(e, u"beta");
    s->Fstate = json::text(e, u"state");
    s->Furlsuffix = json::text(e, u"urlsuffix");
    s->FTag = json::integer(e, u"tag");
    s->FproxyPort = json::text(e, u"proxyport");
    // The document's "srvip" goes to the protected address, not to Fsrvip.
    s->FGfSrvip = json::text(e, u"srvip");
    s->Fsrvcocospc = json::integer(e, u"srvcocospc");
    s->FPcUrlsuffix = json::text(e, u"pc_urlsuffix");
    s->Fthree_urlsuffix = json::text(e, u"three_urlsuffix");
    return s;
}

} // namespace

void TSrvlist::InitServerLst(const QString& text, const QString& resourceIp) {
    if (text.isEmpty())
        return;
    // These are cleared before parsing, so a text that is no JSON object leaves no groups and
    // nothing waiting for the whitelist check.
    FGroup.clear();
    extras = ServerListExtras();
    whitelistPending_ = false;
    const std::optional<QJsonObject> document = json::parseObject(text);
    if (!document)
        return;
    const QJsonObject& d = *document;

    FresURL = json::text(d, u"resURL");
    FsceneURL = json::text(d, u"sceneURL");
    FgmResURL = json::text(d, u"gmResURL");
    FresVer = json::text(d, u"resVer");
    Frefer = json::text(d, u"refer");
    FsrvRoot = json::text(d, u"srvRoot");
    FgmPcResURL = json::text(d, u"gmPcResURL");
    FgmResVerWin = json::text(d, u"gmResVerWin");
    FresURL_win = json::text(d, u"resURL_win");
    FresVerPc = json::text(d, u"resVerPc");

    const std::optional<QJsonArray> groups = json::array(d, u"serverGroup");
    if (!groups)
        throw ModelLoadError(QStringLiteral("the server list has no \"serverGroup\" array"));
    // Groups are created empty here. A missing "serverData" throws after this, which leaves the
    // groups without servers.
    FGroup.reserve(static_cast<size_t>(groups->size()));
    for (const QJsonValue& value : *groups) {
        const QJsonObject g = value.toObject();
        auto group = std::make_unique<TServerGroupItem>();
        group->FName = json::text(g, u"name");
        group->FTag = json::integer(g, u"tag");
        group->FHide = json::integer(g, u"hide");
        FGroup.push_back(std::move(group));
    }

    // Each entry goes through json::text, so a numeric entry is kept as its decimal text and an
    // object as empty text.
    if (const std::optional<QJsonArray> whitelist = json::array(d, u"whitelist"))
        for (const QJsonValue& value : *whitelist)
            extras.whitelist.append(json::text(value));

    if (const std::optional<QJsonObject> custom = json::object(d, u"custom")) {
        // hideCopyright is not reset by the parse, so it keeps its old value when "custom" is
        // absent.
        Fcustom.hideCopyright = json::integer(*custom, u"hideCopyright");
        extras.hasCustom = true;
        extras.copyright1Pc = json::text(*custom, u"copyright1_pc");
        extras.copyright2Pc = json::text(*custom, u"copyright2_pc");
        const std::optional<QJsonObject> ageTips = json::object(*custom, u"agetipsImage");
        if (!ageTips)
            throw ModelLoadError(
                QStringLiteral("the server list's \"custom\" has no \"agetipsImage\" object"));
        extras.hasAgeTips = true;
        extras.ageTipsVisible = json::integer(*ageTips, u"visible");
        extras.ageTipsClickTips = json::text(*ageTips, u"clickTips");
    }

    const std::optional<QJsonArray> servers = json::array(d, u"serverData");
    if (!servers)
        throw ModelLoadError(QStringLiteral("the server list has no \"serverData\" array"));

    // The elements of each tag in document order, so that every group finds its servers
    // without walking the whole list again.
    std::unordered_map<qint32, std::vector<QJsonObject>> byTag;
    for (const QJsonValue& value : *servers) {
        const QJsonObject element = value.toObject();
        // Elements without a "tag" key are skipped. The tag goes through json::integer, so "3" and
        // 3 fall into the same bucket.
        const QJsonValue tag = element.value(u"tag");
        if (!tag.isUndefined())
            byTag[json::integer(tag)].push_back(element);
    }

    for (const auto& group : FGroup) {
        // A group whose tag no element carries stays empty, and an element whose tag matches no
        // group is never listed. Two groups sharing a tag each get their own copy of the same
        // servers.
        const auto found = byTag.find(group->FTag);
        if (found == byTag.end())
            continue;
        for (const QJsonObject& element : found->second) {
            TServerItem_JSON* server = group->AddItem(serverFrom(element, FsrvRoot, resourceIp));
            // The state is read as a number here, so a text "5" marks the server as well.
            if (json::integer(element, u"state") == 5) {
                server->whitelistOnly = true;
                whitelistPending_ = true;
            }
        }
    }
}

void TSrvlist::applyWhitelist(bool admitted) {
    // A failed check drops the marked servers from every group. Either way nothing waits
    // afterwards, so appendServerRows stops skipping marked servers.
    if (!admitted)
        for (const auto& group : FGroup)
            group->removeWhitelistOnly();
    whitelistPending_ = false;
}

} // namespace qor
