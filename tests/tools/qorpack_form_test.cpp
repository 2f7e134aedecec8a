/*
 * Runs the built qorpack program as a separate process on files in temporary folders and checks
 * its form, dat and skin commands against the library's own readers. A text skin that points at
 * picture files is compiled, read back with readForm, printed, and compiled again from the printed
 * text. The same skin is built into a dat file and extracted, then rebuilt from the extracted
 * text; skinStreamOf decodes both skin blocks so they can be compared byte for byte. A table of
 * bad inputs checks each exit status and the single stderr line, and the demo skin is built and
 * read with ReadSkin.
 */
#include "dat_fixture.h"
#include "process_runner.h"

#include "datfile/skin_block.h"
#include "form/form_reader.h"
#include "form/picture_data.h"
#include "form/skin_reader.h"
#include "test_paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

// Each call starts a new qorpack process and waits for it, so every command sees only what earlier
// steps left on disk.
ToolRun runQorpack(const QStringList& args) {
    return runTool(qor::test::builtProgram("qorpack"), args);
}

// A missing file records a test failure but still returns, with whatever readAll gives on an
// unopened file, so the caller's comparison fails too rather than the test stopping.
QByteArray readExisting(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The explicit sizes keep the embedded zero bytes, which the char-pointer constructor would stop
// at: 23 bytes for kPng and 14 for kGif.
const QByteArray kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR-one", 23);
const QByteArray kGif("GIF89a\x02\0\x02\0-two", 14);

// A skin text with picture files, a picture in a form of another tool (a GIF without its
// length) and Chinese captions.
const char kSkinText[] = R"(object MainForm: TMainForm
  ClientWidth = 640
  Caption = '青云志'
  object Back: TuImage
    Picture.Data = @'images/back.png'
  end
  object Start: TuStartBtton
    Picture.Data = @'images/start.gif'
    PictureHot.Data = @'images/back.png'
    PictureDown.Data = {0954474946496D616765474946383961020002002D74776F}
  end
  object Status: TuInfLable
    Caption = '就绪'
  end
  object Logo: TuImage
    Picture.Data = !bin @'images/back.png'
  end
end
)";

// Prefixes the image with its size as a 4-byte little-endian count; for kGif (14 bytes) that is 0E
// 00 00 00 followed by the 14 image bytes.
QByteArray sized(const QByteArray& image) {
    QByteArray size(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(image.size()), size.data());
    return size + image;
}

// Reads the dat header, then the skin block, then decodes it; a failure at any step gives an empty
// array, and the EXPECTs record the first two kinds of failure.
QByteArray skinStreamOf(const QString& datPath) {
    QFile dat(datPath);
    EXPECT_TRUE(dat.open(QIODevice::ReadOnly));
    const Result<DatFileInfo> info = readDatFile(dat);
    EXPECT_TRUE(info) << info.error().toStdString();
    // fail(info.error()) carries the header error forward, so readSkinBlock is only reached with a
    // valid DatFileInfo.
    const Result<QByteArray> block = info ? readSkinBlock(dat, *info) : fail(info.error());
    return block ? decodeSkinBlock(*block).valueOr(QByteArray()) : QByteArray();
}

// The skin text refers to images/back.png and images/start.gif, so the images go in an images
// folder next to main.txt; with folder "." everything lands directly in the temporary folder.
void writeSkinFiles(const QTemporaryDir& dir, const QString& folder) {
    QDir(dir.path()).mkpath(folder + "/images");
    writeFile(dir.filePath(folder + "/images/back.png"), kPng);
    writeFile(dir.filePath(folder + "/images/start.gif"), kGif);
    writeFile(dir.filePath(folder + "/main.txt"), kSkinText);
}

} // namespace

