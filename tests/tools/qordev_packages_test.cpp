// qordev's client packages: ranges, validators and the faults a test orders per request.
#include "process_runner.h"
#include "qordev_runner.h"
#include "qstring_printer.h"
#include "test_paths.h"

#include <httplib.h>

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using qor::test::QordevRunner;

namespace {

// A package of `size` bytes whose every byte tells its offset (and the version) apart.
QByteArray content(qsizetype size, char version) {
    // QByteArray::Uninitialized is enough here because the loop writes every byte before the array
    // is returned.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251 + version) & 0xFF);
    return bytes;
}

// Returns the full path that goes into the versions list. If the open fails, the test is marked as
// failed but the path is still returned, so the case fails later on the answer instead of stopping
// here.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(QLatin1StringView(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// What one GET returned. A header the answer lacked stays an empty string, since get_header_value
// defaults to "".
struct Answer {
    int status = 0; // 0: the connection broke off
    std::string contentRange;
    std::string etag;
    std::string body;
};

// Always asks for /p, the one path these tests configure. The content receiver appends each chunk
// as it arrives, so bytes that came before a broken connection stay in body even when no result
// comes back.
Answer get(const QordevRunner& dev, const httplib::Headers& headers) {
    httplib::Client client("127.0.0.1", dev.port());
    Answer answer;
    httplib::Result result = client.Get("/p", headers, [&](const char* data, size_t length) {
        answer.body.append(data, length);
        return true;
    });
    // With no result, status stays 0 and both headers stay empty.
    if (result) {
        answer.status = result->status;
        answer.contentRange = result->get_header_value("Content-Range");
        answer.etag = result->get_header_value("ETag");
    }
    return answer;
}

// A length of -1 takes everything from `from` to the end, as QByteArray::mid does.
std::string slice(const QByteArray& bytes, qsizetype from, qsizetype length = -1) {
    return bytes.mid(from, length).toStdString();
}

} // namespace

TEST(QordevPackages, AnswersRangesAsADownloadHostDoes) {
    QTemporaryDir dir;
    const QByteArray v1 = content(5000, 1);
    QordevRunner dev(
        {{"packages",
          QJsonObject{{"/p", QJsonObject{{"versions", QJsonArray{writeFile(dir, "v1", v1)}}}}}}});
    // A plain GET must bring the whole file with 200 and an ETag. The ETag is reused below as the
    // matching If-Range value.
    const Answer whole = get(dev, {});
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, v1.toStdString());
    EXPECT_FALSE(whole.etag.empty());
    const std::string etag = whole.etag;

    const struct {
        httplib::Headers headers;
        int status;
        std::string contentRange;
        std::string body;
    } cases[] = {
        {{{"Range", "bytes=1000-"}}, 206, "bytes 1000-4999/5000", slice(v1, 1000)},
        {{{"Range", "bytes=10-19"}}, 206, "bytes 10-19/5000", slice(v1, 10, 10)},
        {{{"Range", "bytes=-5"}}, 206, "bytes 4995-4999/5000", slice(v1, 4995)},
        {{{"Range", "bytes=4999-"}}, 206, "bytes 4999-4999/5000", slice(v1, 4999)},
        {{{"Range", "bytes=5000-"}}, 416, "bytes */5000", ""},
        {{{"Range", "bytes=1000-"}, {"If-Range", etag}},
         206,
         "bytes 1000-4999/5000",
         slice(v1, 1000)},
        {{{"Range", "bytes=1000-"}, {"If-Range", "\"other\""}}, 200, "", v1.toStdString()},
        {{{"Range", "bytes=0-1,5-6"}}, 200, "", v1.toStdString()},
    };
    // The value of the first header in key order labels the case that fails.
    for (const auto& c : cases) {
        const Answer answer = get(dev, c.headers);
        EXPECT_EQ(answer.status, c.status) << c.headers.begin()->second;
        EXPECT_EQ(answer.contentRange, c.contentRange) << c.headers.begin()->second;
        EXPECT_EQ(answer.body, c.body) << c.headers.begin()->second;
    }
}

