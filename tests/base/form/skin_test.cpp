/*
 * Tests the skin path from stored bytes to a checked form tree. decodePicture and encodePicture
 * move images between raw files and the stored picture form: a class name, with a size prefix for
 * some formats. skin::classes and isPictureProperty say which classes and properties a skin may
 * hold. applySkinSchema prunes a parsed tree to that schema and lists what it dropped, and
 * readSkinBlock with ReadSkin pull a skin out of a built .dat file. Trees come from text through
 * parseOrFail and become binary streams through writeOrFail.
 */
#include "form_fixture.h"

#include "dat_fixture.h"
#include "datfile/skin_block.h"
#include "form/picture_data.h"
#include "form/skin_filter.h"
#include "form/skin_reader.h"
#include "form/skin_schema.h"

#include <QBuffer>
#include <QtEndian>

using namespace qor;
using namespace qor::test;

namespace {

// Puts the image's byte count in front as a 4-byte little-endian number; the 8-byte jpeg below
// gets 08 00 00 00.
QByteArray sized(QByteArray image) {
    QByteArray size(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(image.size()), size.data());
    return size + image;
}

// Builds a 28-byte bitmap: BM and 24 zero bytes, the pixel offset at byte 10 set to 26, and then
// px at exactly byte 26.
QByteArray bmpBytes() {
    QByteArray bmp = "BM" + QByteArray(24, '\0');
    bmp[10] = 26; // pixel data offset: inside the 26 bytes... just
    bmp.append("px");
    return bmp;
}

} // namespace

// In the stored form the class name follows one length byte, 9 for TPngImage and 7 for TBitmap.
// The failures give a length of 32 with only 4 bytes left, a name containing a dot, unknown bytes
// after a name, and a size field one byte longer than what follows.
TEST(Picture, AcceptsRawImagesAndThePlatformForm) {
    const QByteArray jpeg("\xFF\xD8\xFF\xE0jpeg");
    const struct {
        const char* what;
        QByteArray data;
        std::optional<ImageFormat> format;
        QByteArray image;
        const char* graphicClass;
    } cases[] = {
        {"raw png", pngBytes(), ImageFormat::Png, pngBytes(), ""},
        {"raw gif", gifBytes(), ImageFormat::Gif, gifBytes(), ""},
        {"raw jpeg", jpeg, ImageFormat::Jpeg, jpeg, ""},
        {"raw bmp", bmpBytes(), ImageFormat::Bmp, bmpBytes(), ""},
        {"png class", "\x09TPngImage" + pngBytes(), ImageFormat::Png, pngBytes(), "TPngImage"},
        {"gif class", "\x09TGIFImage" + gifBytes(), ImageFormat::Gif, gifBytes(), "TGIFImage"},
        {"bitmap with size", "\x07TBitmap" + sized(bmpBytes()), ImageFormat::Bmp, bmpBytes(),
         "TBitmap"},
        {"jpeg with size and trailing bytes", "\x0ATJPEGImage" + sized(jpeg) + "zz",
         ImageFormat::Jpeg, jpeg, "TJPEGImage"},
        {"empty", QByteArray(), std::nullopt, {}, ""},
        {"no graphic", QByteArray("\0", 1), std::nullopt, {}, ""},
        {"unknown bytes", "\x07TBitmap" + QByteArray("????????"), std::nullopt, {}, ""},
        {"size past the end", "\x07TBitmap" + sized(bmpBytes()).chopped(1), std::nullopt, {}, ""},
        {"name past the end", "\x20TPng", std::nullopt, {}, ""},
        {"name not a name", "\x03T.x" + pngBytes(), std::nullopt, {}, ""},
    };
    for (const auto& c : cases) {
        const std::optional<PictureData> picture = decodePicture(c.data);
        // ASSERT, because the checks below dereference the picture; a decoding that is meant to
        // fail, and does, ends its case here.
        ASSERT_EQ(picture.has_value(), c.format.has_value()) << c.what;
        if (!picture)
            continue;
        EXPECT_EQ(picture->format, *c.format) << c.what;
        // Only the image bytes are kept: the class name, the size prefix and the jpeg case's
        // trailing zz are all dropped.
        EXPECT_EQ(picture->image, c.image) << c.what;
        EXPECT_EQ(picture->graphicClass, QLatin1StringView(c.graphicClass)) << c.what;
    }
}

