/*
 * Tests ClientVersionCheck for the cocos client. It reads md5.txt under CoCosPc_Version_Url plus
 * the suffix and takes its "cocospcver" as CoCosPcFristZipVer. It points FGameClientUrl at the
 * Qorcocos.zip beside that file, with the time query appended, and clears FEngineUrl. Each Check
 * presets the info and addresses to "previous" values, so a test can see which ones the check
 * changed. RecordingDialogs keeps every message box instead of showing it.
 */
#include "update/client_version_check.h"

#include "common/dialogs.h"
#include "document_server.h"
#include "model/t_server_info.h"
#include "net/http_access.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "update/update_addresses.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

class RecordingDialogs : public IDialogs {
public:
    // Records the box and answers Ok at once, so no test waits on a dialog.
    Answer messageBox(const QString& text, const QString& caption, Icon icon, Buttons) override {
        boxes.append({text, caption, icon});
        return Answer::Ok;
    }
    struct Box {
        QString text;
        QString caption;
        Icon icon;
    };
    QList<Box> boxes;
};

struct Check {
    TServerInfo info;
    UpdateAddresses addresses;
    HttpAccess http;
    RecordingDialogs dialogs;
    // Declared after the members it is given, so they are constructed before it.
    ClientVersionCheck check{info, addresses, http, dialogs};

    // base is a folder URL ending in a slash, and the suffix names the subfolder read. For
    // example, ".../cocos/" with "s12" gives ".../cocos/s12/md5.txt".
    Check(const QString& base, const QString& suffix) {
        info.Modinfo().CoCosPc_Version_Url = base;
        info.Modinfo().CoCosPc_Version_Url_Time = QStringLiteral("?t=42");
        info.Modinfo().CoCosPcFristZipVer = QStringLiteral("previous");
        info.FFInnercocosPcUrlsuffix = suffix;
        addresses.FGameClientUrl = QStringLiteral("previous package");
        addresses.FEngineUrl = QStringLiteral("previous engine");
    }
};

} // namespace

TEST(ClinetVersionMd5, TheCocosClientsVersionAndPackage) {
    QordevRunner qordev({{"update", QJsonObject{{"cocospcver", "3.1.4"}}}});
    Check c(qordev.url("/cocos/"), QStringLiteral("s12"));
    EXPECT_TRUE(c.check.ClinetVersionMd5(true));
    EXPECT_EQ(c.info.Modinfo().CoCosPcFristZipVer, "3.1.4");
    // The package URL is base, suffix and "Qorcocos.zip", followed by the "?t=42" time query set
    // in the constructor.
    EXPECT_EQ(c.addresses.FGameClientUrl, qordev.url("/cocos/s12/Qorcocos.zip?t=42"));
    EXPECT_EQ(c.addresses.FEngineUrl, "");
    const QList<QJsonObject> requests = qordev.requests("/cocos/s12/md5.txt");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(c.dialogs.boxes.isEmpty());
}

// Nothing is asked and nothing changes for the Velto client, or without a suffix.
TEST(ClinetVersionMd5, NothingToCheck) {
    QordevRunner qordev;
    const struct {
        bool cocos;
        const char* suffix;
    } cases[] = {{false, "s12"}, {true, ""}, {true, "null"}};
    for (const auto& k : cases) {
        Check c(qordev.url("/cocos/"), QString::fromLatin1(k.suffix));
        EXPECT_FALSE(c.check.ClinetVersionMd5(k.cocos)) << k.suffix;
        EXPECT_EQ(c.info.Modinfo().CoCosPcFristZipVer, "previous");
        EXPECT_EQ(c.addresses.FGameClientUrl, "previous package");
        EXPECT_EQ(c.addresses.FEngineUrl, "previous engine");
    }
    // No case sent any request to the server.
    EXPECT_TRUE(qordev.requests().isEmpty());
}

TEST(ClinetVersionMd5, VersionFilesThatDoNotServe) {
    DocumentServer server({{"/c/empty/md5.txt", "{}"}, {"/c/text/md5.txt", "version 3"}});
    const struct {
        const char* suffix;
        bool read;
        bool box;
    } cases[] = {
        {"empty", true, false}, // no "cocospcver": an empty version, which differs from any
        {"text", false, false}, // not JSON: silently nothing
        {"missing", false, true},
    };
    for (const auto& k : cases) {
        Check c(server.url("/c/"), QString::fromLatin1(k.suffix));
        // "empty" returns true with the version "" and a package URL, while "text" and "missing"
        // return false.
        EXPECT_EQ(c.check.ClinetVersionMd5(true), k.read) << k.suffix;
        EXPECT_EQ(c.info.Modinfo().CoCosPcFristZipVer, k.read ? "" : "previous") << k.suffix;
        // Where the check fails, the package URL is cleared rather than kept at "previous".
        // FEngineUrl is cleared in every case.
        EXPECT_EQ(c.addresses.FGameClientUrl,
                  k.read ? server.url("/c/empty/Qorcocos.zip?t=42") : QString())
            << k.suffix;
        EXPECT_EQ(c.addresses.FEngineUrl, "");
        // Only the file the server does not serve shows an error box.
        ASSERT_EQ(c.dialogs.boxes.size(), k.box ? 1 : 0) << k.suffix;
        if (k.box) {
            EXPECT_EQ(c.dialogs.boxes[0].text, u"当前版本存在资源！");
            EXPECT_EQ(c.dialogs.boxes[0].caption, u"异常code1");
            EXPECT_EQ(c.dialogs.boxes[0].icon, IDialogs::Icon::Error);
        }
    }
}