// Compiling the printed text must give exactly the first binary, so print has to keep every
// property, including the embedded pictures and the Chinese captions.
TEST(QorpackForm, CompileAndPrintRoundTrip) {
    QTemporaryDir dir;
    writeSkinFiles(dir, ".");

    const ToolRun compile =
        runQorpack({"form", "compile", dir.filePath("main.txt"), "-o", dir.filePath("main.bin")});
    ASSERT_EQ(compile.exitCode, 0) << compile.err.toStdString();
    const QByteArray binary = readExisting(dir.filePath("main.bin"));
    // TPF0 is the four-byte signature every binary form stream here begins with.
    ASSERT_TRUE(binary.startsWith("TPF0"));
    // children[0] is Back and children[1] is Start, in the order the objects appear in kSkinText.
    const FormReadResult read = readForm(binary);
    ASSERT_TRUE(read.ok());
    // Picture files are stored in the platform's picture form, as its own tools store them.
    EXPECT_EQ(read.root.children[0].property(u"Picture.Data")->bytes(), "\x09TPngImage" + kPng);
    // Both stored forms begin with a 0x09 byte, which matches the nine characters of each class
    // name. The GIF, unlike the PNG, also gets the 4-byte size from sized().
    EXPECT_EQ(read.root.children[1].property(u"Picture.Data")->bytes(),
              "\x09TGIFImage" + sized(kGif));
    EXPECT_EQ(read.root.property(u"Caption")->toString(), u"青云志");

    const ToolRun print = runQorpack({"form", "print", dir.filePath("main.bin")});
    ASSERT_EQ(print.exitCode, 0) << print.err.toStdString();
    // Chinese text prints readable.
    EXPECT_TRUE(print.out.contains("Caption = '青云志'")) << print.out.toStdString();
    EXPECT_TRUE(print.out.contains("Caption = '就绪'"));
    // Print output is written back to disk so it can be fed to compile like a hand-written text.
    writeFile(dir.filePath("printed.txt"), print.out);
    ASSERT_EQ(runQorpack(
                  {"form", "compile", dir.filePath("printed.txt"), "-o", dir.filePath("again.bin")})
                  .exitCode,
              0);
    EXPECT_EQ(readExisting(dir.filePath("again.bin")), binary);
}

// The extract step must turn embedded pictures back into files named after object and property,
// and rewrite the text to point at them.
TEST(QorpackForm, DatBuildTakesATextSkinAndSkinExtractGivesItBackByteForByte) {
    QTemporaryDir dir;
    writeSkinFiles(dir, "skin");
    // Each build overwrites spec.json; the skin path is relative to the spec's folder, which is
    // the temporary folder holding both skin and out.
    const auto build = [&](const QString& skin, const QString& out) {
        writeFile(
            dir.filePath("spec.json"),
            QJsonDocument(QJsonObject{{"record", QJsonObject{{"Title", "t"}, {"GameId", "1"}}},
                                      {"skin", skin}})
                .toJson());
        const ToolRun run = runQorpack({"dat", "build", dir.filePath("spec.json"), "-o", out});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    };
    build("skin/main.txt", dir.filePath("a.dat"));

    const ToolRun extract =
        runQorpack({"skin", "extract", dir.filePath("a.dat"), "-o", dir.filePath("out")});
    ASSERT_EQ(extract.exitCode, 0) << extract.err.toStdString();
    // The folder listing is sorted before comparing. Sorting by character code puts main.txt,
    // lower case, after the names that start with capitals.
    QStringList files = QDir(dir.filePath("out")).entryList(QDir::Files);
    files.sort();
    // Start.PictureHot gets its own file even though its source was the same back.png as
    // Back.Picture. Start.PictureDown is missing because its data stays inline.
    EXPECT_EQ(files, QStringList({"Back.Picture.png", "Logo.Picture.png", "Start.Picture.gif",
                                  "Start.PictureHot.png", "main.txt"}));
    EXPECT_EQ(readExisting(dir.filePath("out/Back.Picture.png")), kPng);
    EXPECT_EQ(readExisting(dir.filePath("out/Start.Picture.gif")), kGif);
    const QByteArray text = readExisting(dir.filePath("out/main.txt"));
    EXPECT_TRUE(text.contains("@'Start.Picture.gif'"));
    // A picture stored as bare image bytes is a file too, referenced as exactly its bytes.
    EXPECT_TRUE(text.contains("Picture.Data = !bin @'Logo.Picture.png'")) << text.toStdString();
    EXPECT_EQ(readExisting(dir.filePath("out/Logo.Picture.png")), kPng);
    // A picture that compiling a file would store otherwise stays in the text as it is.
    EXPECT_TRUE(text.contains("0954474946496D616765474946383961020002002D74776F}"))
        << text.toStdString();

    // Built again from the extracted text, the skin is the same, byte for byte.
    build("out/main.txt", dir.filePath("b.dat"));
    // Comparing decoded skin streams, not whole dat files, leaves out any part of the dat that may
    // differ between builds.
    EXPECT_EQ(skinStreamOf(dir.filePath("b.dat")), skinStreamOf(dir.filePath("a.dat")));
}

