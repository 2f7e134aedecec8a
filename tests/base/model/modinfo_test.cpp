/*
 * Loads edition documents through the fixture and checks what lands in the model's modinfo, in the
 * fixture's launcher state and in FFirstDir. The first test maps each top-level key and the first
 * modData element onto its field. The table test loads a known document first and then a damaged
 * or empty one. It shows which values the failing load already replaced, which it left alone, and
 * when ModelLoadError is raised.
 */
#include "model_fixture.h"

#include "model/load_error.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

TEST(Modinfo, ReadsTheTopLevelAndTheFirstModDataElement) {
    ModelFixture m;
    // Numbers and numeric text are mixed: urlsuffix "5" reads as 5, while reviewVersion "x" gives
    // 0.
    m.loadEdition(QStringLiteral(R"({
      "resURL": "res", "resVer": "1.2", "refer": "ref", "urlsuffix": "5", "currVersion": 6,
      "reviewVersion": "x", "resUrl_pc": "http://first/", "cocospc": 1,
      "pc_version_url": "pvu", "pc_urlsuffix": "pus", "resVer_1stPc": "t1",
      "cocospc_version_url": "cvu", "resVer_1st2dxPc": "t2", "three_urlsuffix": "tus",
      "modData": [
        {"id": 3, "name": "青云", "logo": "l", "srvlist": "http://list/1", "gameid": "77",
         "winURL": "w", "noticeURL": "n", "homeURL": "h", "helpURL": "he", "verifyURL": "v",
         "LoginURL": "never", "subMod": [{"id": 31, "logo_mini": {"url": "u", "name": "nm"}},
                                         {"id": 32}]},
        {"gameid": "88", "srvlist": "http://list/2", "subMod": []}]})"));
    const TModinfo& e = m.info.Modinfo();
    EXPECT_EQ(e.resURL, "res");
    EXPECT_EQ(e.resVer, "1.2");
    EXPECT_EQ(e.refer, "ref");
    EXPECT_EQ(e.urlsuffix, 5);
    EXPECT_EQ(e.currVersion, 6);
    EXPECT_EQ(e.reviewVersion, 0);
    EXPECT_EQ(e.resUrl_pc, "http://first/");
    EXPECT_EQ(e.cocospc, 1);
    EXPECT_EQ(e.FPcVersionURL, "pvu");
    EXPECT_EQ(e.FOutSidePc_urlsuffix, "pus");
    EXPECT_EQ(e.FPcVersionURLTime, "t1");
    EXPECT_EQ(e.CoCosPc_Version_Url, "cvu");
    EXPECT_EQ(e.CoCosPc_Version_Url_Time, "t2");
    EXPECT_EQ(e.FOutSideCoCosPc_urlsuffix, "tus");
    // Two modData elements: only the first counts.
    EXPECT_EQ(e.GetGameID(), "77");
    EXPECT_EQ(e.GetServerLstUrl(), "http://list/1");
    EXPECT_EQ(e.ModeItemAray.id, "3");
    EXPECT_EQ(e.ModeItemAray.name, "青云");
    EXPECT_EQ(e.ModeItemAray.logo, "l");
    EXPECT_EQ(e.GetWinUrl(), "w");
    EXPECT_EQ(e.GetNoticeUrl(), "n");
    EXPECT_EQ(e.GetHomeUrl(), "h");
    EXPECT_EQ(e.GetHelpUrl(), "he");
    EXPECT_EQ(e.GetverifyUrl(), "v");
    EXPECT_EQ(e.GetLoginUrl(), ""); // no document fills it
    EXPECT_FALSE(e.GetLoginZip());
    // FFirstDir takes the value of resUrl_pc.
    EXPECT_EQ(m.info.FFirstDir, "http://first/");
    // The id and logo_mini of the first subMod element fill the launcher state; the second element
    // is not used.
    EXPECT_EQ(m.state.subModId, "31");
    EXPECT_EQ(m.state.logoMiniUrl, "u");
    EXPECT_EQ(m.state.logoMiniName, "nm");
}

TEST(Modinfo, FailedAndEmptyLoadsTable) {
    const QString previous = QStringLiteral(R"({"resUrl_pc": "old", "modData": [{"gameid": "1",
        "srvlist": "old-list", "subMod": [{"id": "s1", "logo_mini": {"url": "u1"}}]}]})");
    struct Case {
        const char* name;
        QString document;
        bool throws;
        QString resUrl_pc; // top level
        QString gameid;    // first modData element
        QString subModId;  // process-wide
        QString firstDir;
    };
    // Top-level fields are replaced even when the load throws. A missing or non-array modData
    // throws, and so does a first element without subMod, though that element's gameid is already
    // taken. On every throw, subModId and FFirstDir keep their previous values. An empty modData
    // keeps the old gameid but updates FFirstDir. Text that is not a JSON object changes nothing
    // and does not throw.
    const Case cases[] = {
        {"no modData", R"({"resUrl_pc": "new"})", true, "new", "1", "s1", "old"},
        {"modData of the wrong kind", R"({"resUrl_pc": "new", "modData": {"gameid": "2"}})", true,
         "new", "1", "s1", "old"},
        {"no subMod", R"({"resUrl_pc": "new", "modData": [{"gameid": "2"}]})", true, "new", "2",
         "s1", "old"},
        {"empty modData", R"({"resUrl_pc": "new", "modData": []})", false, "new", "1", "s1", "new"},
        {"empty subMod", R"({"modData": [{"gameid": "2", "subMod": []}]})", false, "", "2", "s1",
         ""},
        {"subMod without logo_mini", R"({"modData": [{"subMod": [{"id": "s2"}]}]})", false, "", "",
         "s2", ""},
        {"no JSON object", "[]", false, "old", "1", "s1", "old"},
        {"empty text", "", false, "old", "1", "s1", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFixture m;
        m.loadEdition(previous);
        if (c.throws)
            EXPECT_THROW(m.loadEdition(c.document), ModelLoadError);
        else
            EXPECT_NO_THROW(m.loadEdition(c.document));
        EXPECT_EQ(m.info.Modinfo().resUrl_pc, c.resUrl_pc);
        EXPECT_EQ(m.info.Modinfo().GetGameID(), c.gameid);
        EXPECT_EQ(m.state.subModId, c.subModId);
        // In every row logoMiniUrl keeps the first load's value, even when a new subMod without
        // logo_mini is read.
        EXPECT_EQ(m.state.logoMiniUrl, "u1");
        EXPECT_EQ(m.info.FFirstDir, c.firstDir);
    }
}
