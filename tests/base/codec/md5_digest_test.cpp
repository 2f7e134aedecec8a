/*
 * Checks the MD5 helpers against Qt's own MD5. Texts are hashed in their code-page bytes, files
 * are hashed whole at any size, and a missing path or a directory yields no value.
 */
#include "codec/ansi_text.h"
#include "codec/md5_digest.h"
#include "qstring_printer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;

TEST(Md5, TextsInTheAnsiCodePage) {
    // RFC 1321 appendix A.5.
    EXPECT_EQ(MD5String(u""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5String(u"abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(MD5String(u"message digest"), "F96B697D7CB7938D525A2F31AAF161D0");
    const QString chinese = QStringLiteral("电信一区");
    // The expected value hashes the GBK bytes, so MD5String must convert to that code page before
    // hashing and print upper-case hex.
    EXPECT_EQ(MD5String(chinese),
              QCryptographicHash::hash(toGbk(chinese), QCryptographicHash::Md5).toHex().toUpper());
}

TEST(Md5, FilesOfAnySizeAndFilesThatCannotBeRead) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        qsizetype size;
    } files[] = {{"empty", 0}, {"small", 1000}, {"several-chunks", (3 << 20) + 7}};
    for (const auto& f : files) {
        QByteArray content(f.size, '\0');
        for (qsizetype i = 0; i < f.size; ++i)
            content[i] = char(i * 7 + i / 4096);
        const QString path = dir.filePath(QLatin1String(f.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // valueOr({}) turns a failed read into an empty text, which can never equal a 32-digit hex
        // digest.
        EXPECT_EQ(MD5File(path).valueOr({}),
                  QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex().toUpper())
            << f.name;
    }
    EXPECT_FALSE(MD5File(dir.filePath("missing")));
    EXPECT_FALSE(MD5File(dir.path()));
}
