// Any bytes as an update list and a seen-MD5 file. An odd first byte builds both from the bytes
// (values of every JSON type, MD5 texts from a small alphabet in both letter cases, the four
// encodings of DirMd5.txt), so that short runs reach the entries. Whatever comes in, an entry
// is taken at most once, and never when the file records it.
#include "model/t_server_info.h"
#include "update/seen_md5_list.h"
#include "update/update_list_document.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A cursor by index over the input. Past the end, next() returns 0 and empty() becomes true.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    bool empty() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Offers the same letters in three letter cases, a different text, an empty text and a non-ASCII
// one. This lets the case-insensitive duplicate check and the empty codes be reached.
QString md5Text(Bytes& in) {
    static const char* const kTexts[] = {"ab", "AB", "aB", "c", "", "电"};
    return QString::fromUtf8(kTexts[in.next() % 6]);
}

// Gives one value of each JSON type. Numbers fall between -2 and 765.
QJsonValue anyValue(Bytes& in) {
    switch (in.next() % 6) {
    case 0:
        return md5Text(in);
    case 1:
        return int(in.next()) - 2 + 256 * (in.next() % 3);
    case 2:
        return QJsonValue::Null;
    case 3:
        return QJsonArray{1};
    case 4:
        return QJsonObject{{"x", 1}};
    default:
        return bool(in.next() % 2);
    }
}

// One element in eight is not an object at all. Otherwise each of the six keys appears with chance
// 3/4, and Md5 gets an MD5 text half the time.
QJsonValue element(Bytes& in) {
    if (in.next() % 8 == 0)
        return anyValue(in);
    QJsonObject e;
    for (const char* key : {"Md5", "Url", "Path", "FileName", "Zip", "DownType"})
        if (in.next() % 4 != 0)
            e.insert(QLatin1StringView(key), QLatin1StringView(key) == u"Md5" && in.next() % 2
                                                 ? QJsonValue(md5Text(in))
                                                 : anyValue(in));
    return e;
}

// Writes zero to four lines joined by one line break. The encoding is UTF-8 with a BOM, UTF-16
// with an FF FE mark, or Latin-1, which takes two of the four choices. In Latin-1 the non-ASCII
// text becomes '?'.
QByteArray seenFile(Bytes& in) {
    QStringList lines;
    for (int n = in.next() % 5; n > 0; --n)
        lines.append(md5Text(in));
    const QString breaks[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")};
    const QString text = lines.join(breaks[in.next() % 3]);
    switch (in.next() % 4) {
    case 0:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case 1:
        return QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    default:
        return text.toLatin1();
    }
}

} // namespace

// The directory lives across runs. DirMd5.txt is removed first so that a file written by an
// earlier run cannot be read in this one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    if (size == 0 || !dir.isValid())
        return 0;
    const QString dirMd5 = dir.filePath(QStringLiteral("DirMd5.txt"));
    QFile::remove(dirMd5);
    Bytes in(data + 1, size - 1);
    QString text;
    if (data[0] % 2 == 0) {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    } else {
        QFile file(dirMd5);
        // One built input in four writes no seen file.
        if (in.next() % 4 != 0 && file.open(QIODevice::WriteOnly))
            file.write(seenFile(in));
        file.close();
        QJsonObject list;
        for (const char* key : {"FirstVer", "LoginVerZip", "DatVerMD5", "DatVerZip"})
            list.insert(QLatin1StringView(key), anyValue(in));
        QJsonArray items;
        while (!in.empty() && items.size() < 32)
            items.append(element(in));
        // One built input in eight makes UpdateItem a string instead of an array.
        list.insert(QStringLiteral("UpdateItem"), in.next() % 8 == 0
                                                      ? QJsonValue(QStringLiteral("no array"))
                                                      : QJsonValue(items));
        text = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    }
    // The seen list is read before the update list is applied, so the check below compares against
    // what the file held at that point.
    const qor::Result<qor::SeenMd5List> seen = qor::SeenMd5List::load(dirMd5);
    qor::TServerInfo info;
    (void)qor::applyUpdateList(info, text, data[0] % 4 == 3, dirMd5);
    const qor::TUpdateItems& items = info.UpdateItems();
    // Each pair of codes is compared once (k < i), ignoring letter case.
    for (qsizetype i = 0; i < items.Count(); ++i) {
        for (qsizetype k = 0; k < i; ++k)
            if (items.GetItem(i)->Code().compare(items.GetItem(k)->Code(), Qt::CaseInsensitive) ==
                0)
                std::abort(); // taken twice
        if (seen && seen->contains(items.GetItem(i)->Code()))
            std::abort(); // taken although recorded as installed
    }
    return 0;
}
