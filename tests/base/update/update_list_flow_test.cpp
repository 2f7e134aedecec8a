/*
 * Tests UpdateList::DoUpdate against a local qordev server, plus the functions that sign and check
 * an update list. Launcher bundles a temporary folder, a TServerInfo, the addresses, a recording
 * status line and the flow, which is built on all of them. The cases cover a header-only read
 * followed by full reads, a failed request giving one error line, a wait bounded by setWaitMs
 * while window events keep running, and lists taken only with a valid signature when a public key
 * is given.
 */
#include "update/update_list.h"

#include "common/status_line.h"
#include "model/t_server_info.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "update/update_addresses.h"
#include "update/update_list_signature.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Keeps each line's type and text in order, so tests can count the lines and check them.
class RecordingStatusLine : public IStatusLine {
public:
    void Print(TMessageType type, const QString& message) override {
        lines.append({type, message});
    }
    QList<std::pair<TMessageType, QString>> lines;
};

// A minimal list: FirstVer, DatVerMD5 "D1" and the entries array.
QJsonObject list(const QString& firstVer, const QJsonArray& items = {}) {
    return QJsonObject{{"FirstVer", firstVer}, {"DatVerMD5", "D1"}, {"UpdateItem", items}};
}

// The MD5 doubles as the served path and the file name. DownType 1 is a background entry, which
// reading the list does not record as seen.
QJsonObject entry(const QString& md5) {
    return QJsonObject{
        {"Md5", md5}, {"Url", "http://cdn.example/" + md5}, {"FileName", md5}, {"DownType", 1}};
}

// One launcher folder, one model, one flow.
struct Launcher {
    QTemporaryDir dir;
    TServerInfo info;
    UpdateAddresses addresses;
    RecordingStatusLine status;
    // Members are built in declaration order, so dir, info, addresses and status all exist before
    // flow is built from them.
    UpdateList flow;

    explicit Launcher(const QString& address, const QString& updateKey = QString())
        : flow(info, addresses, status, dir.path(), updateKey) {
        addresses.updateListUrl = address;
    }
    QByteArray dirMd5() const {
        QFile file(flow.dirMd5Path());
        // A missing file reads as empty, so "no file" and "empty file" both compare equal to "".
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// An address where nothing listens.
QString closedAddress() {
    QTcpServer server;
    // The port is taken from a listening server that is destroyed on return, which closes the port
    // before the address is used.
    server.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1/list.json").arg(server.serverPort());
}

} // namespace

TEST(DoUpdate, TheHeaderFirstThenTheEntries) {
    QordevRunner qordev(
        {{"update", QJsonObject{{"list", list("2.0.0", {entry("AAAA"), entry("BBBB")})}}}});
    Launcher launcher(qordev.url("/update/list.json"));
    // A header-only read sets FirstVer and DatVerMD5 but takes no entry.
    launcher.flow.DoUpdate(true);
    EXPECT_EQ(launcher.info.FFirstVer, "2.0.0");
    EXPECT_EQ(launcher.info.FDatVerMD5, "D1");
    EXPECT_EQ(launcher.info.UpdateItems().Count(), 0);
    EXPECT_EQ(launcher.dirMd5(), "");
    launcher.flow.DoUpdate(false);
    EXPECT_EQ(launcher.info.UpdateItems().Count(), 2);
    EXPECT_EQ(launcher.dirMd5(), "") << "system files are recorded once installed";
    launcher.flow.DoUpdate(false);
    EXPECT_EQ(launcher.info.UpdateItems().Count(), 2) << "each entry is taken once";
    EXPECT_TRUE(launcher.status.lines.isEmpty());
    // Each of the three calls makes its own request, and success prints nothing.
    EXPECT_EQ(qordev.requests("/update/list.json").size(), 3);
}

TEST(DoUpdate, AFailedRequestIsShownAndChangesNothing) {
    QordevRunner qordev({{"update", QJsonObject{{"status", 404}, {"list", list("2.0.0")}}}});
    for (const QString& address :
         {qordev.url("/update/list.json"), closedAddress(), QStringLiteral("ftp://x/list.json"),
          QStringLiteral("file:///etc/passwd")}) {
        Launcher launcher(address);
        launcher.info.FFirstVer = QStringLiteral("old");
        launcher.flow.DoUpdate(false);
        EXPECT_EQ(launcher.info.FFirstVer, "old") << address.toStdString();
        ASSERT_EQ(launcher.status.lines.size(), 1) << address.toStdString();
        EXPECT_EQ(launcher.status.lines[0].first, mtError);
        EXPECT_EQ(launcher.status.lines[0].second, u"热更列表访问失败...");
    }
}

// The window stays usable during the wait; a list that comes after it is dropped and never
// reaches the model, even while events keep running afterwards.
TEST(DoUpdate, ALateListIsIgnored) {
    QordevRunner qordev(
        {{"update", QJsonObject{{"delay_ms", 1500}, {"list", list("late", {entry("AAAA")})}}}});
    Launcher launcher(qordev.url("/update/list.json"));
    // The 300 ms wait is shorter than the 1500 ms delay, so the list arrives late.
    launcher.flow.setWaitMs(300);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);
    launcher.flow.DoUpdate(false);
    EXPECT_GT(ticks, 3) << "the window's events ran during the wait";

