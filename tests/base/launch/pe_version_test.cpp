/*
 * Checks reading FileDescription and FileVersion from the version resource of Windows executables.
 * readPeVersionTexts returns both texts or an error, and GetFileDescription and GetFileVersion
 * give the same texts, or empty strings for a file that is not a program. The fixtures cover 32-
 * and 64-bit programs, a translated string table, and programs with no version or no resources,
 * which give empty texts rather than errors. Damaged and truncated copies are read from memory
 * buffers to check that the parser fails rather than reading past the data.
 */
#include "launch/pe_version.h"

#include "damage.h"
#include "qstring_printer.h"
#include "test_paths.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Builds the path of a file in the PE fixtures folder of the source tree.
QString fixture(const char* name) {
    return qor::test::sourcePath(QStringLiteral("tests/fixtures/pe/")) + QLatin1String(name);
}

QByteArray fixtureBytes(const char* name) {
    QFile file(fixture(name));
    // Gives an empty array when the file cannot be opened, which the damage test treats as a setup
    // failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PeVersion, FixturesMadeByTheResourceCompiler) {
    const struct {
        const char* file;
        const char16_t* description;
        const char16_t* version;
    } cases[] = {
        {"normal-x64.exe", u"Qor Velto", u"1.2.3.4"},
        {"normal-x86.exe", u"Qor velto engine", u"1.0.2"},
        // The first translation (080404b0) wins over the first string table (040904b0).
        {"chinese.exe", u"游戏登陆器", u"2.0.10.0"},
        {"no-version.exe", u"", u""},
        {"no-resources.exe", u"", u""},
    };
    for (const auto& c : cases) {
        const Result<PeVersionTexts> texts = readPeVersionTexts(fixture(c.file));
        ASSERT_TRUE(texts) << c.file << ": " << texts.error().toStdString();
        EXPECT_EQ(texts->FileDescription, QString::fromUtf16(c.description)) << c.file;
        EXPECT_EQ(texts->FileVersion, QString::fromUtf16(c.version)) << c.file;
        EXPECT_EQ(GetFileDescription(fixture(c.file)), QString::fromUtf16(c.description));
        EXPECT_EQ(GetFileVersion(fixture(c.file)), QString::fromUtf16(c.version));
    }
}

TEST(PeVersion, FilesThatAreNoProgram) {
    // A non-PE file, a missing path and a source file each give an error that carries a message.
    for (const char* name : {"not-pe.exe", "missing.exe", "entry.c"}) {
        const Result<PeVersionTexts> texts = readPeVersionTexts(fixture(name));
        EXPECT_FALSE(texts) << name;
        EXPECT_FALSE(texts.error().isEmpty());
        EXPECT_EQ(GetFileDescription(fixture(name)), QString());
    }
}

TEST(PeVersion, DamagedProgramsNeverCrashOrReadOutsideTheFile) {
    for (const char* name : {"normal-x64.exe", "normal-x86.exe", "chinese.exe"}) {
        const QByteArray good = fixtureBytes(name);
        ASSERT_FALSE(good.isEmpty()) << name;
        int failures = 0;
        // Only requires at least one variant to fail; reading all of them without crashing is the
        // other half of the check.
        for (QByteArray bytes : test::damagedVariants(good, 600, 17)) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            failures += readPeVersionTexts(buffer).ok() ? 0 : 1;
        }
        EXPECT_GT(failures, 0) << name;
    }
    // A cut anywhere inside the version resource fails instead of reading past it.
    const QByteArray good = fixtureBytes("chinese.exe");
    // Locates the UTF-16 text VS_V, where the version resource's key begins, so the cuts fall
    // inside that resource.
    const qsizetype resource = good.indexOf(QByteArrayView("V\0S\0_\0V", 7));
    ASSERT_GT(resource, 0);
    // Cuts every 5 bytes across 0x200 bytes from that point; each truncated copy must give an
    // error.
    for (qsizetype cut = resource; cut < resource + 0x200; cut += 5) {
        QByteArray bytes = good.left(cut);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_FALSE(readPeVersionTexts(buffer)) << cut;
    }
}
