// The version test and the version record file.
#include "codec/ansi_text.h"
#include "package_fixture.h"
#include "qstring_printer.h"
#include "update/version_record.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;

TEST(CheckVersionNeedUpate, ComparesEachListedPartWithTheInstalledOneAtItsPosition) {
    const struct {
        const char* installed;
        const char* listed;
        bool needs;
    } cases[] = {
        {"", "1.0", true},                            // nothing installed
        {"", "", false},                              // nothing listed
        {"1.0", "", false},                           //
        {"1.0", "1.0", false},                        //
        {"1.5", "2.0", true},                         //
        {"2.0", "1.5", true},                         // per position: 0 < 5
        {"1.10", "1.9", false}, {"1", "1.0.1", true}, // a missing installed part counts as 0
        {"1.0.1", "1", false},                        //
        {"a.b", "1", true},                           // not a number: 0
        {"3", "2..1", true},    // an empty listed part is skipped, the third compared
        {"1.x", "1.0", false},  //
        {" 2", "2", false},     // blanks around a number
        {"1.0", "1.0.0", false} //
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckVersionNeedUpate(c.installed, c.listed, false), c.needs)
            << c.installed << " against " << c.listed;
        EXPECT_FALSE(CheckVersionNeedUpate(c.installed, c.listed, true)); // the Cocos client
    }
}

TEST(VersionRecord, IsOneJsonLineInTheAnsiCodePage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kVersionRecordName.toString());
    EXPECT_FALSE(readVersionRecord(path)->has_value()); // missing: nothing installed

    const TVersionRecord record{"2.0.1", "2.0.7", QStringLiteral("测试")};
    ASSERT_TRUE(writeVersionRecord(path, record));
    const QByteArray bytes = test::readBytes(path);
    EXPECT_TRUE(bytes.endsWith("}\r\n")) << bytes.toStdString();
    EXPECT_EQ(bytes.count('\n'), 1);
    EXPECT_TRUE(bytes.contains(toAnsi(u"测试"))) << bytes.toStdString();
    const std::optional<TVersionRecord> read = *readVersionRecord(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, "2.0.1");
    EXPECT_EQ(read->FPathVersion, "2.0.7");
    EXPECT_EQ(read->cocospcver, QStringLiteral("测试"));

    // Member order and other members do not matter; missing members read as empty.
    test::writeBytes(path, R"({"cocospcver":"5","x":1,"version":"1"})");
    EXPECT_EQ((*readVersionRecord(path))->version, "1");
    EXPECT_EQ((*readVersionRecord(path))->FPathVersion, "");
    EXPECT_EQ((*readVersionRecord(path))->cocospcver, "5");

    for (const QByteArray& damaged :
         {QByteArray("{\"version\":"), QByteArray("[1]"), QByteArray("\xff\xfe garbage", 10)}) {
        test::writeBytes(path, damaged);
        EXPECT_FALSE(readVersionRecord(path)) << damaged.toStdString();
    }
}
