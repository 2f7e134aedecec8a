/*
 * Formats device identity values and runs the CPUID instruction. The text helpers turn raw
 * registers, adapter bytes and Windows version numbers into the strings the header describes.
 * executeCpuIdLeaf1 runs the instruction through whichever compiler intrinsic is available. Each
 * info class reads its value once in its constructor. TCPUIDInfo keeps that first reading, while
 * GetCPUIDstr reads leaf 1 again on every call.
 */
#include "device_identity.h"

#include <cstdio>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#elif defined(_MSC_VER) && (defined(_M_IX86) || defined(_M_X64))
#include <intrin.h>
#endif

namespace qor::platform {

std::string cpuIdText(const TCPUID& registers) {
    // 33 bytes: four registers of 8 hex digits each plus the terminator.
    char text[33];
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X", registers.EAX, registers.EBX,
                  registers.ECX, registers.EDX);
    return text;
}

std::string adapterAddressText(const std::array<std::uint8_t, 6>& address) {
    // 18 bytes: six pairs of digits, five dashes and the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", address[0], address[1],
                  address[2], address[3], address[4], address[5]);
    return text;
}

std::string windowsVersionWord(unsigned platformId, unsigned major, unsigned minor) {
    // major.minor compared as a decimal number without going through a locale or a float:
    // trailing zeros of the minor part do not count (4.10 is 4.1, 4.90 is 4.9).
    std::string fraction = std::to_string(minor);
    // A lone digit is kept: minor 10 becomes "1" for "4.1", minor 0 stays "0" for "5.0", and minor
    // 51 gives "3.51".
    while (fraction.size() > 1 && fraction.back() == '0')
        fraction.pop_back();
    const std::string version = std::to_string(major) + "." + fraction;

    struct Row {
        unsigned platformId;
        const char* version; // nullptr: any version
        const char* word;
    };
    // Rows are tried in order, so each exact version precedes its platform's catch-all row. An
    // unlisted platform 1 version becomes "9x"; an unlisted platform 2 version gets no word.
    static const Row kTable[] = {
        {0, nullptr, "32"}, {1, "4.0", "95"},       {1, "4.1", "98"},     {1, "4.9", "Me"},
        {1, nullptr, "9x"}, {2, "3.51", "NT 3.51"}, {2, "4.0", "NT 4.0"}, {2, "5.0", "2000"},
        {2, "5.1", "XP"},   {2, "5.2", "2003"},     {2, "6.0", "Vista"},  {2, "6.1", "7"},
        {2, "10.0", "10"},  {2, "11.0", "11"},
    };
    for (const Row& row : kTable)
        if (row.platformId == platformId && (!row.version || version == row.version))
            return row.word;
    return {};
}

std::string trimmed(const std::string& text) {
    // Every byte up to the space counts as blank, control characters included; the unsigned cast
    // keeps bytes from 0x80 up, such as UTF-8 text.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string windowsVersionText(unsigned platformId, unsigned major, unsigned minor,
                               const std::string& servicePack) {
    // A version without a word yields "Windows" followed directly by the two blanks.
    return "Windows" + windowsVersionWord(platformId, major, minor) + "  " + trimmed(servicePack);
}

namespace detail {

// Where neither intrinsic exists, or __get_cpuid_count reports leaf 1 unsupported, r stays all
// zeros.
TCPUID executeCpuIdLeaf1() {
    TCPUID r;
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_count(1, 0, &a, &b, &c, &d))
        r = {a, b, c, d};
#elif defined(_MSC_VER) && (defined(_M_IX86) || defined(_M_X64))
    int values[4] = {};
    __cpuidex(values, 1, 0);
    r = {static_cast<std::uint32_t>(values[0]), static_cast<std::uint32_t>(values[1]),
         static_cast<std::uint32_t>(values[2]), static_cast<std::uint32_t>(values[3])};
#endif
    return r;
}

} // namespace detail

// cpuid_ is declared before cpuidStr_, so it is initialised first and the text is built from the
// stored reading.
TCPUIDInfo::TCPUIDInfo() : cpuid_(readCpuIdLeaf1()), cpuidStr_(cpuIdText(cpuid_)) {}

std::string TCPUIDInfo::GetCPUIDstr() const {
    return cpuIdText(readCpuIdLeaf1());
}

// When no address can be read, macAdress_ stays empty.
TMacAdressInfo::TMacAdressInfo() {
    std::array<std::uint8_t, 6> address{};
    if (readFirstAdapterAddress(address))
        macAdress_ = adapterAddressText(address);
}

} // namespace qor::platform
