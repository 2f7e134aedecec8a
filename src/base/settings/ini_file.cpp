/*
 * Reads, edits and writes an INI file held as a list of lines, each keeping its original text, so
 * lines that are not touched are written back unchanged. parse marks each key line with the
 * position of its first "=". findSection finds a section's span of lines and findKey finds a key
 * within that span; reads and writes go through them. Writes edit lines_ in place or insert new
 * lines. save converts the whole list to the ANSI code page and replaces the file through
 * QSaveFile. Names match without regard to case or surrounding blanks.
 */
#include "settings/ini_file.h"

#include "codec/ansi_text.h"

#include <QFile>
#include <QSaveFile>

namespace qor {

namespace {

bool isComment(QStringView trimmed) {
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// "[name]" gives name; a missing "]" takes the rest of the line.
std::optional<QStringView> sectionName(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    // Example: "[ Client ]" gives "Client", "[Client" with no "]" also gives "Client", and "[]"
    // gives an empty name.
    return trimmed.sliced(1, (close < 0 ? trimmed.size() : close) - 1).trimmed();
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString oneLine(QStringView text) {
    QString line = text.toString();
    // This keeps a written key or value on one line; a line break in it would split it into
    // separate lines on the next parse.
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    return line;
}

} // namespace

Result<IniFile> IniFile::open(const QString& fileName) {
    IniFile ini(fileName);
    QFile file(fileName);
    // A missing file is not an error: the first save creates it.
    if (!file.exists())
        return ini;
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    ini.parse(fromAnsi(bytes));
    return ini;
}

void IniFile::parse(const QString& text) {
    lines_.clear();
    // Splitting on LF and then dropping a trailing CR accepts both CR LF and LF files.
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (i == lines.size() - 1 && line.isEmpty())
            break; // the text ended with a line break
        // Every line is kept, including comments and blank lines, so that toBytes writes them
        // back.
        Line parsed{line.toString(), std::nullopt};
        const QStringView trimmed = line.trimmed();
        // Section headers and comments get no eq even when they contain "=", so they never match a
        // key.
        if (!trimmed.startsWith(u'[') && !isComment(trimmed)) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq >= 0)
                parsed.eq = eq;
        }
        lines_.append(std::move(parsed));
    }
}

QStringView IniFile::keyOf(qsizetype line) const {
    // This is called only for key lines; the key is the trimmed text before the first "=".
    return QStringView(lines_[line].text).first(*lines_[line].eq).trimmed();
}

// The first section of that name, as the platform reads it.
std::optional<IniFile::Span> IniFile::findSection(QStringView section) const {
    const QStringView wanted = section.trimmed();
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const std::optional<QStringView> name = sectionName(lines_[i].text);
        if (!name || !sameName(*name, wanted))
            continue;
        // A span runs to the next header or to the end of the file, so key lines before the first
        // header belong to no section.
        qsizetype end = i + 1;
        while (end < lines_.size() && !sectionName(lines_[end].text))
            ++end;
        return Span{i, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> IniFile::findKey(const Span& span, QStringView key) const {
    const QStringView wanted = key.trimmed();
    // The first matching key wins; a later duplicate is never read or written.
    for (qsizetype i = span.header + 1; i < span.end; ++i)
        if (lines_[i].eq && sameName(keyOf(i), wanted))
            return i;
    return std::nullopt;
}

QString IniFile::readString(QStringView section, QStringView key, const QString& fallback) const {
    const std::optional<Span> span = findSection(section);
    const std::optional<qsizetype> line = span ? findKey(*span, key) : std::nullopt;
    if (!line)
        return fallback;
    // The value is everything after the first "=", trimmed, so "a = b=c" reads "b=c".
    return QStringView(lines_[*line].text).sliced(*lines_[*line].eq + 1).trimmed().toString();
}

int IniFile::readInteger(QStringView section, QStringView key, int fallback) const {
    bool ok = false;
    // A missing key, an empty value, "12abc" or a number too large for int all give the fallback.
    const int value = readString(section, key, QString()).toInt(&ok, 10);
    return ok ? value : fallback;
}

bool IniFile::readBool(QStringView section, QStringView key, bool fallback) const {
    // Example: "2" reads true, "0" reads false, and "yes" gives the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::sectionExists(QStringView section) const {
    const std::optional<Span> span = findSection(section);
    if (!span)
        return false;
    // A section that holds only comments or blank lines counts as absent.
    for (qsizetype i = span->header + 1; i < span->end; ++i)
        if (lines_[i].eq)
            return true;
    return false;
}

bool IniFile::valueExists(QStringView section, QStringView key) const {
    const std::optional<Span> span = findSection(section);
    return span && findKey(*span, key);
}

void IniFile::writeString(QStringView section, QStringView key, QStringView value) {
    const QString cleanKey = oneLine(key.trimmed());
    const QString cleanValue = oneLine(value);
    const std::optional<Span> span = findSection(section);
    if (!span) {
        // A new section goes at the end of the file together with its single key.
        lines_.append({QLatin1Char('[') + oneLine(section.trimmed()) + QLatin1Char(']'), {}});
        lines_.append({cleanKey + QLatin1Char('=') + cleanValue, cleanKey.size()});
        return;
    }
    if (const std::optional<qsizetype> line = findKey(*span, cleanKey)) {
        // The key as the file spells it.
        const QString stored = QStringView(lines_[*line].text).first(*lines_[*line].eq).toString();
        // The stored spelling and any blanks before "=" are kept, so "Key = v" becomes "Key ="
        // followed by the new value.
        lines_[*line] = {stored + QLatin1Char('=') + cleanValue, stored.size()};
        return;
    }
    // Example: if a section's last key is followed by two blank lines, the new key goes between
    // that key and the blank lines.
    qsizetype at = span->end;
    while (at > span->header + 1 && lines_[at - 1].text.trimmed().isEmpty())
        --at; // before the blank lines that part it from the next section
    lines_.insert(at, {cleanKey + QLatin1Char('=') + cleanValue, cleanKey.size()});
}

void IniFile::writeInteger(QStringView section, QStringView key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(QStringView section, QStringView key, bool value) {
    writeString(section, key, value ? u"1" : u"0");
}

QByteArray IniFile::toBytes() const {
    QString text;
    // Every line, the last one included, ends with CR LF.
    for (const Line& line : lines_)
        text += line.text + QLatin1String("\r\n");
    return toAnsi(text);
}

Status IniFile::save() const {
    // QSaveFile writes to a temporary file and puts it in place of fileName_ only on commit.
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(fileName_, file.errorString()));
    const QByteArray bytes = toBytes();
    // A small text waits in the file's buffer; a device that takes only part of it (a full
    // disk) shows when it is flushed, and commit() would put the cut file in place regardless.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        // Cancelling discards the temporary file, so the old file stays untouched.
        file.cancelWriting();
        return fail(QStringLiteral("cannot write %1: %2").arg(fileName_, reason));
    }
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(fileName_, file.errorString()));
    return {};
}

} // namespace qor
