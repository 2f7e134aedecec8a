// Damaged copies of a good input for robustness loops: random bytes, truncations and bit flips,
// the same on every run.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

namespace qor::test {

inline QList<QByteArray> damagedVariants(const QByteArray& good, int count, quint32 seed,
                                         qsizetype randomSizeFloor = 0) {
    QRandomGenerator random(seed);
    QList<QByteArray> variants;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes;
        switch (i % 3) {
        case 0:
            bytes = QByteArray(randomSizeFloor + random.bounded(good.size() + 1), '\0');
            for (char& c : bytes)
                c = static_cast<char>(random.bounded(256));
            break;
        case 1:
            bytes = good.left(random.bounded(good.size() + 1));
            break;
        default:
            bytes = good;
            for (int flips = 0; flips < 8 && !bytes.isEmpty(); ++flips)
                bytes[random.bounded(bytes.size())] ^= static_cast<char>(1 << random.bounded(8));
        }
        variants.append(bytes);
    }
    return variants;
}

} // namespace qor::test
