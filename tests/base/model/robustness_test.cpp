// Damaged, oddly shaped and very large documents: the loaders either load or raise their own
// error, and never crash.
#include "model_fixture.h"

#include "model/load_error.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace qor;
using namespace qor::test;

namespace {

// A small edition document whose values the robustness tests replace one at a time.
const char* kEdition = R"({"resURL": "r", "urlsuffix": 1, "resUrl_pc": "p", "cocospc": 1,
  "modData": [{"id": "1", "srvlist": "http://l", "gameid": "7",
    "subMod": [{"id": "2", "logo_mini": {"url": "u", "name": "n"}}]}]})";

// A server list with two groups and two servers, each server tagged for one group.
const char* kServerList = R"({"srvRoot": "root", "resURL_win": "w",
  "serverGroup": [{"name": "A", "tag": 1, "hide": 0}, {"name": "B", "tag": 2}],
  "whitelist": ["1.2.3.4"],
  "custom": {"hideCopyright": 0, "copyright1_pc": "c",
             "agetipsImage": {"visible": 1, "clickTips": "t"}},
  "serverData": [{"srvname": "x", "tag": 1, "mainsrvid": 3, "port": "7000", "state": 5,
                  "proxyport": "1", "srvip": "g", "srvcocospc": 1},
                 {"srvname": "y", "tag": 2, "mainsrvid": 4, "port": 7001, "state": "2"}]})";

// Replacement values of every JSON kind: null, a boolean, fractional, huge and 32-bit-minimum
// numbers, non-empty and empty text, and empty or nested arrays and objects.
const QJsonValue kOddValues[] = {
    QJsonValue(),
    QJsonValue(true),
    QJsonValue(-1.5),
    QJsonValue(1e300),
    QJsonValue(-2147483648.0),
    QJsonValue(QStringLiteral("x")),
    QJsonValue(QString()),
    QJsonValue(QJsonArray()),
    QJsonValue(QJsonArray{QJsonArray{}, 1}),
    QJsonValue(QJsonObject()),
    QJsonValue(QJsonObject{{"tag", QJsonObject{}}}),
};

// Calls `visit` with a copy of `root` in which one value somewhere is replaced, for every
// value and every replacement.
void forEachVariant(const QJsonValue& root, const std::function<void(const QJsonValue&)>& visit) {
    // The whole value is replaced first. Then, for an object or an array, each member is recursed
    // into, with visit wrapped so that the changed member goes back into a copy of its parent, and
    // so on up to the root. Every value at any depth, the root included, yields one variant per
    // odd value.
    for (const QJsonValue& odd : kOddValues)
        visit(odd);
    if (root.isObject()) {
        const QJsonObject object = root.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            forEachVariant(it.value(), [&](const QJsonValue& changed) {
                QJsonObject copy = object;
                copy.insert(it.key(), changed);
                visit(copy);
            });
    } else if (root.isArray()) {
        const QJsonArray array = root.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            forEachVariant(array.at(i), [&](const QJsonValue& changed) {
                QJsonArray copy = array;
                copy.replace(i, changed);
                visit(copy);
            });
    }
}

// Only objects and arrays render as JSON; a root replaced by a scalar becomes a fixed text that is
// not JSON at all.
QString text(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QStringLiteral("oops");
}

// Loads both documents; only the loaders' own error may come out.
void loadBoth(ModelFixture& m, const QString& edition, const QString& list) {
    // The second load gets a fixed address, so a whitelist check can run.
    FixedAddress address("1.2.3.4");
    try {
        // Each load is tried separately, so an error in the first still lets the second run. Any
        // exception other than ModelLoadError escapes and fails the test.
        m.loadEdition(edition);
    } catch (const ModelLoadError&) {
    }
    try {
        m.loadServerList(list, &address);
    } catch (const ModelLoadError&) {
    }
}

} // namespace

TEST(ModelRobustness, EveryValueReplacedByEveryOddValue) {
    int variants = 0;
    for (const char* document : {kEdition, kServerList}) {
        const QJsonValue root = QJsonDocument::fromJson(document).object();
        forEachVariant(root, [&](const QJsonValue& changed) {
            ++variants;
            ModelFixture m;
            const QString changedText = text(changed);
            // The same changed text goes to both loaders, so the edition loader also meets server
            // lists and the reverse.
            loadBoth(m, changedText, changedText);
            // Each of the two servers can appear in at most two groups.
            EXPECT_LE(m.info.ServerList().Count(), 4) << changedText.toStdString();
        });
    }
    // Checks that the walk reached nested values and not just the root's 11 replacements.
    EXPECT_GT(variants, 500);
}

TEST(ModelRobustness, EveryTruncationOfTheDocuments) {
    for (const char* document : {kEdition, kServerList}) {
        const QString whole = QString::fromUtf8(document);
        // Every proper prefix, from empty to one character short, is no complete object, so no
        // server row may appear.
        for (qsizetype size = 0; size < whole.size(); ++size) {
            ModelFixture m;
            loadBoth(m, whole.first(size), whole.first(size));
            EXPECT_EQ(m.info.ServerList().Count(), 0);
        }
    }
}

TEST(ModelRobustness, HugeAndDeepDocuments) {
    ModelFixture m;
    // Nesting far beyond what the parser accepts.
    const QString deep = QString(100000, u'[') + QString(100000, u']');
    const QString deepObject =
        QStringLiteral(R"({"serverGroup": )") + deep + QStringLiteral(R"(, "serverData": []})");
    // The edition loader gets the bare deep array and the server-list loader gets an object that
    // embeds it; both must fail or load without crashing.
    loadBoth(m, deep, deepObject);
    // A long text value and very long numbers.
    const QString longText =
        QStringLiteral(R"({"serverGroup": [{"name": "%1", "tag": 1}],
        "serverData": [{"tag": 1, "srvname": "%1", "port": "%2", "mainsrvid": %3}]})")
            .arg(QString(8 << 20, u'名'), QString(4096, u'9'), QString(300, u'9'));
    loadBoth(m, QString(), longText);
    // The one row keeps the full name, gets port -1 for the unparsable port text, and gets host
    // "s0-": the oversized mainsrvid reads as 0 and the missing srvRoot is empty.
    ASSERT_EQ(m.info.ServerList().Count(), 1);
    EXPECT_EQ(m.info.ServerList().GetItem(0)->FDisplayName.size(), 8 << 20);
    EXPECT_EQ(m.info.ServerList().GetItem(0)->FPort, -1);
    EXPECT_EQ(m.info.ServerList().GetItem(0)->FHost, "s0-");

    // Many groups that all share one tag: every group lists every server.
    QJsonArray groups;
    QJsonArray servers;
    // 300 groups and 300 servers all share tag 1, so each group lists every server and the flat
    // list holds 300 * 300 = 90000 rows.
    for (int i = 0; i < 300; ++i) {
        groups.append(QJsonObject{{"name", QString::number(i)}, {"tag", 1}});
        servers.append(QJsonObject{{"srvname", QString::number(i)}, {"tag", 1}});
    }
    ModelFixture many;
    loadBoth(many, QString(), text(QJsonObject{{"serverGroup", groups}, {"serverData", servers}}));
    EXPECT_EQ(many.info.ServerList().Count(), 300 * 300);
}
