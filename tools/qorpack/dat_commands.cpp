// qorpack dat build / dat show.
#include "command.h"
#include "form_files.h"

#include "datfile/dat_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace qorpack {

using namespace qor;

namespace {

struct SpecError {
    QString reason;
};

QByteArray readSpecFile(const QString& path) {
    QString error;
    std::optional<QByteArray> bytes = readFile(path, &error);
    if (!bytes)
        throw SpecError{error};
    return *bytes;
}

void applyRecord(const QJsonObject& fields, ExeForm form, ExecutableStructure& record) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const ExeFieldInfo* info = findExeField(it.key());
        if (!info)
            throw SpecError{QStringLiteral("record: unknown field \"%1\"").arg(it.key())};
        if (info->field == ExeField::SkinSize || info->field == ExeField::ExtraSize)
            continue; // computed from the blocks
        if (form == ExeForm::Older && info->offset >= ExecutableStructure::kOlderSize &&
            !it.value().toString().isEmpty())
            throw SpecError{
                QStringLiteral("record: %1 does not exist in the older form").arg(it.key())};
        if (info->isText()) {
            if (!it.value().isString())
                throw SpecError{QStringLiteral("record: %1 must be a text").arg(it.key())};
            if (!record.setText(info->field, it.value().toString()))
                throw SpecError{
                    QStringLiteral("record: %1 has no ANSI form or is longer than %2 bytes")
                        .arg(it.key())
                        .arg(info->capacity)};
        } else {
            const double value = it.value().toDouble(0.5);
            if (!it.value().isDouble() || value != static_cast<qint32>(value))
                throw SpecError{
                    QStringLiteral("record: %1 must be a 32-bit integer").arg(it.key())};
            record.setInteger(info->field, static_cast<qint32>(value));
        }
    }
}

DatContents readSpec(const QString& specPath) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(readSpecFile(specPath), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw SpecError{
            QStringLiteral("%1: not a JSON object (%2)").arg(specPath, parseError.errorString())};
    const QJsonObject spec = document.object();
    const QDir base = QFileInfo(specPath).absoluteDir();

    DatContents contents;
    const QString form = spec.value(u"form").toString(QStringLiteral("current"));
    if (form != u"current" && form != u"older")
        throw SpecError{
            QStringLiteral("form must be \"current\" or \"older\", not \"%1\"").arg(form)};
    contents.form = form == u"older" ? ExeForm::Older : ExeForm::Current;
    applyRecord(spec.value(u"record").toObject(), contents.form, contents.record);

    if (const QString skin = spec.value(u"skin").toString(); !skin.isEmpty()) {
        QString error;
        std::optional<QByteArray> stream = loadSkinSource(base.filePath(skin), &error);
        if (!stream)
            throw SpecError{error};
        contents.skin = std::move(*stream);
    }
    if (spec.contains(u"extension")) {
        if (!spec.value(u"extension").isObject())
            throw SpecError{QStringLiteral("extension must be an object")};
        contents.extension = spec.value(u"extension").toObject();
    }
    for (const QJsonValue& value : spec.value(u"required").toArray()) {
        const QJsonObject entry = value.toObject();
        RequiredFileSource source;
        source.header.dir = entry.value(u"dir").toString();
        source.header.name = entry.value(u"name").toString();
        source.header.compressed = entry.value(u"compress").toBool();
        source.header.overwrite = entry.value(u"overwrite").toBool();
        const QString file = entry.value(u"file").toString();
        if (file.isEmpty())
            throw SpecError{
                QStringLiteral("required file \"%1\" names no file").arg(source.header.name)};
        source.data = readSpecFile(base.filePath(file));
        contents.required.append(std::move(source));
    }
    return contents;
}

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

} // namespace

int datBuild(const QStringList& args) {
    if (args.size() != 3 || args[1] != u"-o")
        return fail(kUsage, QStringLiteral("usage: qorpack dat build SPEC.json -o OUT.dat"));
    DatContents contents;
    try {
        contents = readSpec(args[0]);
    } catch (const SpecError& error) {
        return fail(kFailed, error.reason);
    }
    QString error;
    const std::optional<QByteArray> dat = buildDat(contents, &error);
    if (!dat)
        return fail(kFailed, error);
    if (!writeFile(args[2], *dat, &error))
        return fail(kFailed, error);
    return kOk;
}

int datShow(const QStringList& args) {
    if (args.size() != 1)
        return fail(kUsage, QStringLiteral("usage: qorpack dat show FILE.dat"));
    int status = kOk;
    const std::optional<DatFileInfo> info = readDat(args[0], &status);
    if (!info)
        return status;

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

} // namespace qorpack
