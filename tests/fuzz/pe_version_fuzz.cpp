// Any bytes as a program in the game directory. The first byte chooses between the bytes as
// the whole file, as the resource section of a well-formed 64-bit program, and as the
// version resource inside a well-formed resource tree, so that random input reaches every
// level of the reader.
#include "launch/pe_version.h"

#include <QBuffer>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

void put16(QByteArray& b, qsizetype at, quint16 v) {
    qToLittleEndian(v, b.data() + at);
}
void put32(QByteArray& b, qsizetype at, quint32 v) {
    qToLittleEndian(v, b.data() + at);
}

constexpr quint32 kSectionRva = 0x1000;

QByteArray programWithResources(const QByteArray& section) {
    QByteArray file(0x200, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    put32(file, 0x3C, 64);
    file.replace(64, 4, QByteArray("PE\0\0", 4));
    put16(file, 68, 0x8664);
    put16(file, 70, 1);   // one section
    put16(file, 84, 240); // optional header of PE32+ with 16 directories
    const qsizetype optional = 88;
    put16(file, optional, 0x20B);
    put32(file, optional + 108, 16);
    put32(file, optional + 112 + 16, kSectionRva);
    put32(file, optional + 112 + 20, quint32(section.size()));
    const qsizetype header = optional + 240;
    file.replace(header, 5, QByteArray(".rsrc"));
    put32(file, header + 8, quint32(section.size()));
    put32(file, header + 12, kSectionRva);
    put32(file, header + 16, quint32(section.size()));
    put32(file, header + 20, 0x200);
    return file + section;
}

// Version, name 1, language 0x409, then the data entry and the data.
QByteArray treeAround(const QByteArray& version) {
    QByteArray tree(88, '\0');
    const quint32 ids[] = {16, 1, 0x409};
    for (int level = 0; level < 3; ++level) {
        const qsizetype at = level * 24;
        put16(tree, at + 14, 1);
        put32(tree, at + 16, ids[level]);
        put32(tree, at + 20, level < 2 ? (0x80000000u | quint32(at + 24)) : 72u);
    }
    put32(tree, 72, kSectionRva + 88);
    put32(tree, 76, quint32(version.size()));
    return tree + version;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QByteArray file;
    switch (data[0] % 3) {
    case 0:
        file = input;
        break;
    case 1:
        file = programWithResources(input);
        break;
    default:
        file = programWithResources(treeAround(input));
    }
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    (void)qor::readPeVersionTexts(buffer);
    return 0;
}