// Each failure must end with the given status and exactly one line on stderr, and must leave no
// output file behind.
TEST(QorpackForm, DamageAndMistakesGiveAStatusAndOneLine) {
    QTemporaryDir dir;
    writeFile(dir.filePath("bad.txt"), "object A: T\n  P = (\nend\n");
    writeFile(dir.filePath("missing.txt"), "object A: T\n  P = @'nothing.png'\nend\n");
    writeFile(dir.filePath("latin1.txt"), "object A: T\n  P = '\xE9'\nend\n");
    // The literal is split so that "ab" is not read as part of the \x05 escape; the size of 14
    // includes the literal's terminating zero byte.
    writeFile(dir.filePath("damaged.bin"), QByteArray("TPF0\x01T\0\x01P\x06\x05"
                                                      "ab",
                                                      14));
    // A spec with no skin key must still build, giving none.dat, a dat with no skin for the
    // extract case to reject.
    writeFile(dir.filePath("none.json"),
              QJsonDocument(QJsonObject{{"record", QJsonObject{{"GameId", "1"}}}}).toJson());
    writeFile(dir.filePath("damaged.json"),
              QJsonDocument(
                  QJsonObject{{"record", QJsonObject{{"GameId", "1"}}}, {"skin", "damaged.bin"}})
                  .toJson());
    ASSERT_EQ(
        runQorpack({"dat", "build", dir.filePath("none.json"), "-o", dir.filePath("none.dat")})
            .exitCode,
        0);

    // reason is a piece of the expected stderr text; it also labels a failed status check.
    const struct {
        QStringList args;
        int status;
        const char* reason;
    } cases[] = {
        {{"form", "compile", dir.filePath("bad.txt"), "-o", dir.filePath("x")},
         1,
         "bad.txt: line 4, column 1"},
        {{"form", "compile", dir.filePath("missing.txt"), "-o", dir.filePath("x")},
         1,
         "cannot read 'nothing.png'"},
        {{"form", "compile", dir.filePath("latin1.txt"), "-o", dir.filePath("x")}, 1, "not UTF-8"},
        {{"form", "print", dir.filePath("damaged.bin")}, 2, "runs past the end"},
        {{"dat", "build", dir.filePath("damaged.json"), "-o", dir.filePath("x")},
         1,
         "damaged form stream"},
        {{"skin", "extract", dir.filePath("none.dat"), "-o", dir.filePath("x")},
         1,
         "carries no skin"},
        {{"skin", "extract", dir.filePath("bad.txt"), "-o", dir.filePath("x")}, 2, "bad.txt"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runQorpack(c.args);
        EXPECT_EQ(run.exitCode, c.status) << c.reason;
        EXPECT_TRUE(run.err.contains(QLatin1StringView(c.reason))) << run.err.toStdString();
        // Exactly one newline means a single message line, with nothing printed before or after
        // it.
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    }
    // Every case above names the same output x, so one check covers all of them.
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    // A damaged stream still shows what was read.
    EXPECT_TRUE(
        runQorpack({"form", "print", dir.filePath("damaged.bin")}).out.startsWith("object T\n"));
}

// Builds the demo spec from the source tree and reads its skin with the library reader, not
// through qorpack's own print.
TEST(DemoSkin, CompilesAndEveryPropertyIsPublished) {
    QTemporaryDir dir;
    const ToolRun build =
        runQorpack({"dat", "build", qor::test::sourcePath(QStringLiteral("demo/demo.json")), "-o",
                    dir.filePath("demo.dat")});
    ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    QFile dat(dir.filePath("demo.dat"));
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
    const Result<DatFileInfo> info = readDatFile(dat);
    ASSERT_TRUE(info) << info.error().toStdString();
    const Result<QByteArray> block = readSkinBlock(dat, *info);
    ASSERT_TRUE(block) << block.error().toStdString();
    // ReadSkin reports problems in error and lists any properties it did not take in skipped, so
    // an empty skipped list means every property was recognized.
    const SkinReadResult skin = ReadSkin(*block);
    EXPECT_TRUE(skin.ok()) << skin.error.toStdString();
    EXPECT_EQ(skin.skipped, QStringList()) << skin.skipped.join(u'\n').toStdString();

    QStringList classes;
    // Only direct children of the root are visited; class names are collected to check that each
    // expected control class occurs at least once.
    for (const FormObject& child : skin.root.children) {
        classes.append(child.className);
        for (const FormProperty& property : child.properties) {
            if (property.name.endsWith(u".Data")) {
                // Every property whose name ends in .Data is expected to hold a picture that
                // decodes as PNG.
                EXPECT_EQ(decodePicture(property.value.bytes())->format, ImageFormat::Png);
            }
        }
    }
    for (const char* expected :
         {"TuImage", "TuLable", "TuInfLable", "TuStartBtton", "TuCloseButton", "TuMinimizeButton",
          "TuIDEdit", "TuPWEdit", "TuTreeView"})
        EXPECT_TRUE(classes.contains(QLatin1StringView(expected))) << expected;
}
