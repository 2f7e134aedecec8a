#include "form/extended_float.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qor::extended {

namespace {

constexpr int kBias80 = 16383;
constexpr int kBias64 = 1023;

} // namespace

double toDouble(QByteArrayView raw) {
    // A buffer of any other size gives NaN rather than a read past its end.
    if (raw.size() != kSize)
        return std::numeric_limits<double>::quiet_NaN();
    const quint64 mantissa = qFromLittleEndian<quint64>(raw.data());
    const quint16 signExp = qFromLittleEndian<quint16>(raw.data() + 8);
    const bool negative = signExp & 0x8000;
    const int exponent = signExp & 0x7FFF;
    double value;
    if (exponent == 0x7FFF) {
        // The integer bit is shifted out: a zero fraction is infinity, anything else NaN.
        value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::quiet_NaN();
    } else {
        // value = mantissa * 2^(exponent - bias - 63); a zero exponent is denormal (bias - 1).
        const int shift = (exponent == 0 ? 1 : exponent) - kBias80 - 63;
        // Keep the top 53 bits so that the conversion to double does not round twice.
        const int lead = mantissa == 0 ? 64 : std::countl_zero(mantissa);
        // Example: 1.0 has mantissa 2^63 and exponent 16383, so shift is -63, drop is 11, and
        // ldexp(2^52, -52) gives 1.
        const int drop = std::max(0, 64 - lead - 53);
        value = std::ldexp(static_cast<double>(mantissa >> drop), shift + drop);
    }
    return negative ? -value : value;
}

QByteArray fromDouble(double value) {
    const quint64 bits = std::bit_cast<quint64>(value);
    const bool negative = bits >> 63;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const quint64 fraction = bits & ((quint64(1) << 52) - 1);
    quint64 mantissa = 0;
    int exponent80 = 0;
    if (exponent == 0x7FF) {
        exponent80 = 0x7FFF;
        // Infinity and NaN get the integer bit set, with the double's fraction in the top bits of
        // the mantissa.
        mantissa = (quint64(1) << 63) | (fraction << 11);
    } else if (exponent == 0) {
        if (fraction != 0) { // a denormal double is a normal extended
            const int lead = std::countl_zero(fraction);
            mantissa = fraction << lead;
            // Example: the smallest denormal has fraction 1 and lead 63, so the mantissa is 2^63
            // and the exponent 1 - 1023 + 16383 - 52 = 15309, which is 2^-1074.
            exponent80 = 1 - kBias64 + kBias80 - (lead - 11);
        }
    } else {
        mantissa = (quint64(1) << 63) | (fraction << 11);
        exponent80 = exponent - kBias64 + kBias80;
    }
    QByteArray raw(kSize, Qt::Uninitialized);
    qToLittleEndian<quint64>(mantissa, raw.data());
    qToLittleEndian<quint16>(static_cast<quint16>((negative ? 0x8000 : 0) | exponent80),
                             raw.data() + 8);
    return raw;
}

bool isExactDouble(QByteArrayView raw) {
    // False for any value whose low mantissa bits were cut, and for encodings fromDouble never
    // writes, such as a mantissa without its integer bit at a nonzero exponent.
    return raw.size() == kSize && fromDouble(toDouble(raw)) == raw;
}

} // namespace qor::extended
