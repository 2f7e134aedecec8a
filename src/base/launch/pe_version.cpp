/*
 * Reads the version resource of a PE program through bounds-checked reads on a QIODevice and
 * extracts its FileDescription and FileVersion texts. PeFile reads the DOS and PE headers and
 * keeps the section table and the resource directory's address and size. It then walks the
 * resource tree three levels down to the version data, and readRva maps each address to a file
 * offset through the sections. parseVersionResource walks the node tree, takes the first
 * translation, opens the string table of that name and reads the two texts. readHeaders must run
 * first, because the sections and resource bounds it fills are what every later read is checked
 * against.
 */
#include "launch/pe_version.h"

#include <QFile>
#include <QIODevice>
#include <QList>
#include <QtEndian>

#include <optional>

namespace qor {

namespace {

constexpr quint32 kRtVersion = 16;
constexpr quint32 kVsVersionInfo = 1;
// Far above any real version resource (a few kilobytes).
constexpr quint32 kMaxVersionResource = 64 * 1024;

// Little-endian reads with no bounds check of their own: each caller first makes sure the 2 or 4
// bytes at `at` lie inside b.
quint16 u16(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.data() + at);
}
quint32 u32(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.data() + at);
}

struct Section {
    quint32 virtualAddress;
    quint32 rawSize;
    quint32 rawOffset;
};

class PeFile {
public:
    explicit PeFile(QIODevice& device) : device_(device), size_(device.size()) {}

    Status readHeaders();
    bool hasResources() const { return resourceSize_ > 0 && resourceRva_ > 0; }
    Result<QByteArray> readVersionResource();

private:
    Result<QByteArray> readAt(qint64 offset, qint64 length);
    Result<QByteArray> readRva(quint32 rva, quint32 length);
    Result<QByteArray> readResource(quint32 offset, quint32 length);
    // The entry of a resource directory with the given id (any entry when nullopt): its
    // OffsetToData word, or nothing when the directory has no such entry.
    Result<std::optional<quint32>> findEntry(quint32 directory, std::optional<quint32> id,
                                             bool fallBackToFirst);

    QIODevice& device_;
    qint64 size_;
    QList<Section> sections_;
    quint32 resourceRva_ = 0;
    quint32 resourceSize_ = 0;
};

Failure damaged(const char* what) {
    return fail(QStringLiteral("damaged program file: %1").arg(QLatin1String(what)));
}

// The test is written as length > size_ - offset so that offset + length cannot overflow. A short
// read is reported as a read failure, not as damage.
Result<QByteArray> PeFile::readAt(qint64 offset, qint64 length) {
    if (offset < 0 || length < 0 || offset > size_ || length > size_ - offset)
        return damaged("a structure lies beyond the end of the file");
    if (!device_.seek(offset))
        return fail(QStringLiteral("cannot read the file: %1").arg(device_.errorString()));
    QByteArray bytes = device_.read(length);
    if (bytes.size() != length)
        return fail(QStringLiteral("cannot read the file: %1").arg(device_.errorString()));
    return bytes;
}

Status PeFile::readHeaders() {
    // The 64 bytes cover the DOS header, and its word at 0x3C says where the 24-byte PE signature
    // and file header start.
    const Result<QByteArray> dos = readAt(0, 64);
    if (!dos || !dos->startsWith("MZ"))
        return fail(QStringLiteral("not a Windows program (no \"MZ\" header)"));
    const quint32 peOffset = u32(*dos, 0x3C);
    const Result<QByteArray> pe = readAt(peOffset, 24);
    if (!pe || !pe->startsWith(QByteArrayView("PE\0\0", 4)))
        return fail(QStringLiteral("not a Windows program (no \"PE\" header)"));
    const quint16 sectionCount = u16(*pe, 6);
    const quint16 optionalSize = u16(*pe, 20);

    const Result<QByteArray> optional = readAt(qint64(peOffset) + 24, optionalSize);
    if (!optional || optionalSize < 2)
        return damaged("the optional header is missing");
    const quint16 magic = u16(*optional, 0);
    if (magic != 0x10B && magic != 0x20B)
        return damaged("the optional header has an unknown kind");
    // The directory count sits at 92 or 108 depending on the header kind, and the 8-byte directory
    // entries (address, size) follow it. The resource entry is read only if the header is long
    // enough and the count reaches it; otherwise hasResources stays false.
    const qsizetype countAt = magic == 0x10B ? 92 : 108;
    const qsizetype directoriesAt = countAt + 4;
    constexpr int kResourceDirectory = 2;
    if (optional->size() >= directoriesAt + 8 * (kResourceDirectory + 1) &&
        u32(*optional, countAt) > kResourceDirectory) {
        resourceRva_ = u32(*optional, directoriesAt + 8 * kResourceDirectory);
        resourceSize_ = u32(*optional, directoriesAt + 8 * kResourceDirectory + 4);
    }

    const Result<QByteArray> table =
        readAt(qint64(peOffset) + 24 + optionalSize, qint64(sectionCount) * 40);
    if (!table)
        return damaged("the section table is cut short");
    // Each 40-byte section entry gives the virtual address at 12, the raw size at 16 and the raw
    // offset at 20.
    for (int i = 0; i < sectionCount; ++i)
        sections_.append(
            {u32(*table, i * 40 + 12), u32(*table, i * 40 + 16), u32(*table, i * 40 + 20)});
    return {};
}

