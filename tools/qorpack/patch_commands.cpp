// qorpack patch build / patch check: the patch package the update window unpacks over the game
// directory (the client files that are new or changed since the installed version, in the full
// package's layout), and what installing one into a client folder would change.
#include "command.h"

#include "update/unzip_to_dir.h"
#include "update/zip_handles.h"

#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace qor::pack {

namespace {

constexpr qint64 kChunk = 256 * 1024;

// An archive without entries: libzip deletes the file instead of writing one.
constexpr char kEmptyZip[22] = {'P', 'K', 5, 6};

using Archive = ZipArchive;
using EntryFile = ZipEntryFile;

void printLines(const QByteArray& lines) {
    std::fwrite(lines.constData(), 1, size_t(lines.size()), stdout);
}

// On Windows the wide-character source takes any folder name; elsewhere names are bytes.
zip_source_t* fileSource(const QString& path, zip_error_t* error) {
#ifdef Q_OS_WIN
    return zip_source_win32w_create(reinterpret_cast<const wchar_t*>(path.utf16()), 0, -1, error);
#else
    return zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, error);
#endif
}

// A file source writes through a temporary file in the same folder and renames it at
// zip_close: a failed or interrupted build never leaves a half-written archive.
Result<Archive> openArchive(const QString& path, int flags) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = fileSource(path, &error);
    zip_t* archive = source ? zip_open_from_source(source, flags, &error) : nullptr;
    if (!archive) {
        zip_source_free(source);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return fail(QStringLiteral("cannot open the archive %1: %2").arg(path, text));
    }
    zip_error_fini(&error);
    return Archive(archive);
}

enum class Reason { New, Changed };

struct PatchFile {
    QString path;       // relative, "/" separators
    QByteArray sortKey; // its UTF-8: code point order
    qint64 bytes = 0;
    zip_uint32_t mode = 0; // Unix permission bits
    Reason reason = Reason::New;
};

// rwxr-xr-x or rw-r--r--: the unpacking keeps only whether a file is a program, and a Windows
// folder has no other bits to give.
zip_uint32_t unixMode(QFile::Permissions permissions) {
    return permissions & QFile::ExeOwner ? 0755 : 0644;
}

QString rootPrefix(const QString& root) {
    return root.endsWith(u'/') ? root : root + u'/';
}

// Visits every entry below `root` but its folders, with its path relative to `root`; a link to a
// folder is visited, never entered.
template <typename Visit>
Status walk(const QString& root, Visit visit) {
    const QString prefix = rootPrefix(root);
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (!info.filePath().startsWith(prefix))
            return fail(QStringLiteral("%1 lies outside %2").arg(info.filePath(), root));
        if (info.isDir() && !info.isSymbolicLink() && !info.isJunction()) {
#ifndef Q_OS_WIN
            // The iterator passes over a folder it cannot list: its files would be missed.
            if (!info.permission(QFile::ReadUser | QFile::ExeUser))
                return fail(QStringLiteral("cannot read the folder %1").arg(info.filePath()));
#endif
            continue;
        }
        if (const Status visited = visit(info, info.filePath().sliced(prefix.size())); !visited)
            return visited;
    }
    return {};
}

// Why a file of the new client cannot go into a patch as it stands, or an empty text.
QString refusalOf(const QFileInfo& info, const QString& relative) {
    if (info.isSymbolicLink() || info.isJunction())
        return QStringLiteral("a link; a patch holds plain files and folders only");
    if (!info.isFile())
        return QStringLiteral("not a plain file or folder");
    if (const QString reason = unsafeEntryReason(relative); !reason.isEmpty())
        return reason;
    // The launcher takes a backslash for a folder separator: the file would land elsewhere.
    if (relative.contains(u'\\'))
        return QStringLiteral("the name holds a backslash, which unpacks as a folder separator");
    return {};
}

Result<bool> sameContent(const QString& first, const QString& second) {
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(first, a.errorString()));
    if (!b.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(second, b.errorString()));
    const std::unique_ptr<char[]> bufferA(new char[kChunk]);
    const std::unique_ptr<char[]> bufferB(new char[kChunk]);
    for (;;) {
        const qint64 n = a.read(bufferA.get(), kChunk);
        const qint64 m = b.read(bufferB.get(), kChunk);
        if (n < 0)
            return fail(QStringLiteral("cannot read %1: %2").arg(first, a.errorString()));
        if (m < 0)
            return fail(QStringLiteral("cannot read %1: %2").arg(second, b.errorString()));
        if (n != m || std::memcmp(bufferA.get(), bufferB.get(), size_t(n)) != 0)
            return false;
        if (n == 0)
            return true;
    }
}

struct Comparison {
    std::vector<PatchFile> files; // sorted by path
    int removed = 0;
};

