// An INI file with the semantics of the platform's private-profile functions as the launcher
// uses them: section and key names compared without regard to case, a default for a missing
// key, integers that fall back to the default when they are not a number, booleans written
// "1"/"0" and read as any non-zero number, and a section that exists when it holds a key. The
// file is in the ANSI code page; lines the launcher does not touch (other sections and keys,
// comments, blank lines) stay as they were. Saving writes a new file and then replaces the old
// one, so a crash or a full disk never leaves a half-written or empty file.
#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qor {

class IniFile {
public:
    // A file that does not exist reads as empty; one that exists but cannot be read fails.
    static Result<IniFile> open(const QString& fileName);
    // An empty file that save() will create.
    explicit IniFile(QString fileName) : fileName_(std::move(fileName)) {}

    const QString& fileName() const { return fileName_; }

    QString readString(QStringView section, QStringView key, const QString& fallback) const;
    int readInteger(QStringView section, QStringView key, int fallback) const;
    bool readBool(QStringView section, QStringView key, bool fallback) const;
    bool sectionExists(QStringView section) const;
    bool valueExists(QStringView section, QStringView key) const;

    // An existing key keeps its place and spelling; a new key goes after the last key of its
    // section, a new section at the end. Line breaks in a value become blanks.
    void writeString(QStringView section, QStringView key, QStringView value);
    void writeInteger(QStringView section, QStringView key, int value);
    void writeBool(QStringView section, QStringView key, bool value);

    // The whole text in the ANSI code page, lines ended by CR LF.
    QByteArray toBytes() const;
    // Replaces the file only once the new content is completely on disk.
    Status save() const;

private:
    struct Line {
        QString text;
        std::optional<qsizetype> eq; // position of "=" in a key line
    };
    struct Span {
        qsizetype header; // the section's "[name]" line
        qsizetype end;    // one past its last line
    };

    void parse(const QString& text);
    std::optional<Span> findSection(QStringView section) const;
    std::optional<qsizetype> findKey(const Span& span, QStringView key) const;
    QStringView keyOf(qsizetype line) const;

    QString fileName_;
    QList<Line> lines_;
};

} // namespace qor