Result<QByteArray> PeFile::readRva(quint32 rva, quint32 length) {
    // Sections are tried in table order, and the first whose raw data holds the whole range wins.
    // For example, rva 0x2010 in a section at 0x2000 with raw offset 0x800 and a large enough raw
    // size is read from file offset 0x810.
    for (const Section& s : sections_) {
        if (rva < s.virtualAddress)
            continue;
        const quint64 into = quint64(rva) - s.virtualAddress;
        // Bytes past the raw data exist only in memory: such a structure is not in the file.
        if (into + length <= s.rawSize)
            return readAt(qint64(s.rawOffset) + qint64(into), length);
    }
    return damaged("a resource lies outside the sections");
}

Result<QByteArray> PeFile::readResource(quint32 offset, quint32 length) {
    // Directory offsets are relative to the resource start and must stay inside the declared
    // resource size. The sum is taken in 64 bits so a large offset cannot wrap.
    if (quint64(offset) + length > resourceSize_)
        return damaged("a resource directory points outside the resources");
    return readRva(resourceRva_ + offset, length);
}

Result<std::optional<quint32>> PeFile::findEntry(quint32 directory, std::optional<quint32> id,
                                                 bool fallBackToFirst) {
    const Result<QByteArray> header = readResource(directory, 16);
    if (!header)
        return fail(header.error());
    // The named and numbered entry counts, at 12 and 14, are summed, and the 8-byte entries follow
    // the 16-byte header.
    const quint32 count = quint32(u16(*header, 12)) + u16(*header, 14);
    const Result<QByteArray> entries = readResource(directory + 16, count * 8);
    if (!entries)
        return fail(entries.error());
    std::optional<quint32> first;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 name = u32(*entries, i * 8);
        const quint32 target = u32(*entries, i * 8 + 4);
        if (!first)
            first = target;
        // A name with the high bit set is a string name and never matches an id. A nullopt id
        // takes the first entry of any kind.
        if (!id || (!(name & 0x80000000u) && name == *id))
            return std::optional<quint32>(target);
    }
    return fallBackToFirst ? first : std::nullopt;
}

// Type 16 (version), then name 1 or else the first, then the first language.
Result<QByteArray> PeFile::readVersionResource() {
    quint32 directory = 0;
    const std::optional<quint32> ids[] = {kRtVersion, kVsVersionInfo, std::nullopt};
    for (int level = 0; level < 3; ++level) {
        const Result<std::optional<quint32>> entry = findEntry(directory, ids[level], level == 1);
        if (!entry)
            return fail(entry.error());
        if (!*entry)
            return QByteArray(); // no version resource
        // The high bit marks a subdirectory. Levels 0 and 1 must point to one and level 2 to a
        // data entry, so a tree that is too shallow or too deep is reported as damage rather than
        // misread.
        const bool subdirectory = **entry & 0x80000000u;
        if (subdirectory != (level < 2))
            return damaged("the resource directory has the wrong depth");
        directory = **entry & 0x7FFFFFFFu;
    }
    const Result<QByteArray> data = readResource(directory, 16);
    if (!data)
        return fail(data.error());
    // The 16-byte data entry holds the data's address at 0 and its size at 4. That address is a
    // plain RVA, so it goes through readRva and not readResource.
    const quint32 size = u32(*data, 4);
    if (size > kMaxVersionResource)
        return damaged("the version resource is too large");
    return readRva(u32(*data, 0), size);
}

// One node of the version resource: a length, a value length, a type, a UTF-16 key, the
// value and the children, each part aligned to 4 bytes from the start of the resource.
struct VersionNode {
    QString key;
    qsizetype valueAt = 0;
    int valueLength = 0; // in bytes for binary values, in characters for texts
    bool text = false;
    qsizetype childrenAt = 0;
    qsizetype end = 0;
};

qsizetype align4(qsizetype at) {
    return (at + 3) & ~qsizetype(3);
}

// Bounds are checked against limit, the parent's end, not the whole buffer. Refusing a length
// under 6 also guarantees that forEachChild advances on every step.
std::optional<VersionNode> readNode(QByteArrayView data, qsizetype at, qsizetype limit) {
    if (at + 6 > limit)
        return std::nullopt;
    VersionNode node;
    const quint16 length = u16(data, at);
    if (length < 6)
        return std::nullopt;
    node.end = std::min<qsizetype>(at + length, limit);
    node.valueLength = u16(data, at + 2);
    node.text = u16(data, at + 4) == 1;
    qsizetype p = at + 6;
    for (;; p += 2) {
        if (p + 2 > node.end)
            return std::nullopt;
        const char16_t c = u16(data, p);
        if (c == 0)
            break;
        node.key.append(QChar(c));
    }
    // Worked example: a node at 0 with the 15-character key "VS_VERSION_INFO" has its terminator
    // at 36, so the value starts at align4(38) = 40. A 52-byte binary value then puts the children
    // at align4(92) = 92.
    node.valueAt = std::min(align4(p + 2), node.end);
    const qsizetype valueBytes = node.text ? 0 : node.valueLength;
    node.childrenAt = align4(node.valueAt + valueBytes);
    return node;
}