TEST(Picture, ImageFilesGoIntoThePlatformFormAsItsToolsStoreThem) {
    const QByteArray jpeg("\xFF\xD8\xFF\xE0jpeg");
    const struct {
        ImageFormat format;
        QByteArray image;
        QByteArray stored;
    } cases[] = {
        {ImageFormat::Png, pngBytes(), "\x09TPngImage" + pngBytes()},
        {ImageFormat::Gif, gifBytes(), "\x09TGIFImage" + sized(gifBytes())},
        {ImageFormat::Jpeg, jpeg, "\x0ATJPEGImage" + sized(jpeg)},
        {ImageFormat::Bmp, bmpBytes(), "\x07TBitmap" + sized(bmpBytes())},
    };
    for (const auto& c : cases) {
        // encodePicture writes PNG with its class name but no size field, while GIF, JPEG and BMP
        // also get the size prefix; decoding the stored bytes gives the image back unchanged.
        EXPECT_EQ(encodePicture(c.format, c.image), c.stored)
            << imageSuffix(c.format).toStdString();
        const std::optional<PictureData> back = decodePicture(c.stored);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->image, c.image);
    }
    // Which properties hold pictures.
    EXPECT_TRUE(skin::isPictureProperty(u"TuStartBtton", false, u"PictureHot.Data"));
    EXPECT_TRUE(skin::isPictureProperty(u"tuimage", false, u"picture.data"));
    EXPECT_TRUE(skin::isPictureProperty(u"TuCombobox", false, u"ButtonPicture.Data"));
    EXPECT_FALSE(skin::isPictureProperty(u"TuStartBtton", false, u"Caption"));
    EXPECT_FALSE(skin::isPictureProperty(u"TShape", false, u"Picture.Data"));
    EXPECT_FALSE(skin::isPictureProperty(u"TuStartBtton", true, u"PictureHot.Data"));
}

TEST(SkinSchema, RegistersExactlyTheLauncherClasses) {
    QStringList registered;
    for (const skin::ClassInfo& info : skin::classes())
        if (info.registered)
            registered.append(QLatin1StringView(info.name));
    // Both lists are sorted, so only membership is compared, not the order of skin::classes.
    registered.sort();
    QStringList expected = {"TuXnCombobox",
                            "TuImageButton",
                            "TuURLButton",
                            "TuStartBtton",
                            "TuMinimizeButton",
                            "TuCloseButton",
                            "TuConfigButton",
                            "TuRegisterButton",
                            "TuChangePassButton",
                            "TuGetBackPassButton",
                            "TuWebBrowser",
                            "TuCurProgressBar",
                            "TuAllProgressBar",
                            "TuLable",
                            "TuInfLable",
                            "TuImage",
                            "TuTreeView",
                            "TuServerCombobox",
                            "TuResolutionCombobox",
                            "TuResolutionButton",
                            "TuRepairButton",
                            "TuMemoryPwCheckBox",
                            "TuDwonDropButton",
                            "TuCombobox",
                            "TuForm",
                            "TuIDEdit",
                            "TuPWEdit",
                            "TuPhoneBtn",
                            "TuPhoneRepairButton",
                            "TuSwitch",
                            "TuPcSwitch"};
    expected.sort();
    EXPECT_EQ(registered, expected);
    // findRegisteredClass refuses classes outside the list and ignores case, as tulable shows.
    EXPECT_FALSE(skin::findRegisteredClass(u"TuEdit"));
    EXPECT_FALSE(skin::findRegisteredClass(u"TuCustomForm"));
    EXPECT_TRUE(skin::findRegisteredClass(u"tulable"));
}

