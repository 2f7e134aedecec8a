// Packages for the download tests: contents whose bytes tell offset and version apart, zip
// archives, and the qordev section that serves them.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>
#include <zip.h>

namespace qor::test {

// `size` bytes; two versions differ at every offset, and no offset repeats a short pattern.
inline QByteArray packageBytes(qsizetype size, int version = 0) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251 + version * 101 + 1) & 0xFF);
    return bytes;
}

// Bytes that no compression shrinks.
inline QByteArray randomBytes(qsizetype size, quint32 seed = 1) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

inline QString writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    return path;
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct ZipEntry {
    QByteArray name;
    QByteArray content;
};

// Deflated with libzip; nothing when it cannot be written.
inline QByteArray zipBytes(const QList<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    for (const ZipEntry& e : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, e.content.constData(), zip_uint64_t(e.content.size()), 0);
        if (zip_file_add(archive, e.name.constData(), source, ZIP_FL_ENC_UTF_8) < 0)
            zip_source_free(source);
    }
    QByteArray bytes;
    if (zip_close(archive) == 0 && zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        bytes.resize(qsizetype(zip_source_tell(target)));
        zip_source_seek(target, 0, SEEK_SET);
        zip_source_read(target, bytes.data(), zip_uint64_t(bytes.size()));
        zip_source_close(target);
    }
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

// Every file below the folder, relative, with its bytes.
inline QMap<QString, QByteArray> fileTree(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), readBytes(path));
    }
    return files;
}

// The qordev configuration of one package at `path`.
inline QJsonObject packageConfig(const QString& path, const QStringList& versions,
                                 const QJsonArray& faults = {}, QJsonObject extra = {}) {
    extra.insert("versions", QJsonArray::fromStringList(versions));
    extra.insert("faults", faults);
    return {{"packages", QJsonObject{{path, extra}}}};
}

} // namespace qor::test