template <typename Visit>
bool forEachChild(QByteArrayView data, const VersionNode& parent, Visit visit) {
    // Each step uses the child's own length word, rounded up to 4. A child that cannot be read
    // makes the walk return false, although the children before it were already visited.
    for (qsizetype at = parent.childrenAt; at + 6 <= parent.end;) {
        const std::optional<VersionNode> child = readNode(data, at, parent.end);
        if (!child)
            return false;
        visit(*child);
        at = align4(at + u16(data, at));
    }
    return true;
}

// A text value runs to its terminating zero or the end of its node.
QString textValue(QByteArrayView data, const VersionNode& node) {
    QString text;
    // A zero value length yields empty text; any other length is ignored in favour of the
    // terminator.
    if (node.valueLength == 0)
        return text;
    for (qsizetype p = node.valueAt; p + 2 <= node.end; p += 2) {
        const char16_t c = u16(data, p);
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

Result<PeVersionTexts> parseVersionResource(QByteArrayView data) {
    PeVersionTexts texts;
    // Empty data is what readVersionResource returns when no version resource exists, so it gives
    // empty texts rather than a failure.
    if (data.isEmpty())
        return texts;
    const std::optional<VersionNode> root = readNode(data, 0, data.size());
    if (!root || root->key != u"VS_VERSION_INFO")
        return damaged("the version resource has no VS_VERSION_INFO root");

    std::optional<QString> translation;
    std::optional<VersionNode> strings;
    bool varsSound = true;
    // Only the first Translation value and the first StringFileInfo block count. varsSound stays
    // false once any VarFileInfo block is cut short.
    const bool rootSound = forEachChild(data, *root, [&](const VersionNode& block) {
        if (block.key == u"VarFileInfo") {
            varsSound =
                forEachChild(data, block,
                             [&](const VersionNode& var) {
                                 // The two 16-bit words become eight lowercase hex digits, so
                                 // 0x1234 and 0x00ab give "123400ab". The string table is looked
                                 // up by that key, case-insensitively.
                                 if (var.key == u"Translation" && !translation &&
                                     var.valueLength >= 4 && var.valueAt + 4 <= var.end)
                                     translation =
                                         QStringLiteral("%1%2")
                                             .arg(u16(data, var.valueAt), 4, 16, QChar(u'0'))
                                             .arg(u16(data, var.valueAt + 2), 4, 16, QChar(u'0'));
                             }) &&
                varsSound;
        } else if (block.key == u"StringFileInfo" && !strings) {
            strings = block;
        }
    });
    if (!rootSound || !varsSound)
        return damaged("the version resource is cut short");
    if (!translation || !strings)
        return texts;

    std::optional<VersionNode> table;
    if (!forEachChild(data, *strings, [&](const VersionNode& t) {
            if (!table && t.key.compare(*translation, Qt::CaseInsensitive) == 0)
                table = t;
        }))
        return damaged("the string table is cut short");
    if (!table)
        return texts;
    if (!forEachChild(data, *table, [&](const VersionNode& value) {
            if (value.key.compare(u"FileDescription", Qt::CaseInsensitive) == 0)
                texts.FileDescription = textValue(data, value);
            else if (value.key.compare(u"FileVersion", Qt::CaseInsensitive) == 0)
                texts.FileVersion = textValue(data, value);
        }))
        return damaged("a string of the version resource is cut short");
    return texts;
}

} // namespace

Result<PeVersionTexts> readPeVersionTexts(QIODevice& file) {
    PeFile pe(file);
    if (const Status headers = pe.readHeaders(); !headers)
        return fail(headers.error());
    // A program without a resource directory is not an error: it returns empty texts before any
    // resource read.
    if (!pe.hasResources())
        return PeVersionTexts{};
    const Result<QByteArray> resource = pe.readVersionResource();
    if (!resource)
        return fail(resource.error());
    return parseVersionResource(*resource);
}

Result<PeVersionTexts> readPeVersionTexts(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1: %2").arg(fileName, file.errorString()));
    return readPeVersionTexts(file);
}

QString GetFileDescription(const QString& fileName) {
    // valueOr turns every failure into empty texts, so an unreadable file and a missing text look
    // the same.
    return readPeVersionTexts(fileName).valueOr({}).FileDescription;
}

QString GetFileVersion(const QString& fileName) {
    return readPeVersionTexts(fileName).valueOr({}).FileVersion;
}

} // namespace qor