TEST(QordevPackages, FaultsComeInTheOrderTheTestGaveThem) {
    QTemporaryDir dir;
    // Two files of equal size whose bytes differ at every offset, so a body from the wrong version
    // can never pass as the right one.
    const QByteArray v1 = content(5000, 1);
    const QByteArray v2 = content(5000, 2);
    // Each request to /p takes the next fault in this order. The seventh request, past the end of
    // the list, gets none.
    const QJsonArray faults{
        QJsonObject{{"cut_at", 1234}},   QJsonObject{{"ignore_range", true}},
        QJsonObject{{"range_shift", 3}}, QJsonObject{{"total_shift", 1}},
        QJsonObject{{"version", 1}},     QJsonObject{{"stall_at", 100}, {"stall_ms", 10}},
    };
    QordevRunner dev(
        {{"packages",
          QJsonObject{{"/p", QJsonObject{{"versions", QJsonArray{writeFile(dir, "v1", v1),
                                                                 writeFile(dir, "v2", v2)}},
                                         {"faults", faults}}}}}});
    const httplib::Headers range{{"Range", "bytes=1000-"}};
    // cut_at 1234 ends the connection after 1234 bytes of the body. No status reaches the client,
    // yet those first bytes arrive.
    const Answer cut = get(dev, {});
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(cut.body, slice(v1, 0, 1234));
    // ignore_range answers the ranged request as if it had no Range header: 200 with the whole
    // file.
    const Answer ignored = get(dev, range);
    EXPECT_EQ(ignored.status, 200);
    EXPECT_EQ(ignored.body, v1.toStdString());
    // range_shift 3 moves the start. The request asks for 1000, and the answer both states and
    // sends from 1003.
    const Answer shifted = get(dev, range);
    EXPECT_EQ(shifted.contentRange, "bytes 1003-4999/5000");
    EXPECT_EQ(shifted.body, slice(v1, 1003));
    // total_shift 1 changes only the stated total, from 5000 to 5001. The range itself stays
    // 1000-4999.
    EXPECT_EQ(get(dev, range).contentRange, "bytes 1000-4999/5001");
    // version 1 selects the second entry of versions, so the body comes from v2 and the ETag
    // differs from the one sent with v1.
    const Answer changed = get(dev, range);
    EXPECT_EQ(changed.body, slice(v2, 1000));
    EXPECT_NE(changed.etag, cut.etag);
    // stall_at 100 with stall_ms 10 pauses after 100 bytes. The whole body still arrives, now from
    // v2.
    const Answer stalled = get(dev, {}); // a short silence, then the rest
    EXPECT_EQ(stalled.body, v2.toStdString());
    EXPECT_EQ(get(dev, {}).body, v2.toStdString()); // the change stays

    // The log counts all seven requests, including the one that was cut off.
    EXPECT_EQ(dev.requests("/p").size(), 7);
}

TEST(QordevPackages, RefusesAMalformedSection) {
    QTemporaryDir dir;
    const QString file = writeFile(dir, "v1", "x");
    const struct {
        QJsonValue section;
        const char* reason;
    } cases[] = {
        {QJsonArray{}, "packages must be an object"},
        {QJsonObject{{"p", QJsonObject{{"versions", QJsonArray{file}}}}}, "begins with \"/\""},
        {QJsonObject{{"/p", QJsonObject{{"versions", QJsonArray{}}}}}, "needs at least one file"},
        {QJsonObject{{"/p", QJsonObject{{"versions", QJsonArray{dir.filePath("none")}}}}},
         "is no file"},
        {QJsonObject{{"/p", QJsonObject{{"versions", QJsonArray{file}}, {"etag", 1}}}},
         "etag must be true or false"},
        {QJsonObject{{"/p", QJsonObject{{"versions", QJsonArray{file}},
                                        {"faults", QJsonArray{QJsonObject{{"cut", 5}}}}}}},
         "unknown key \"cut\""},
        {QJsonObject{{"/p", QJsonObject{{"versions", QJsonArray{file}},
                                        {"faults", QJsonArray{QJsonObject{{"version", 1}}}}}}},
         "names no version"},
    };
    // The same configuration file is rewritten for each case. Truncate drops any longer text left
    // by the previous case.
    for (const auto& c : cases) {
        QFile config(dir.filePath("qordev.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(QJsonDocument(QJsonObject{{"packages", c.section}}).toJson());
        config.close();
        // A refused section makes qordev end with code 2 and the reason on stderr. The one-second
        // bound only matters if it started serving instead.
        const test::ToolRun run = test::runTool(qor::test::builtProgram("qordev"),
                                                {"--config", config.fileName(), "--seconds", "1"});
        EXPECT_EQ(run.exitCode, 2) << c.reason;
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
    }
}
