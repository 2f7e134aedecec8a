/*
 * Reads and writes one fixed-size configuration record kept as raw bytes, finding each field
 * through a static table of offsets and capacities. Text fields hold a length byte and then ANSI
 * bytes; integer fields hold four little-endian bytes. Every accessor looks its field up in the
 * table and slices the byte array, so no decoded copies are kept.
 */
#include "datfile/executable_structure.h"

#include "datfile/short_text.h"

#include <QtEndian>

#include <algorithm>

namespace qor {

namespace {

// The table's order must match ExeField, because exeFieldInfo indexes it by enum value. Integer
// fields sit at multiples of four, so bytes 970–971 and 1405–1407 belong to no field.
constexpr std::array<ExeFieldInfo, 19> kFields{{
    {ExeField::Reserved, "Reserved", 0, 100},
    {ExeField::Title, "Title", 101, 100},
    {ExeField::ServerListURL, "ServerListURL", 202, 255},
    {ExeField::ServerListURL2, "ServerListURL2", 458, 255},
    {ExeField::ServerListURL3, "ServerListURL3", 714, 255},
    {ExeField::SkinSize, "SkinSize", 972, 0},
    {ExeField::ExtraSize, "ExtraSize", 976, 0},
    {ExeField::sAppName, "sAppName", 980, 20},
    {ExeField::sHomePage, "sHomePage", 1001, 100},
    {ExeField::sConfigAddress, "sConfigAddress", 1102, 100},
    {ExeField::sGameAddress, "sGameAddress", 1203, 100},
    {ExeField::AppKey, "AppKey", 1304, 100},
    {ExeField::Promoter, "Promoter", 1408, 0},
    {ExeField::appid, "appid", 1412, 0},
    {ExeField::GameId, "GameId", 1416, 20},
    {ExeField::UpdateListURL, "UpdateListURL", 1437, 255},
    {ExeField::SdkAppKey, "SdkAppKey", 1693, 100},
    {ExeField::SdkAppId, "SdkAppId", 1794, 60},
    {ExeField::SdkChannel, "SdkChannel", 1855, 100},
}};

// SdkChannel ends at 1855 + 100 + 1 = 1956, so the table and kSize cannot drift apart.
static_assert(kFields.back().offset + kFields.back().capacity + 1 == ExecutableStructure::kSize);

} // namespace

std::span<const ExeFieldInfo> exeFields() {
    return kFields;
}

const ExeFieldInfo& exeFieldInfo(ExeField field) {
    return kFields[static_cast<std::size_t>(field)];
}

// Exact, case-sensitive match on the table name; nullptr when no field has that name.
const ExeFieldInfo* findExeField(QStringView name) {
    for (const ExeFieldInfo& info : kFields)
        if (name == QLatin1StringView(info.name))
            return &info;
    return nullptr;
}

ExecutableStructure::ExecutableStructure() : bytes_(kSize, '\0') {}

ExecutableStructure ExecutableStructure::fromBytes(QByteArrayView bytes) {
    ExecutableStructure record;
    // Input beyond kSize is ignored; shorter input, such as a record of kOlderSize bytes, leaves
    // the rest zero.
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), kSize), record.bytes_.begin());
    return record;
}

void ExecutableStructure::clear() {
    bytes_.fill('\0');
}

QString ExecutableStructure::text(ExeField field) const {
    const ExeFieldInfo& info = exeFieldInfo(field);
    return readShortText(QByteArrayView(bytes_).sliced(info.offset, info.width()), info.capacity);
}

qint32 ExecutableStructure::integer(ExeField field) const {
    return qFromLittleEndian<qint32>(bytes_.constData() + exeFieldInfo(field).offset);
}

Status ExecutableStructure::setText(ExeField field, QStringView value) {
    const ExeFieldInfo& info = exeFieldInfo(field);
    const Result<QByteArray> ansi = shortTextBytes(value, info.capacity);
    if (!ansi)
        return fail(ansi.error());
    char* p = bytes_.data() + info.offset;
    // Zeroing the whole width first keeps bytes of a longer previous value from lingering after
    // the new text.
    std::fill_n(p, info.width(), '\0');
    // No capacity exceeds 255, so the length always fits the byte: writing "abc" to Title puts 3
    // at byte 101 and the letters at 102–104.
    p[0] = static_cast<char>(ansi->size());
    std::copy(ansi->begin(), ansi->end(), p + 1);
    return {};
}

void ExecutableStructure::setInteger(ExeField field, qint32 value) {
    qToLittleEndian(value, bytes_.data() + exeFieldInfo(field).offset);
}

bool ExecutableStructure::hasGameId() const {
    bool ok = false;
    // Empty, "0" or non-numeric text such as "12a" all give false.
    const int id = GameId().toInt(&ok, 10);
    return ok && id != 0;
}

} // namespace qor
