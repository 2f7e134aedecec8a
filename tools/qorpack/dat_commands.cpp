// qorpack dat build / dat show.
#include "command.h"
#include "form_files.h"

#include "datfile/dat_file.h"
#include "datfile/extension_block.h"
#include "datfile/skin_block.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace qor::pack {

namespace {

// Why the publisher's build description cannot be built; thrown inside readSpec only.
struct SpecError {
    // The whole message datBuild prints, already naming where in the description the problem lies.
    QString reason;
};

// Names a JSON value's type for error messages; booleans show their literal, giving "must be a
// text, not true".
QString jsonTypeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// Example: where "required[0].dir", expected "a text", value 5 gives "required[0].dir must be a
// text, not a number".
[[noreturn]] void wrongType(const QString& where, const char* expected, const QJsonValue& value) {
    throw SpecError{QStringLiteral("%1 must be %2, not %3")
                        .arg(where, QLatin1StringView(expected), jsonTypeName(value))};
}

// Refuses keys a build description does not know at this level, naming them.
void onlyKeys(const QJsonObject& object, const QStringList& known, const QString& where) {
    // Every unknown key is collected before throwing, so one message names them all; two unknown
    // keys a and b give "unknown keys "a", "b" (known: …)".
    QStringList unknown;
    for (const QString& key : object.keys())
        if (!known.contains(key))
            unknown.append(u'"' + key + u'"');
    if (!unknown.isEmpty())
        throw SpecError{
            QStringLiteral("%1: unknown %2 %3 (known: %4)")
                .arg(where, unknown.size() == 1 ? QStringLiteral("key") : QStringLiteral("keys"),
                     unknown.join(QStringLiteral(", ")), known.join(u", "))};
}

// A missing key yields an empty string, so callers cannot tell an absent key from ""; a present
// non-string throws with the dotted path, such as "required[2].name".
QString text(const QJsonObject& object, const char* key, const QString& where) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (value.isUndefined())
        return QString();
    if (!value.isString())
        wrongType(where + u'.' + QLatin1StringView(key), "a text", value);
    return value.toString();
}

// A missing key means false; anything but a JSON boolean throws.
bool flag(const QJsonObject& object, const char* key, const QString& where) {
    const QJsonValue value = object.value(QLatin1StringView(key));
    if (value.isUndefined())
        return false;
    if (!value.isBool())
        wrongType(where + u'.' + QLatin1StringView(key), "true or false", value);
    return value.toBool();
}

// Turns readFile's failure into a SpecError, so an unreadable file ends the build through the same
// catch in datBuild.
QByteArray readSpecFile(const QString& path) {
    Result<QByteArray> bytes = readFile(path);
    if (!bytes)
        throw SpecError{bytes.error()};
    return std::move(*bytes);
}

// "line L, column C" of a byte offset into UTF-8 text.
QString position(const QByteArray& text, qsizetype offset) {
    const QByteArrayView before =
        QByteArrayView(text).first(std::clamp<qsizetype>(offset, 0, text.size()));
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return QStringLiteral("line %1, column %2")
        .arg(before.count('\n') + 1)
        .arg(QString::fromUtf8(before.sliced(lineStart)).size() + 1);
}

// Reads and parses the description; parse errors name the path and line/column, and a top-level
// array or plain value is refused.
QJsonObject parseSpec(const QString& path) {
    const QByteArray bytes = readSpecFile(path);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw SpecError{QStringLiteral("%1: %2: %3")
                            .arg(path, position(bytes, error.offset), error.errorString())};
    if (!document.isObject())
        throw SpecError{QStringLiteral("%1: the build description must be a JSON object, not %2")
                            .arg(path, document.isArray() ? QStringLiteral("an array")
                                                          : QStringLiteral("a plain value"))};
    return document.object();
}

