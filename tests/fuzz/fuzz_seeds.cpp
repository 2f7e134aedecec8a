// Writes the seed corpus of every fuzz target, each seed in the form its harness reads (the
// first byte choosing the harness's path), from the demo .dat and the test fixtures, so that
// the fuzzers start from real inputs past every outer check.
//   fuzz_seeds OUT_DIR DEMO.dat SOURCE_DIR
#include "codec/env_container.h"
#include "codec/zlib_stream.h"
#include "datfile/config_block.h"
#include "datfile/dat_file.h"
#include "datfile/required_files.h"
#include "datfile/skin_block.h"
#include "form/form_reader.h"
#include "form/form_writer.h"
#include "form/picture_data.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdio>
#include <cstring>

using namespace qor;

namespace {

// Any failed read or write clears this, and main then returns 1 at the end, so one bad seed fails
// the run while the other seeds are still written.
bool ok = true;

// Writes the bytes to OUT/target/name with the path byte in front, because each harness reads its
// first byte as the choice of path and not as input. The write only counts when all bytes.size() +
// 1 bytes land: a 10-byte seed must write 11.
void seed(const QString& out, const char* target, const char* name, char path,
          const QByteArray& bytes) {
    const QDir dir(QDir(out).filePath(QLatin1StringView(target)));
    dir.mkpath(QStringLiteral("."));
    QFile file(dir.filePath(QLatin1StringView(name)));
    if (!file.open(QIODevice::WriteOnly) || file.write(path + bytes) != bytes.size() + 1) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", qPrintable(file.fileName()));
        ok = false;
    }
}

// Keeps the low width bytes of value, least significant first, which is the order the harnesses'
// length readers expect. For example, 0x0102 with width 2 gives 02 01, and bits above width are
// dropped.
QByteArray littleEndian(quint32 value, int width) {
    QByteArray bytes;
    for (int i = 0; i < width; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

// On failure it reports the path, clears ok and returns an empty array. Callers go on, so a seed
// may be written empty, but the run still ends with status 1.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", qPrintable(path));
        ok = false;
        return {};
    }
    return file.readAll();
}

// Builds a region of two entries, one stored plain and one zlib-compressed, so the reader's two
// branches both get a seed. Each entry is its encoded header followed by the data as stored.
// header.size is the stored length, which is the compressed one for the second entry. If a header
// fails to encode, only its data is appended.
QByteArray requiredRegion() {
    QByteArray region;
    const struct {
        const char* dir;
        const char* name;
        bool compressed;
        QByteArray data;
    } files[] = {
        {"QorVelto\\ini", "launcher.ini", false, "[Config]\r\nFullScreen=YES\r\n"},
        {"$res", "readme.txt", true, "required file, stored compressed\r\n"},
    };
    for (const auto& f : files) {
        RequiredFileHeader header;
        header.dir = QString::fromLatin1(f.dir);
        header.name = QString::fromLatin1(f.name);
        header.compressed = f.compressed;
        header.overwrite = true;
        const QByteArray data = f.compressed ? zlibCompress(f.data) : f.data;
        header.size = quint32(data.size());
        region += header.encode().valueOr({}) + data;
    }
    return region;
}

// Builds the archive with libzip in a temporary directory and returns its bytes. If the archive
// cannot be opened, it returns empty.
QByteArray smallZip() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.zip"));
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &error);
    if (!archive)
        return {};
    static const char* const kEntries[][2] = {
        {"QorVelto/GameClient.exe", "MZ client"},
        {"QorVelto/ini/launcher.ini", "[Config]\r\n"},
        {"mod_zelk_version.txt", "{\"version\":\"1.0.0\"}\r\n"},
    };
    zip_dir_add(archive, "QorVelto/", ZIP_FL_ENC_UTF_8);
    for (const auto& entry : kEntries) {
        zip_source_t* source = zip_source_buffer(archive, entry[1], std::strlen(entry[1]), 0);
        // When the add succeeds, the archive owns the source and frees it. Only a failed add
        // leaves the source to be freed here.
        if (zip_file_add(archive, entry[0], source, ZIP_FL_ENC_UTF_8) < 0)
            zip_source_free(source);
    }
    // The archive reaches the disk only on close, so readAll must come after this. The temporary
    // directory is removed after that read, when dir leaves scope.
    zip_close(archive);
    return readAll(path);
}

