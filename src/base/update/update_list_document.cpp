/*
 * Parses the list text into a JSON object and writes the header values into the server information
 * in two groups: three before DirMd5.txt is loaded, and the launcher and .dat values after. It
 * then appends each new entry as an update item. Every early stop reports how far it got without
 * undoing what was already written. Seen MD5s come from the file plus the items already held, so
 * repeated reads in one process do not append an entry twice.
 */
#include "update/update_list_document.h"

#include "model/json_access.h"
#include "model/t_server_info.h"
#include "update/seen_md5_list.h"

namespace qor {

namespace {

UpdateListOutcome stop(UpdateListRead read, QString reason = QString()) {
    return UpdateListOutcome{read, std::move(reason)};
}

// A flag is set only when the number is exactly 1; any other number, such as 2, leaves it false.
bool isOne(const QJsonObject& object, QStringView key) {
    return json::integer(object, key) == 1;
}

void readLauncherAndDat(TServerInfo& info, const QJsonObject& d) {
    info.FLoginVerURL = json::text(d, u"LoginURL");
    info.FLoginVerFile = json::text(d, u"LoginVerFile");
    info.FLoginVerMD5 = json::text(d, u"LoginVerMD5");
    info.FLoginVerZip = isOne(d, u"LoginVerZip");
    info.FDatVerURL = json::text(d, u"DatURL");
    info.FDatVerFile = json::text(d, u"DatVerFile");
    info.FDatVerMD5 = json::text(d, u"DatVerMD5");
    info.FDatVerZip = isOne(d, u"DatVerZip");
}

const TUpdateItem& appendItem(TServerInfo& info, const QJsonObject& e, const QString& md5) {
    TUpdateItem& item = *info.UpdateItems().Add();
    item.SetUrl(json::text(e, u"Url"));
    item.SetPath(json::text(e, u"Path"));
    item.SetFileName(json::text(e, u"FileName"));
    item.SetCode(md5);
    item.SetZip(isOne(e, u"Zip"));
    // Only the low byte of the number is taken.
    item.SetDownType(static_cast<TutDownType>(json::integer(e, u"DownType") & 0xFF));
    return item;
}

} // namespace

UpdateListOutcome applyUpdateList(TServerInfo& info, const QString& text, bool headerOnly,
                                  const QString& dirMd5Path) {
    if (text.isEmpty())
        return stop(UpdateListRead::Empty);
    const std::optional<QJsonObject> document = json::parseObject(text);
    if (!document)
        return stop(UpdateListRead::NotAnObject, QStringLiteral("the list is not a JSON object"));
    const QJsonObject& d = *document;

    info.FFirstVer = json::text(d, u"FirstVer");
    info.FFPathUrl = json::text(d, u"FPathUrl");
    info.FFPathUrlVer = json::text(d, u"FPathUrlVer");
    // The file is loaded before the launcher and .dat values are read, so an unreadable file
    // leaves only the three values above set.
    Result<SeenMd5List> seen = SeenMd5List::load(dirMd5Path);
    if (!seen)
        return stop(UpdateListRead::SeenListUnread, seen.error());
    readLauncherAndDat(info, d);
    if (headerOnly)
        return stop(UpdateListRead::HeaderOnly);

    const QJsonValue items = d.value(u"UpdateItem");
    // A missing or empty array counts as header only, and DirMd5.txt is not rewritten.
    if (items.isUndefined())
        return stop(UpdateListRead::HeaderOnly);
    if (!items.isArray())
        return stop(UpdateListRead::WrongShape, QStringLiteral("\"UpdateItem\" is not an array"));
    const QJsonArray array = items.toArray();
    if (array.isEmpty())
        return stop(UpdateListRead::HeaderOnly);
    // What the file holds, and what this process has taken already from an earlier list.
    SeenMd5List stored = *seen;
    for (qsizetype i = 0; i < info.UpdateItems().Count(); ++i)
        seen->add(info.UpdateItems().GetItem(i)->Code());
    QStringList recordNow;
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Elements before a bad one stay appended, but the file is not rewritten, so their MD5s
        // are not recorded in it.
        if (!array[i].isObject())
            return stop(UpdateListRead::WrongShape,
                        QStringLiteral("\"UpdateItem\" element %1 is not an object").arg(i));
        const QJsonObject element = array[i].toObject();
        const QString md5 = json::text(element, u"Md5");
        if (seen->contains(md5))
            continue;
        seen->add(md5); // an entry the list names twice is taken once
        const TUpdateItem& item = appendItem(info, element, md5);
        // The system and background files are recorded once installed or found current (so
        // that one that failed is tried again); the others when taken.
        if (item.DownType() != dtSystem && item.DownType() != dtBackground)
            recordNow.append(md5);
    }
    // MD5s are added to `stored` only after the loop, so a stop in the middle records none of this
    // list's entries.
    for (const QString& md5 : recordNow)
        stored.add(md5);
    if (const Status saved = stored.save(dirMd5Path); !saved)
        return stop(UpdateListRead::SeenListUnsaved, saved.error());
    return stop(UpdateListRead::Complete);
}

} // namespace qor