// Each key is looked up by field name; an unknown name throws. Text fields must be strings, and in
// the older form a field lying at or past kOlderSize may only be empty. Integer fields must
// round-trip through qint32.
void applyRecord(const QJsonObject& fields, ExeForm form, ExecutableStructure& record) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QString where = QStringLiteral("record.%1").arg(it.key());
        const ExeFieldInfo* info = findExeField(it.key());
        if (!info)
            throw SpecError{QStringLiteral("record: unknown field \"%1\"").arg(it.key())};
        // These two sizes are skipped without error even when given.
        if (info->field == ExeField::SkinSize || info->field == ExeField::ExtraSize)
            continue; // computed from the blocks
        if (info->isText()) {
            if (!it.value().isString())
                wrongType(where, "a text", it.value());
            if (form == ExeForm::Older && info->offset >= ExecutableStructure::kOlderSize &&
                !it.value().toString().isEmpty())
                throw SpecError{
                    QStringLiteral("record: %1 does not exist in the older form").arg(it.key())};
            if (const Status set = record.setText(info->field, it.value().toString()); !set)
                throw SpecError{QStringLiteral("%1 %2").arg(where, set.error())};
        } else {
            // A non-number reads as 0.5, which fails the whole-number test as well; 3.5 casts to
            // 3, differs from 3.5, and is refused.
            const double value = it.value().toDouble(0.5);
            if (!it.value().isDouble() || value != static_cast<qint32>(value))
                wrongType(where, "a 32-bit integer", it.value());
            record.setInteger(info->field, static_cast<qint32>(value));
        }
    }
}

// Accepts the extension's known keys plus download_connections. download_connections must be a
// whole number between kMinConnections and kMaxConnections; every other value must be a string.
// The object is returned unchanged.
QJsonObject extensionOf(const QJsonValue& value) {
    if (!value.isObject())
        wrongType(QStringLiteral("extension"), "an object", value);
    const QJsonObject extension = value.toObject();
    const QString connections = QStringLiteral("download_connections");
    onlyKeys(extension, LauncherExtension::keys() + QStringList{connections},
             QStringLiteral("extension"));
    for (auto it = extension.begin(); it != extension.end(); ++it) {
        if (it.key() == connections) {
            const double n = it.value().toDouble(-1);
            // Comparing with its qint64 conversion refuses fractions such as 2.5.
            if (!it.value().isDouble() || n != double(qint64(n)) ||
                n < LauncherExtension::kMinConnections || n > LauncherExtension::kMaxConnections)
                wrongType(QStringLiteral("extension.%1").arg(it.key()),
                          "a whole number from 1 to 32", it.value());
        } else if (!it.value().isString()) {
            wrongType(QStringLiteral("extension.%1").arg(it.key()), "a text", it.value());
        }
    }
    return extension;
}

// dir and name may be missing (empty); compress and overwrite default to false. file is required
// and read from the description's folder, so its bytes are loaded while the description is read.
RequiredFileSource requiredFrom(const QJsonValue& value, const QString& where, const QDir& base) {
    if (!value.isObject())
        wrongType(where, "an object", value);
    const QJsonObject entry = value.toObject();
    onlyKeys(entry,
             {QStringLiteral("dir"), QStringLiteral("name"), QStringLiteral("file"),
              QStringLiteral("compress"), QStringLiteral("overwrite")},
             where);
    RequiredFileSource source;
    source.header.dir = text(entry, "dir", where);
    source.header.name = text(entry, "name", where);
    source.header.compressed = flag(entry, "compress", where);
    source.header.overwrite = flag(entry, "overwrite", where);
    const QString file = text(entry, "file", where);
    if (file.isEmpty())
        throw SpecError{QStringLiteral("%1 (\"%2\") names no file").arg(where, source.header.name)};
    source.data = readSpecFile(base.filePath(file));
    return source;
}

// Checks top-level keys, then reads form before record because applyRecord needs the form to judge
// field offsets. A missing form means "current".
DatContents readSpec(const QString& specPath) {
    const QJsonObject spec = parseSpec(specPath);
    onlyKeys(spec,
             {QStringLiteral("form"), QStringLiteral("record"), QStringLiteral("skin"),
              QStringLiteral("extension"), QStringLiteral("required")},
             QStringLiteral("the build description"));
    // Relative skin and required paths are resolved against the description's folder, not the
    // current folder.
    const QDir base = QFileInfo(specPath).absoluteDir();

    DatContents contents;
    const QString form = spec.contains(u"form") ? text(spec, "form", QStringLiteral("spec"))
                                                : QStringLiteral("current");
    if (form != u"current" && form != u"older")
        throw SpecError{
            QStringLiteral("form must be \"current\" or \"older\", not \"%1\"").arg(form)};
    contents.form = form == u"older" ? ExeForm::Older : ExeForm::Current;

    if (spec.contains(u"record")) {
        if (!spec.value(u"record").isObject())
            wrongType(QStringLiteral("record"), "an object", spec.value(u"record"));
        applyRecord(spec.value(u"record").toObject(), contents.form, contents.record);
    }
    // An empty or missing skin means the .dat gets no skin.
    if (const QString skin = text(spec, "skin", QStringLiteral("spec")); !skin.isEmpty()) {
        Result<QByteArray> stream = loadSkinSource(base.filePath(skin));
        if (!stream)
            throw SpecError{stream.error()};
        contents.skin = std::move(*stream);
    }
    if (spec.contains(u"extension"))
        contents.extension = extensionOf(spec.value(u"extension"));
    if (spec.contains(u"required")) {
        const QJsonValue required = spec.value(u"required");
        if (!required.isArray())
            wrongType(QStringLiteral("required"), "an array", required);
        const QJsonArray entries = required.toArray();
        // Entries keep their order, and each error names its index, e.g. "required[1]".
        for (qsizetype i = 0; i < entries.size(); ++i)
            contents.required.append(
                requiredFrom(entries[i], QStringLiteral("required[%1]").arg(i), base));
    }
    return contents;
}