    QElapsedTimer after;
    after.start();
    // Two seconds of event processing give the late reply time to arrive. It must still change
    // nothing and print nothing.
    while (after.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(launcher.info.FFirstVer, "");
    EXPECT_EQ(launcher.info.UpdateItems().Count(), 0);
    EXPECT_EQ(launcher.dirMd5(), "");
    EXPECT_TRUE(launcher.status.lines.isEmpty());

    // With the launcher's own wait it arrives in time.
    Launcher patient(qordev.url("/update/list.json"));
    // The default wait is long enough for the 1500 ms delay.
    patient.flow.DoUpdate(false);
    EXPECT_EQ(patient.info.FFirstVer, "late");
}

// A window event that runs on past the end of the wait (a modal box, say) does not let a list
// that came after the wait through.
TEST(DoUpdate, AListThatComesWhileAnEventHoldsTheWaitIsLate) {
    QordevRunner qordev({{"update", QJsonObject{{"delay_ms", 600}, {"list", list("late")}}}});
    Launcher launcher(qordev.url("/update/list.json"));
    launcher.flow.setWaitMs(300);
    // The nested event loop starts 50 ms into the wait and runs for 1500 ms, past both the 300 ms
    // wait and the 600 ms reply.
    QTimer::singleShot(50, [] {
        QEventLoop modal;
        QTimer::singleShot(1500, &modal, &QEventLoop::quit);
        modal.exec();
    });
    launcher.flow.DoUpdate(false);
    EXPECT_EQ(launcher.info.FFirstVer, "");
}

TEST(DoUpdate, ASignedListIsTakenOnlyWithItsSignature) {
    const QString key = newUpdateSigningKey();
    const QString publicKey = *updatePublicKey(key);
    const struct {
        const char* signature;
        bool taken;
    } cases[] = {{"good", true}, {"bad", false}, {"none", false}};
    for (const auto& c : cases) {
        // The server signs the list with key and serves a good, a bad or no signature. Only the
        // good one is taken, and each rejection gives one status line.
        QordevRunner qordev({{"update", QJsonObject{{"list", list("signed")},
                                                    {"sign_key", key},
                                                    {"signature", c.signature}}}});
        Launcher launcher(qordev.url("/update/list.json"), publicKey);
        launcher.flow.DoUpdate(false);
        EXPECT_EQ(launcher.info.FFirstVer, c.taken ? "signed" : "") << c.signature;
        EXPECT_EQ(launcher.status.lines.size(), c.taken ? 0 : 1) << c.signature;
    }
    // Without a key, a signature is not asked for.
    QordevRunner unsigned_({{"update", QJsonObject{{"list", list("plain")}}}});
    Launcher launcher(unsigned_.url("/update/list.json"));
    launcher.flow.DoUpdate(false);
    EXPECT_EQ(launcher.info.FFirstVer, "plain");
    // Without a key the flow never requests the list address with ".sig" appended.
    EXPECT_TRUE(unsigned_.requests("/update/list.json.sig").isEmpty());
}

TEST(UpdateListSignature, VerifiesExactlyTheSignedBytes) {
    const QString key = newUpdateSigningKey();
    const QString publicKey = *updatePublicKey(key);
    const QByteArray body = R"({"FirstVer": "1"})";
    const QByteArray signature = *signUpdateList(body, key);
    EXPECT_TRUE(verifyUpdateList(body, signature, publicKey));
    // Whitespace around the signature is ignored.
    EXPECT_TRUE(verifyUpdateList(body, " " + signature + "\r\n", publicKey));
    // A single byte added to the body makes the signature fail.
    EXPECT_FALSE(verifyUpdateList(body + " ", signature, publicKey));
    EXPECT_FALSE(verifyUpdateList(body, signature, *updatePublicKey(newUpdateSigningKey())));
    // A signature that is not base64, a truncated signature and a public key string that is not
    // accepted all fail, and that key string is also refused by updatePublicKey.
    EXPECT_FALSE(verifyUpdateList(body, "not base64 at all", publicKey));
    EXPECT_FALSE(verifyUpdateList(body, signature.left(40), publicKey));
    EXPECT_FALSE(verifyUpdateList(body, signature, QStringLiteral("c2hvcnQ=")));
    EXPECT_FALSE(updatePublicKey(QStringLiteral("c2hvcnQ=")));
    // Signing with an empty key gives no signature.
    EXPECT_FALSE(signUpdateList(body, QString()));
}