Result<Comparison> compareFolders(const QString& oldRoot, const QString& newRoot) {
    Comparison comparison;
    QSet<QString> present;
    const Status walked = walk(newRoot, [&](const QFileInfo& info, const QString& relative) {
        if (const QString reason = refusalOf(info, relative); !reason.isEmpty())
            return Status(fail(QStringLiteral("%1: %2").arg(relative, reason)));
        // Unreadable files are found now, before anything is written.
        if (QFile file(info.filePath()); !file.open(QIODevice::ReadOnly))
            return Status(fail(
                QStringLiteral("cannot read %1: %2").arg(info.filePath(), file.errorString())));
        present.insert(relative);
        comparison.files.push_back(
            {relative, relative.toUtf8(), info.size(), unixMode(info.permissions()), Reason::New});
        return Status();
    });
    if (!walked)
        return fail(walked.error());
    // Code point order, as any tool that sorts the printed paths has them.
    std::sort(comparison.files.begin(), comparison.files.end(),
              [](const PatchFile& a, const PatchFile& b) { return a.sortKey < b.sortKey; });

    std::vector<PatchFile> patch;
    for (PatchFile& file : comparison.files) {
        const QString before = rootPrefix(oldRoot) + file.path;
        const QFileInfo old(before);
        if (old.isFile()) {
            if (old.size() == file.bytes) {
                const Result<bool> same = sameContent(before, rootPrefix(newRoot) + file.path);
                if (!same)
                    return fail(same.error());
                if (*same)
                    continue;
            }
            file.reason = Reason::Changed;
        }
        patch.push_back(std::move(file));
    }
    comparison.files = std::move(patch);

    const Status oldWalked = walk(oldRoot, [&](const QFileInfo&, const QString& relative) {
        comparison.removed += !present.contains(relative);
        return Status();
    });
    if (!oldWalked)
        return fail(oldWalked.error());
    return comparison;
}

Status writePatch(const QString& target, const QString& newRoot,
                  const std::vector<PatchFile>& files) {
    if (files.empty())
        return writeFile(target, QByteArray(kEmptyZip, sizeof kEmptyZip));
    Result<Archive> opened = openArchive(target, ZIP_CREATE | ZIP_TRUNCATE);
    if (!opened)
        return fail(opened.error());
    Archive archive = std::move(*opened);
    for (const PatchFile& file : files) {
        zip_error_t error;
        zip_error_init(&error);
        // Read from the disk while the archive is written, never held in memory whole.
        zip_source_t* source = fileSource(rootPrefix(newRoot) + file.path, &error);
        const zip_int64_t index = source
                                      ? zip_file_add(archive.get(), file.path.toUtf8().constData(),
                                                     source, ZIP_FL_ENC_UTF_8)
                                      : -1;
        if (index < 0) {
            const QString reason = source ? QString::fromUtf8(zip_strerror(archive.get()))
                                          : QString::fromUtf8(zip_error_strerror(&error));
            zip_source_free(source);
            zip_error_fini(&error);
            return fail(QStringLiteral("cannot add %1: %2").arg(file.path, reason));
        }
        zip_error_fini(&error);
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
        zip_file_set_external_attributes(archive.get(), zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         (0100000 | file.mode) << 16);
    }
    if (zip_close(archive.get()) != 0)
        return fail(QStringLiteral("cannot write %1: %2")
                        .arg(target, QString::fromUtf8(zip_strerror(archive.get()))));
    (void)archive.release(); // closed
    return {};
}

enum class Change { New, Changed, Same };

// Reads the whole entry (so that damage shows) and compares it with the file it would replace;
// `size` is the entry's size, -1 when the archive does not say.
Result<Change> compareEntry(zip_t* archive, zip_uint64_t index, const QString& name, qint64 size,
                            const QString& target) {
    const QFileInfo info(target);
    const EntryFile entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return fail(QStringLiteral("cannot read %1 in the archive: %2")
                        .arg(name, QString::fromUtf8(zip_strerror(archive))));
    QFile file(target);
    bool equal = info.isFile() && (size < 0 || info.size() == size);
    if (equal && !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(target, file.errorString()));
    const std::unique_ptr<char[]> fromZip(new char[kChunk]);
    const std::unique_ptr<char[]> fromFile(new char[kChunk]);
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), fromZip.get(), kChunk);
        if (n < 0)
            return fail(QStringLiteral("cannot read %1 in the archive: %2")
                            .arg(name, QString::fromUtf8(zip_file_strerror(entry.get()))));
        if (equal) {
            // A short read of a plain file only happens at its end.
            const qint64 m = file.read(fromFile.get(), n == 0 ? 1 : n);
            if (m < 0)
                return fail(QStringLiteral("cannot read %1: %2").arg(target, file.errorString()));
            equal = m == n && std::memcmp(fromZip.get(), fromFile.get(), size_t(n)) == 0;
        }
        if (n == 0)
            break;
    }
    return !info.exists() ? Change::New : equal ? Change::Same : Change::Changed;
}

} // namespace