// Encodes a 4 by 4 image of one colour as PNG in memory.
QByteArray tinyPng(QRgb colour) {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Every picture of the tree replaced by a tiny one in the same form: the whole structure of a
// real skin in a few kilobytes, which the fuzzers can afford to mutate.
void shrinkPictures(FormObject& object) {
    for (FormProperty& property : object.properties) {
        if (property.value.type() != FormValueType::Binary)
            continue;
        // Binary values that do not decode as a picture are left unchanged.
        const std::optional<PictureData> picture = decodePicture(property.value.bytes());
        if (!picture)
            continue;
        const QByteArray png = tinyPng(qRgba(200, 40, 40, 160));
        // A picture without a graphic class is stored as the bare PNG. One with a class is wrapped
        // again by encodePicture, so the replacement keeps the same layout as the original.
        property.value = FormValue::binary(
            picture->graphicClass.isEmpty() ? png : encodePicture(ImageFormat::Png, png));
    }
    for (FormObject& child : object.children)
        shrinkPictures(child);
}

// Edition document with one mod and one sub-mod, using the keys loadEdition reads.
const char* const kEdition = R"({"resURL": "http://127.0.0.1:18080/res", "resVer": "1",
  "urlsuffix": 2, "currVersion": 3, "resUrl_pc": "http://127.0.0.1:18080/packages/client.zip",
  "cocospc": 0, "pc_version_url": "http://127.0.0.1:18080/v", "resVer_1stPc": "1.0.0",
  "three_urlsuffix": "a", "modData": [{"id": "77", "name": "青云志", "logo": "",
  "srvlist": "http://127.0.0.1:18080/servers", "gameid": "77", "homeURL": "http://127.0.0.1/",
  "verifyURL": "", "subMod": [{"id": "1", "logo_mini": {"url": "http://127.0.0.1/l.png",
  "name": "l.png"}}]}]})";

// Two servers: the first gives port and state as strings, the second as numbers, so both spellings
// are seeded.
const char* const kServerList = R"({"srvRoot": "game.example", "whitelist": ["10.0.0.9"],
  "custom": {"hideCopyright": 1, "copyright1_pc": "c1", "agetipsImage": ""},
  "serverGroup": [{"name": "推荐", "tag": 1}, {"name": "电信", "tag": 2}],
  "serverData": [
    {"srvname": "一区", "tag": 1, "mainsrvid": 1, "srvid": 1, "port": "7000", "state": "2",
     "srvip": "127.0.0.1", "proxyport": 0, "three_urlsuffix": "a", "clickTips": ""},
    {"srvname": "二区", "tag": 2, "mainsrvid": 2, "srvid": 2, "port": 7001, "state": 5,
     "srvip": "127.0.0.1", "hide": 0, "visible": 1}]})";

// Two update items that differ in hash letter case, Zip and DownType.
const char* const kUpdateList = R"({"FirstVer": "1.0.1", "LoginVerZip": "", "DatVerMD5": "",
  "DatVerZip": "", "UpdateItem": [
    {"Md5": "0CC175B9C0F1B6A831C399E269772661", "Url": "http://127.0.0.1/a.zip", "Path": "$Sub",
     "FileName": "a.txt", "Zip": 1, "DownType": 1},
    {"Md5": "92eb5ffee6ae2fec3ad71c777531578f", "Url": "http://127.0.0.1/b", "Path": "",
     "FileName": "b.dll", "Zip": 0, "DownType": 2}]})";

const char* const kEnv = R"({"userid":"10001","token":"t0k3n","serverid":1,"ip":"127.0.0.1",
"port":7000,"resolution":"1280*800","appid":1001})";

} // namespace

