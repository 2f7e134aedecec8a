#include "dat_fixture.h"
#include "process_runner.h"

#include "datfile/skin_block.h"
#include "form/form_reader.h"
#include "form/picture_data.h"
#include "form/skin_reader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;

namespace {

ToolRun runQorpack(const QStringList& args) {
    return runTool(QStringLiteral(QORPACK_PATH), args);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

const QByteArray kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR-one", 23);
const QByteArray kGif("GIF89a\x02\0\x02\0-two", 14);

// A skin text with a file reference, a platform-form picture and Chinese captions.
const char kSkinText[] = R"(object MainForm: TMainForm
  ClientWidth = 640
  Caption = '青云志'
  object Back: TuImage
    Picture.Data = @'images/back.png'
  end
  object Start: TuStartBtton
    Picture.Data = {0954474946496D616765474946383961020002002D74776F}
    PictureHot.Data = @'images/back.png'
  end
  object Status: TuInfLable
    Caption = '就绪'
  end
end
)";

QByteArray skinStreamOf(const QString& datPath) {
    QFile dat(datPath);
    EXPECT_TRUE(dat.open(QIODevice::ReadOnly));
    std::optional<ExeForm> form;
    QString error;
    const std::optional<QByteArray> block = GetSkinStream(dat, form, &error);
    EXPECT_TRUE(block) << error.toStdString();
    return skin_block::decode(block.value_or(QByteArray()), &error).value_or(QByteArray());
}

} // namespace

TEST(QorpackForm, CompileAndPrintRoundTrip) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("images");
    writeFile(dir.filePath("images/back.png"), kPng);
    writeFile(dir.filePath("main.txt"), kSkinText);

    const ToolRun compile =
        runQorpack({"form", "compile", dir.filePath("main.txt"), "-o", dir.filePath("main.bin")});
    ASSERT_EQ(compile.exitCode, 0) << compile.err.toStdString();
    const QByteArray binary = readFile(dir.filePath("main.bin"));
    ASSERT_TRUE(binary.startsWith("TPF0"));
    const FormReadResult read = readForm(binary);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.root.children[0].property(u"Picture.Data")->bytes(), kPng);
    EXPECT_EQ(read.root.property(u"Caption")->toString(), u"青云志");

    const ToolRun print = runQorpack({"form", "print", dir.filePath("main.bin")});
    ASSERT_EQ(print.exitCode, 0) << print.err.toStdString();
    writeFile(dir.filePath("printed.txt"), print.out);
    ASSERT_EQ(runQorpack(
                  {"form", "compile", dir.filePath("printed.txt"), "-o", dir.filePath("again.bin")})
                  .exitCode,
              0);
    EXPECT_EQ(readFile(dir.filePath("again.bin")), binary);
}

TEST(QorpackForm, DatBuildTakesATextSkinAndSkinExtractGivesItBack) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("skin/images");
    writeFile(dir.filePath("skin/images/back.png"), kPng);
    writeFile(dir.filePath("skin/main.txt"), kSkinText);
    writeFile(dir.filePath("spec.json"),
              QJsonDocument(QJsonObject{{"record", QJsonObject{{"Title", "t"}, {"GameId", "1"}}},
                                        {"skin", "skin/main.txt"}})
                  .toJson());
    const ToolRun build =
        runQorpack({"dat", "build", dir.filePath("spec.json"), "-o", dir.filePath("a.dat")});
    ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();

    const ToolRun extract =
        runQorpack({"skin", "extract", dir.filePath("a.dat"), "-o", dir.filePath("out")});
    ASSERT_EQ(extract.exitCode, 0) << extract.err.toStdString();
    QStringList files = QDir(dir.filePath("out")).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, QStringList({"Back.Picture.png", "Start.Picture.gif", "Start.PictureHot.png",
                                  "main.txt"}));
    EXPECT_EQ(readFile(dir.filePath("out/Back.Picture.png")), kPng);
    EXPECT_EQ(readFile(dir.filePath("out/Start.Picture.gif")), kGif);
    EXPECT_TRUE(readFile(dir.filePath("out/main.txt")).contains("@'Start.Picture.gif'"));

    // Built again from the extracted text, the skin is the same but for the picture that was
    // in the platform form, which now travels as the raw image.
    writeFile(dir.filePath("spec.json"),
              QJsonDocument(QJsonObject{{"record", QJsonObject{{"Title", "t"}, {"GameId", "1"}}},
                                        {"skin", "out/main.txt"}})
                  .toJson());
    ASSERT_EQ(runQorpack({"dat", "build", dir.filePath("spec.json"), "-o", dir.filePath("b.dat")})
                  .exitCode,
              0);
    FormObject first = readForm(skinStreamOf(dir.filePath("a.dat"))).root;
    const FormObject second = readForm(skinStreamOf(dir.filePath("b.dat"))).root;
    EXPECT_EQ(second.children[1].property(u"Picture.Data")->bytes(), kGif);
    first.children[1].properties[0].value = FormValue::binary(kGif);
    EXPECT_EQ(first, second);
}

TEST(QorpackForm, DamageAndMistakesGiveAStatusAndOneLine) {
    QTemporaryDir dir;
    writeFile(dir.filePath("bad.txt"), "object A: T\n  P = (\nend\n");
    writeFile(dir.filePath("missing.txt"), "object A: T\n  P = @'nothing.png'\nend\n");
    writeFile(dir.filePath("latin1.txt"), "object A: T\n  P = '\xE9'\nend\n");
    writeFile(dir.filePath("damaged.bin"), QByteArray("TPF0\x01T\0\x01P\x06\x05"
                                                      "ab",
                                                      14));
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
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    // A damaged stream still shows what was read.
    EXPECT_TRUE(
        runQorpack({"form", "print", dir.filePath("damaged.bin")}).out.startsWith("object T\n"));
}

TEST(DemoSkin, CompilesAndEveryPropertyIsPublished) {
    QTemporaryDir dir;
    const ToolRun build =
        runQorpack({"dat", "build", QStringLiteral(QOR_SOURCE_DIR "/demo/demo.json"), "-o",
                    dir.filePath("demo.dat")});
    ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    QFile dat(dir.filePath("demo.dat"));
    ASSERT_TRUE(dat.open(QIODevice::ReadOnly));
    std::optional<ExeForm> form;
    QString error;
    const std::optional<QByteArray> block = GetSkinStream(dat, form, &error);
    ASSERT_TRUE(block) << error.toStdString();
    const SkinReadResult skin = ReadSkin(*block);
    EXPECT_TRUE(skin.ok()) << skin.error.toStdString();
    EXPECT_EQ(skin.skipped, QStringList()) << skin.skipped.join(u'\n').toStdString();

    QStringList classes;
    for (const FormObject& child : skin.root.children) {
        classes.append(child.className);
        for (const FormProperty& property : child.properties) {
            if (property.name.endsWith(u".Data")) {
                EXPECT_EQ(decodePicture(property.value.bytes())->format, ImageFormat::Png);
            }
        }
    }
    for (const char* expected :
         {"TuImage", "TuLable", "TuInfLable", "TuStartBtton", "TuCloseButton", "TuMinimizeButton",
          "TuIDEdit", "TuPWEdit", "TuTreeView"})
        EXPECT_TRUE(classes.contains(QLatin1StringView(expected))) << expected;
}
