// The remembered-account store: the JSON object {"Username": [entries]}, oldest entry first, kept
// in the settings file as the "pams" value of section "UerID": the compact JSON text in the ANSI
// code page, enciphered with EncodeHexText under the store key (the extension block's
// store_key). Each entry holds "acount", "Pw", "gSrvid" (texts), "dip" (text) and "comBoxId",
// "PcSign" (numbers).
//
// A password is kept protected for the user who remembered it (the platform's secret
// protection): "Pw" holds kProtectedPw followed by the protected bytes in base64, so the store
// keeps its format. A plain "Pw" of an earlier launcher is still read, and is protected whenever
// the store is written again.
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace qor {

namespace store {

inline constexpr QStringView kUsername = u"Username";
inline constexpr QStringView kAcount = u"acount";
inline constexpr QStringView kPw = u"Pw";
inline constexpr QStringView kGSrvid = u"gSrvid";
inline constexpr QStringView kDip = u"dip";
inline constexpr QStringView kComBoxId = u"comBoxId";
inline constexpr QStringView kPcSign = u"PcSign";
// The start of a protected password.
inline constexpr QStringView kProtectedPw = u"qor-protected:";

// The store key's bytes (its text in the ANSI code page).
QByteArray keyBytes(const QString& keyText);

// The store's JSON text from a "pams" value (decoded, from the ANSI code page).
Result<QString> decodeText(QStringView pams, QByteArrayView key);
// The "pams" value of a JSON text (to the ANSI code page, where characters without an ANSI form
// become "?", then enciphered).
Result<QString> encodeText(const QString& json, QByteArrayView key);

// The store object of a JSON text; fails unless it is an object whose "Username" is an array.
Result<QJsonObject> parse(const QString& json);
// The "pams" value of a store object, compact, with every plain password protected first.
Result<QString> encode(QJsonObject store, QByteArrayView key);

// A store text that no longer parses, cut back to its first five complete entries and closed
// again ("}" inside texts does not count). A text without a complete entry gives an empty store.
QString repairText(QStringView json);

// The entries' values as the launcher reads them (texts as they are, numbers in decimal form).
QString text(const QJsonObject& entry, QStringView key);

// A password as the store keeps it: protected for this user; empty stays empty. When the system
// cannot protect it, it is not kept at all (empty), never in the clear.
QString protectPw(const QString& password);
// The password of a stored "Pw": a protected one given back (empty when this user cannot: it
// was remembered by another user or is damaged); a plain one as it is.
QString revealPw(const QString& stored);
bool isProtectedPw(QStringView stored);

} // namespace store

} // namespace qor
