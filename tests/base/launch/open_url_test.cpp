#include "launch/open_url.h"

#include "qstring_printer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qor;

TEST(OpenUrl, AddressesAreEncodedAndOnlyWebPagesPass) {
    const struct {
        QString url;
        QString encoded;
    } cases[] = {
        {"https://u.example/reg?gameid=77&appid=1001&ID=00-1A-2B&channel=渠道",
         "https://u.example/reg?gameid=77&appid=1001&ID=00-1A-2B&channel=%E6%B8%A0%E9%81%93"},
        {"HTTP://Example.com/a b\"c", "http://example.com/a%20b%22c"},
        {" http://h/ ", "http://h/"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"http:///nohost", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodedWebAddress(c.url), c.encoded) << c.url.toStdString();
    // OpenURL returns false for an address the encoder refuses.
    EXPECT_FALSE(OpenURL("file:///etc/passwd"));
}

// The skin's links are the publisher's: other schemes and a bare "www." pass, never a local
// file or a program.
TEST(OpenUrl, SkinLinksMayUseTheShellsSchemesButNoLocalFile) {
    const struct {
        QString url;
        QString address;
    } cases[] = {
        {"mailto:gm@example.com", "mailto:gm@example.com"},
        {"www.example.com/kf", "http://www.example.com/kf"},
        {"tencent://message/?uin=10001&Site=kf", "tencent://message/?uin=10001&Site=kf"},
        {"https://pay.example/充值", "https://pay.example/%E5%85%85%E5%80%BC"},
        {"file:///C:/Windows/system32/calc.exe", ""},
        {"C:\\Windows\\calc.exe", ""},
        {"\\\\server\\share\\setup.exe", ""},
        {"calc.exe", ""},
        {"javascript:alert(1)", ""},
        {"shell:startup", ""},
        {"ms-msdt:/id PCWDiagnostic", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skinAddress(c.url), c.address) << c.url.toStdString();
    // OpenSkinAddress likewise returns false when skinAddress gives nothing.
    EXPECT_FALSE(OpenSkinAddress("file:///etc/passwd"));
}

#ifndef Q_OS_WIN
// The system's handler (here a stand-in xdg-open) gets the encoded address.
TEST(OpenUrl, TheBrowserGetsTheEncodedAddress) {
    QTemporaryDir dir;
    const QString record = dir.filePath("opened");
    QFile script(dir.filePath("xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its first argument to the record file.
    script.write(("#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + record + "'\n").toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // PATH is restored right after the call, so other tests do not find this script.
    qputenv("PATH", dir.path().toUtf8() + ":" + path);
    const bool opened = OpenURL("https://u.example/p?name=中 文");
    qputenv("PATH", path);
    ASSERT_TRUE(opened);
    QFile seen(record);
    const QDeadlineTimer deadline(20000);
    // The handler may finish after OpenURL returns, so the test polls for up to 20 seconds until
    // the record has content.
    while (!(seen.exists() && seen.size() > 0) && !deadline.hasExpired())
        QThread::msleep(50);
    ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
    // The space and both characters are percent-encoded as UTF-8.
    EXPECT_EQ(seen.readAll(), "https://u.example/p?name=%E4%B8%AD%20%E6%96%87\n");
}
#endif
