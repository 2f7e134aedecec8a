/*
 * Fills a TModinfo from the edition JSON text in a fixed order: top-level values first, then the
 * first "modData" element into ModeItemAray, then the first "subMod" element into extras. Each
 * stage can end the parse early, by returning or throwing, so later parts may keep the values of
 * an earlier document.
 */
#include "model/t_modinfo.h"

#include "model/json_access.h"
#include "model/load_error.h"

namespace qor {

void TModinfo::InitModinfo(const QString& text) {
    // An empty text returns before the reset below, so the extras of the previous document stay.
    if (text.isEmpty())
        return;
    extras = EditionExtras();
    // The extras were cleared just above, even when this parse then fails; every other field keeps
    // its old value in that case.
    const std::optional<QJsonObject> document = json::parseObject(text);
    if (!document)
        return;
    const QJsonObject& d = *document;
    // Each key is assigned whether or not it is present, so a missing key overwrites the old value
    // with empty text or 0.
    resURL = json::text(d, u"resURL");
    resVer = json::text(d, u"resVer");
    refer = json::text(d, u"refer");
    urlsuffix = json::integer(d, u"urlsuffix");
    currVersion = json::integer(d, u"currVersion");
    reviewVersion = json::integer(d, u"reviewVersion");
    resUrl_pc = json::text(d, u"resUrl_pc");
    cocospc = json::integer(d, u"cocospc");
    FPcVersionURL = json::text(d, u"pc_version_url");
    FOutSidePc_urlsuffix = json::text(d, u"pc_urlsuffix");
    FPcVersionURLTime = json::text(d, u"resVer_1stPc");
    CoCosPc_Version_Url = json::text(d, u"cocospc_version_url");
    CoCosPc_Version_Url_Time = json::text(d, u"resVer_1st2dxPc");
    FOutSideCoCosPc_urlsuffix = json::text(d, u"three_urlsuffix");

    const std::optional<QJsonArray> modData = json::array(d, u"modData");
    if (!modData)
        throw ModelLoadError(QStringLiteral("the edition information has no \"modData\" array"));
    // An empty array ends the parse without error, and ModeItemAray is not refreshed: it keeps
    // what an earlier document put there.
    if (modData->isEmpty())
        return;
    // A first element that is no object reads as an empty one, so every field below becomes empty
    // text.
    const QJsonObject first = modData->at(0).toObject();
    TModDateItem& m = ModeItemAray;
    m.id = json::text(first, u"id");
    m.name = json::text(first, u"name");
    m.logo = json::text(first, u"logo");
    m.srvlist = json::text(first, u"srvlist");
    m.gameid = json::text(first, u"gameid");
    m.winURL = json::text(first, u"winURL");
    m.noticeURL = json::text(first, u"noticeURL");
    m.homeURL = json::text(first, u"homeURL");
    m.helpURL = json::text(first, u"helpURL");
    m.verifyURL = json::text(first, u"verifyURL");

    const std::optional<QJsonArray> subMod = json::array(first, u"subMod");
    // This throw comes after ModeItemAray was filled, so those values stay.
    if (!subMod)
        throw ModelLoadError(
            QStringLiteral("the first \"modData\" element has no \"subMod\" array"));
    if (subMod->isEmpty())
        return;
    const QJsonObject sub = subMod->at(0).toObject();
    extras.hasSubMod = true;
    extras.subModId = json::text(sub, u"id");
    // hasLogoMini is set only when "logo_mini" holds an object; any other value leaves the
    // small-logo fields empty.
    if (const std::optional<QJsonObject> logo = json::object(sub, u"logo_mini")) {
        extras.hasLogoMini = true;
        extras.logoMiniUrl = json::text(*logo, u"url");
        extras.logoMiniName = json::text(*logo, u"name");
    }
}

} // namespace qor
