// ExecutableStructure: the decoded launcher configuration record, a packed layout of
// length-prefixed ANSI short texts and little-endian 32-bit integers.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <span>

namespace qor {

enum class ExeField {
    Reserved,
    Title,
    ServerListURL,
    ServerListURL2,
    ServerListURL3,
    SkinSize,
    ExtraSize,
    sAppName,
    sHomePage,
    sConfigAddress,
    sGameAddress,
    AppKey,
    Promoter,
    appid,
    GameId,
    UpdateListURL,
    SdkAppKey,
    SdkAppId,
    SdkChannel,
};

struct ExeFieldInfo {
    ExeField field;
    const char* name;
    int offset;
    int capacity; // characters of a short text; 0 for a signed 32-bit integer
    bool isText() const { return capacity > 0; }
    int width() const { return isText() ? capacity + 1 : 4; }
};

// Every field in layout order.
std::span<const ExeFieldInfo> exeFields();
const ExeFieldInfo& exeFieldInfo(ExeField field);
const ExeFieldInfo* findExeField(QStringView name);

class ExecutableStructure {
public:
    static constexpr int kSize = 1956;
    static constexpr int kOlderSize = 1696;

    ExecutableStructure(); // all zeros
    // The first bytes of the record; the rest stays zero.
    static ExecutableStructure fromBytes(QByteArrayView bytes);

    const QByteArray& bytes() const { return bytes_; }
    void clear();

    QString text(ExeField field) const;
    qint32 integer(ExeField field) const;
    // Fails, leaving the field as it was, when the text has no ANSI form or does not fit the
    // field's capacity.
    Status setText(ExeField field, QStringView value);
    void setInteger(ExeField field, qint32 value);

    // The game id reads as a non-zero integer (the older-form test).
    bool hasGameId() const;

    QString Title() const { return text(ExeField::Title); }
    QString ServerListURL() const { return text(ExeField::ServerListURL); }
    QString ServerListURL2() const { return text(ExeField::ServerListURL2); }
    QString ServerListURL3() const { return text(ExeField::ServerListURL3); }
    qint32 SkinSize() const { return integer(ExeField::SkinSize); }
    qint32 ExtraSize() const { return integer(ExeField::ExtraSize); }
    QString sAppName() const { return text(ExeField::sAppName); }
    QString AppKey() const { return text(ExeField::AppKey); }
    qint32 Promoter() const { return integer(ExeField::Promoter); }
    qint32 appid() const { return integer(ExeField::appid); }
    QString GameId() const { return text(ExeField::GameId); }
    QString UpdateListURL() const { return text(ExeField::UpdateListURL); }
    QString SdkAppKey() const { return text(ExeField::SdkAppKey); }
    QString SdkAppId() const { return text(ExeField::SdkAppId); }
    QString SdkChannel() const { return text(ExeField::SdkChannel); }

private:
    QByteArray bytes_;
};

} // namespace qor