// The demo .dat is read through its configuration, its skin block and its decoded stream; the
// seeds are built from those results and the fixtures.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: fuzz_seeds OUT_DIR DEMO.dat SOURCE_DIR\n", stderr);
        return 64;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString source = QString::fromLocal8Bit(argv[3]);
    QByteArray dat = readAll(QString::fromLocal8Bit(argv[2]));
    QBuffer buffer(&dat);
    buffer.open(QIODevice::ReadOnly);
    const Result<DatFileInfo> info = readDatFile(buffer);
    // Each step runs only after the previous one succeeded; otherwise the earlier error is passed
    // on with fail(), so the single check below reports the first failure.
    const Result<QByteArray> block = info ? readSkinBlock(buffer, *info) : fail(info.error());
    const Result<QByteArray> stream = block ? decodeSkinBlock(*block) : fail(block.error());
    if (!stream) {
        std::fprintf(stderr, "fuzz_seeds: %s: %s\n", argv[2], qPrintable(stream.error()));
        return 1;
    }
    // The parts harness clamps its u16 record length to kSize, so nothing past kSize would be
    // read.
    const QByteArray record = info->record.bytes().left(ExecutableStructure::kSize);
    // With no extension this is empty, and a JSON length of 0 makes the harness skip
    // encodeExtensionText.
    const QByteArray extension =
        info->extension ? QJsonDocument(*info->extension).toJson(QJsonDocument::Compact) : "";
    const QByteArray required = requiredRegion();

    seed(out, "dat_reader_fuzz", "demo.dat", 0, dat);
    // The reader only deciphers and inflates the stream (form_reader_fuzz reads streams): the
    // start of one is enough and keeps the target fast.
    const QByteArray streamStart = stream->left(1024);
    // The exact parts layout the harness reads, with lengths as little-endian words of 2, 2 and 4
    // bytes. Path 1 is odd with bits 1 and 2 clear, which selects the current form and the true
    // SkinSize and ExtraSize.
    seed(out, "dat_reader_fuzz", "demo-parts", 1,
         littleEndian(quint32(record.size()), 2) + record +
             littleEndian(quint32(extension.size()), 2) + extension +
             littleEndian(quint32(streamStart.size()), 4) + streamStart + required);
    FormReadResult form = readForm(*stream);
    shrinkPictures(form.root);
    // Becomes empty when the shrunk tree fails to write.
    const QByteArray smallSkin = writeForm(form.root).valueOr({});
    // This harness reads the bytes as they are: the stream's own first byte stands for the path.
    seed(out, "form_reader_fuzz", "demo-skin", smallSkin.at(0), smallSkin.mid(1));
    // Path 0 passes the encoded block and path 1 passes the raw stream.
    seed(out, "skin_window_fuzz", "demo-skin-block", 0, encodeSkinBlock(smallSkin));
    seed(out, "skin_window_fuzz", "demo-skin", 1, smallSkin);
    seed(out, "model_loader_fuzz", "edition", 1, kEdition);
    seed(out, "model_loader_fuzz", "server-list", 1, kServerList);
    seed(out, "update_list_fuzz", "update-list", 0, kUpdateList);
    seed(out, "required_release_fuzz", "required", 0, required);
    seed(out, "zip_reader_fuzz", "package", 0, smallZip());
    seed(out, "zip_directory_fuzz", "directory", 0, smallZip());
    seed(out, "zip_directory_fuzz", "entries", 1, smallZip());
    const QByteArray envText(kEnv);
    // This must be the key env_file_fuzz decodes with, or the seed would stop at decoding.
    const QByteArray envFile = encodeEnvFile(envText, "Km7Wq2Rd9X");
    seed(out, "env_file_fuzz", "env", 0, envFile);
    // Path 2 takes the plain words: the text padded with zero bytes to a multiple of 4, then its
    // length as one 4-byte word. For a 130-byte text, (4 - 2) % 4 = 2 zero bytes are added (132
    // bytes), then the word 130, 136 bytes in all.
    QByteArray plainWords = envText + QByteArray((4 - envText.size() % 4) % 4, '\0') +
                            littleEndian(quint32(envText.size()), 4);
    seed(out, "env_file_fuzz", "env-plain", 2, plainWords);
    // An odd first byte is replaced by "bytes ", so the harness sees "bytes 0-99/100".
    seed(out, "download_input_fuzz", "range", 1, "0-99/100");
    // An even first byte leaves the header as it is. The version record parser gets these same
    // bytes, path byte included.
    seed(out, "download_input_fuzz", "record", 0,
         R"({"version":"1.0.0","FPathVersion":"","cocospcver":""})");
    // One seed for each .exe and .dll fixture, each on path 0.
    for (const QString& name : QDir(source + QStringLiteral("/tests/fixtures/pe"))
                                   .entryList({QStringLiteral("*.exe"), QStringLiteral("*.dll")}))
        seed(out, "pe_version_fuzz", qPrintable(name), 0,
             readAll(source + QStringLiteral("/tests/fixtures/pe/") + name));
    return ok ? 0 : 1;
}