int patchBuild(const CommandLine& line) {
    if (line.args.size() != 4 || line.args[2] != u"-o")
        return line.usageError(QStringLiteral("patch build takes OLD_DIR, NEW_DIR, -o and PATCH"));
    const QString oldRoot = QDir(line.args[0]).absolutePath();
    const QString newRoot = QDir(line.args[1]).absolutePath();
    const QString target = line.args[3];
    for (const QString& root : {line.args[0], line.args[1]})
        if (!QFileInfo(root).isDir())
            return exitWith(kFailed, QStringLiteral("%1 is not a folder").arg(root));
    const QFileInfo output(target);
    if (!output.absoluteDir().exists())
        return exitWith(kFailed,
                        QStringLiteral("cannot write %1: its folder does not exist").arg(target));
    // Inside NEW_DIR the patch would become a file of the next one.
    const QString outputFolder = rootPrefix(output.absoluteDir().canonicalPath());
    if (outputFolder.startsWith(rootPrefix(QFileInfo(newRoot).canonicalFilePath())))
        return line.usageError(QStringLiteral("PATCH may not lie inside NEW_DIR"));

    const Result<Comparison> comparison = compareFolders(oldRoot, newRoot);
    if (!comparison)
        return exitWith(kFailed, comparison.error());
    if (const Status written = writePatch(target, newRoot, comparison->files); !written)
        return exitWith(kFailed, written.error());

    QByteArray lines;
    qint64 total = 0;
    int added = 0;
    for (const PatchFile& file : comparison->files) {
        const bool isNew = file.reason == Reason::New;
        lines += "{\"path\":" + jsonText(file.path) +
                 ",\"bytes\":" + QByteArray::number(file.bytes) +
                 ",\"reason\":" + (isNew ? "\"new\"" : "\"changed\"") + "}\n";
        total += file.bytes;
        added += isNew;
    }
    const int count = int(comparison->files.size());
    lines += "{\"files\":" + QByteArray::number(count) + ",\"new\":" + QByteArray::number(added) +
             ",\"changed\":" + QByteArray::number(count - added) +
             ",\"bytes\":" + QByteArray::number(total) +
             ",\"removed\":" + QByteArray::number(comparison->removed) +
             ",\"patch\":" + jsonText(target) +
             ",\"patch_bytes\":" + QByteArray::number(QFileInfo(target).size()) + "}\n";
    printLines(lines);
    if (comparison->removed > 0)
        std::fprintf(stderr,
                     "qorpack: %d file(s) of OLD_DIR are missing in NEW_DIR; a patch cannot "
                     "delete them from a game directory\n",
                     comparison->removed);
    return kOk;
}

int patchCheck(const CommandLine& line) {
    if (line.args.isEmpty() || line.args[0].startsWith(u"--"))
        return line.usageError(QStringLiteral("patch check needs a PATCH.zip"));
    const Result<QHash<QString, QString>> options = parseOptions(line.args.mid(1));
    if (!options)
        return line.usageError(options.error());
    for (auto it = options->begin(); it != options->end(); ++it)
        if (it.key() != u"client")
            return line.usageError(QStringLiteral("patch check takes no --%1").arg(it.key()));
    if (!options->contains(QStringLiteral("client")))
        return line.usageError(QStringLiteral("patch check needs --client DIR"));
    const QString client = options->value(QStringLiteral("client"));
    if (!QFileInfo(client).isDir())
        return exitWith(kFailed, QStringLiteral("%1 is not a folder").arg(client));
    const QString root = rootPrefix(QDir(client).absolutePath());

    const Result<Archive> opened = openArchive(line.args[0], ZIP_RDONLY);
    if (!opened)
        return exitWith(kFailed, opened.error());
    zip_t* archive = opened->get();
    QByteArray lines;
    int counts[3] = {};
    int refused = 0;
    int entries = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const QString name = zipEntryName(archive, index);
        zip_stat_t stat;
        zip_stat_init(&stat);
        const qint64 size =
            zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)
                ? qint64(stat.size)
                : -1;
        const QByteArray bytes = QByteArray::number(std::max<qint64>(size, 0));
        if (const QString reason = unsafeEntryReason(name); !reason.isEmpty()) {
            lines += "{\"path\":" + jsonText(name) + ",\"bytes\":" + bytes +
                     ",\"change\":\"refused\",\"reason\":" + jsonText(reason) + "}\n";
            ++refused;
            ++entries;
            continue;
        }
        // A folder entry only makes its folder.
        if (name.endsWith(u'/') || name.endsWith(u'\\'))
            continue;
        // Where the launcher writes it.
        const QString relative = QDir::cleanPath(QString(name).replace(u'\\', u'/'));
        const Result<Change> change = compareEntry(archive, index, name, size, root + relative);
        if (!change)
            return exitWith(kFailed, QStringLiteral("%1: %2").arg(line.args[0], change.error()));
        static const char* const kChanges[] = {"new", "changed", "same"};
        lines += "{\"path\":" + jsonText(relative) + ",\"bytes\":" + bytes + ",\"change\":\"" +
                 kChanges[int(*change)] + "\"}\n";
        ++counts[int(*change)];
        ++entries;
    }
    lines += "{\"entries\":" + QByteArray::number(entries) +
             ",\"new\":" + QByteArray::number(counts[int(Change::New)]) +
             ",\"changed\":" + QByteArray::number(counts[int(Change::Changed)]) +
             ",\"same\":" + QByteArray::number(counts[int(Change::Same)]) +
             ",\"refused\":" + QByteArray::number(refused) + "}\n";
    printLines(lines);
    return kOk;
}

} // namespace qor::pack