TEST(SkinSchema, UnregisteredClassesAndUnpublishedPropertiesAreSkipped) {
    FormObject root = parseOrFail(QStringLiteral(R"(object MainForm: TMainForm
  ClientWidth = 977
  TransparentColorValue = clFuchsia
  AlphaBlend = True
  Bogus = 1
  EmbeddedFiles = <
    item
      path = 'a'
      Size = 3
    end>
  object Panel1: TPanel
    object Inside: TuLable
    end
  end
  object Edit1: TuEdit
  end
  object Title: TuLable
    left = 10
    Top = 'ten'
    Caption = '青云'
    font.name = 'Tahoma'
    Font = 3
    Font.Bogus = 1
    Picture.Data = {00}
  end
  object Start: TuStartBtton
    Picture.Data = {89504E470D0A1A0A0000000D494844522D706E67}
    PictureHot.Data = {0954506E67496D61676589504E470D0A1A0A0000000D494844522D706E67}
    PictureDown.Data = {0000}
    OnClick = StartClick
    URL = 'x'
  end
  object Bar: TuCurProgressBar
    Colors.Anything = 5
  end
end
)"));
    // applySkinSchema edits root in place and returns one message for each class or property it
    // drops.
    const QStringList skipped = applySkinSchema(root);

    QStringList names;
    for (const FormProperty& property : root.properties)
        names.append(property.name);
    EXPECT_EQ(names,
              QStringList({"ClientWidth", "TransparentColorValue", "AlphaBlend", "EmbeddedFiles"}));
    const std::vector<FormProperty>& item =
        root.property(u"EmbeddedFiles")->collectionItems()[0].properties;
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item[0].name, u"Path");

    // Panel1 goes with its whole subtree, the registered TuLable inside it included, and Edit1
    // goes too, leaving Title, Start and Bar.
    ASSERT_EQ(root.children.size(), 3u);
    const FormObject& title = root.children[0];
    EXPECT_EQ(title.name, u"Title");
    names.clear();
    for (const FormProperty& property : title.properties)
        names.append(property.name);
    // Kept names take the schema's spelling, left becoming Left and font.name becoming Font.Name.
    // Top is dropped for its string value, Font as an unpublished plain property, and Picture.Data
    // because TuLable does not publish it.
    EXPECT_EQ(names, QStringList({"Left", "Caption", "Font.Name"}));

    const FormObject& start = root.children[1];
    names.clear();
    for (const FormProperty& property : start.properties)
        names.append(property.name);
    EXPECT_EQ(names, QStringList({"Picture.Data", "PictureHot.Data", "OnClick"}));
    // The progress bar keeps Colors.Anything.
    EXPECT_EQ(root.children[2].properties.size(), 1u);

    // Messages name objects by their dotted path from the root and collection items by index. The
    // root is reported as TuForm although its text says TMainForm.
    EXPECT_EQ(skipped, QStringList({
                           "MainForm: TuForm does not publish Bogus",
                           "MainForm.EmbeddedFiles[0]: TEmbeddedFileItem does not publish Size",
                           "MainForm.Panel1: class TPanel is not registered",
                           "MainForm.Edit1: class TuEdit is not registered",
                           "MainForm.Title: Top cannot take a value of type String",
                           "MainForm.Title: TuLable does not publish Font",
                           "MainForm.Title: TuLable does not publish Font.Bogus",
                           "MainForm.Title: TuLable does not publish Picture.Data",
                           "MainForm.Start: PictureDown.Data cannot take a value of type Binary",
                           "MainForm.Start: TuStartBtton does not publish URL",
                       }));
}

TEST(SkinReader, ReadsTheDatSkinBlockIntoTheTree) {
    const QByteArray stream = writeOrFail(parseOrFail(QStringLiteral(
        "object MainForm: TMainForm\n  Width = 977\n  object L: TuInfLable\n    Caption = "
        "'就绪'\n  end\n  object X: TShape\n  end\nend\n")));
    DatContents contents;
    contents.record = recordWith(
        {{ExeField::Title, QStringLiteral("t")}, {ExeField::GameId, QStringLiteral("1")}});
    contents.skin = stream;
    QByteArray dat = buildOrFail(contents);
    QBuffer file(&dat);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    // readSkinBlock needs the DatFileInfo from readDatFile; here the block it returns is the first
    // SkinSize() bytes of the .dat file.
    const Result<DatFileInfo> info = readDatFile(file);
    ASSERT_TRUE(info) << info.error().toStdString();
    const Result<QByteArray> block = readSkinBlock(file, *info);
    ASSERT_TRUE(block) << block.error().toStdString();
    EXPECT_EQ(*block, dat.first(info->record.SkinSize()));

    // ReadSkin also applies the schema: TShape is dropped and reported, while TuInfLable keeps its
    // Caption.
    const SkinReadResult skin = ReadSkin(*block);
    EXPECT_TRUE(skin.ok()) << skin.error.toStdString();
    EXPECT_EQ(skin.root.property(u"Width")->toInteger(), 977);
    ASSERT_EQ(skin.root.children.size(), 1u);
    EXPECT_EQ(skin.root.children[0].property(u"Caption")->toString(), u"就绪");
    EXPECT_EQ(skin.skipped, QStringList({"MainForm.X: class TShape is not registered"}));
}

TEST(SkinReader, ADamagedSkinKeepsWhatWasRead) {
    const QByteArray stream = writeOrFail(parseOrFail(
        QStringLiteral("object MainForm: TMainForm\n  Width = 977\n  object A: TuLable\n  end\n"
                       "  object B: TuLable\n    Caption = 'abcdef'\n  end\nend\n")));
    // Cutting the last 6 bytes breaks the stream inside B. ReadSkin reports an error but keeps the
    // root, its Width and both children, with B left without properties.
    const SkinReadResult cut = ReadSkin(encodeSkinBlock(stream.chopped(6)));
    EXPECT_FALSE(cut.ok());
    EXPECT_TRUE(cut.hasRoot);
    EXPECT_EQ(cut.root.property(u"Width")->toInteger(), 977);
    ASSERT_EQ(cut.root.children.size(), 2u);
    EXPECT_TRUE(cut.root.children[1].properties.empty());

    // With no readable root, whether the block is empty, short or noise, hasRoot is false and
    // error is set.
    for (const QByteArray& block : {QByteArray(), QByteArray("short"), noise(300)}) {
        const SkinReadResult bad = ReadSkin(block);
        EXPECT_FALSE(bad.ok());
        EXPECT_FALSE(bad.hasRoot);
        EXPECT_FALSE(bad.error.isEmpty());
    }
}