// Lists every known field in exeFields order whatever the form, texts as strings and the rest as
// integers.
QJsonObject recordJson(const ExecutableStructure& record) {
    QJsonObject fields;
    for (const ExeFieldInfo& info : exeFields()) {
        const QString name = QLatin1StringView(info.name);
        if (info.isText())
            fields.insert(name, record.text(info.field));
        else
            fields.insert(name, record.integer(info.field));
    }
    return fields;
}

Status skinDecodes(const QString& path, const DatFileInfo& info) {
    // A zero SkinSize means no skin, and succeeds without opening the file. Otherwise the block is
    // read and decoded only to prove it works; the result is thrown away.
    if (info.record.SkinSize() == 0)
        return {}; // no skin
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open: %1").arg(file.errorString()));
    const Result<QByteArray> block = readSkinBlock(file, info);
    if (!block)
        return fail(block.error());
    if (const Result<QByteArray> stream = decodeSkinBlock(*block); !stream)
        return fail(stream.error());
    return {};
}

} // namespace

// Takes exactly SPEC.json -o OUT.dat. SpecError is thrown only while reading the description; the
// finished bytes go through writeFile, so a failed write leaves no half-written .dat.
int datBuild(const CommandLine& line) {
    if (line.args.size() != 3 || line.args[1] != u"-o")
        return line.usageError(QStringLiteral("dat build takes SPEC.json, -o and OUT.dat"));
    DatContents contents;
    try {
        contents = readSpec(line.args[0]);
    } catch (const SpecError& error) {
        return exitWith(kFailed, error.reason);
    }
    const Result<QByteArray> dat = buildDat(contents);
    if (!dat)
        return exitWith(kFailed, dat.error());
    if (const Status written = writeFile(line.args[2], *dat); !written)
        return exitWith(kFailed, written.error());
    return kOk;
}

// Reads the .dat as the launcher does, refuses an undecodable skin with status 2, then prints
// form, record, extension (null when absent) and each required entry's header as indented JSON.
int datShow(const CommandLine& line) {
    if (line.args.size() != 1)
        return line.usageError(QStringLiteral("dat show takes one FILE.dat"));
    int status = kOk;
    const std::optional<DatFileInfo> info = readDat(line.args[0], &status);
    if (!info)
        return status;
    // The skin must decrypt and inflate; the launcher would show a broken window otherwise.
    if (const Status skin = skinDecodes(line.args[0], *info); !skin)
        return exitWith(kDamaged, QStringLiteral("%1: %2").arg(line.args[0], skin.error()));

    QJsonArray required;
    for (const RequiredFileEntry& entry : info->required)
        required.append(
            QJsonObject{{QStringLiteral("dir"), entry.header.dir},
                        {QStringLiteral("name"), entry.header.name},
                        {QStringLiteral("compressed"), entry.header.compressed},
                        {QStringLiteral("overwrite"), entry.header.overwrite},
                        {QStringLiteral("size"), static_cast<qint64>(entry.header.size)}});
    const QJsonObject shown{
        {QStringLiteral("form"),
         info->form == ExeForm::Current ? QStringLiteral("current") : QStringLiteral("older")},
        {QStringLiteral("record"), recordJson(info->record)},
        {QStringLiteral("extension"),
         info->extension ? QJsonValue(*info->extension) : QJsonValue()},
        {QStringLiteral("required"), required},
    };
    const QByteArray text = QJsonDocument(shown).toJson(QJsonDocument::Indented);
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return kOk;
}

} // namespace qor::pack
