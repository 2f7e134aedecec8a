// Small .dat files for tests, built with the publisher's code.
#pragma once

#include "datfile/dat_file.h"
#include "test_helpers.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace qor::test {

// Text fields that fail to set count as non-fatal test failures naming the field, and the record
// is returned anyway; integer fields are set without any check.
inline ExecutableStructure
recordWith(std::initializer_list<std::pair<ExeField, QString>> texts,
           std::initializer_list<std::pair<ExeField, qint32>> integers = {}) {
    ExecutableStructure record;
    for (const auto& [field, value] : texts)
        EXPECT_TRUE(record.setText(field, value).ok()) << exeFieldInfo(field).name;
    for (const auto& [field, value] : integers)
        record.setInteger(field, value);
    return record;
}

// Bytes that do not compress, for blocks that must keep their size.
inline QByteArray noise(qsizetype size, quint32 seed = 1) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) {
        // Each byte is the top 8 bits of a 32-bit state stepped as state * 1664525 + 1013904223
        // with unsigned wraparound, so one seed always gives the same bytes.
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

inline QByteArray buildOrFail(const DatContents& contents) {
    const Result<QByteArray> dat = buildDat(contents);
    EXPECT_TRUE(dat.ok()) << dat.error().toStdString();
    // On failure the test is marked failed and an empty array comes back so that the caller can
    // carry on.
    return dat.valueOr(QByteArray());
}

inline QByteArray datWithTitle(const QString& title) {
    DatContents contents;
    contents.record =
        recordWith({{ExeField::Title, title}, {ExeField::GameId, QStringLiteral("12")}});
    return buildOrFail(contents);
}

} // namespace qor::test
