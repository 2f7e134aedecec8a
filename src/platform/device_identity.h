// Device identity: the processor identity text, the adapter address text and the system
// version text, as the account service and the game client receive them. Nothing is cached:
// callers make an object, read the value and drop it.
#pragma once

#include "platform.h"

#include <array>
#include <cstdint>
#include <string>

namespace platform {

// The four registers, each as 8 upper-case hexadecimal digits, without separators.
std::string cpuIdText(const TCPUID& registers);
// The 6 bytes as upper-case hexadecimal pairs joined by "-", e.g. 00-1A-2B-3C-4D-5E.
std::string adapterAddressText(const std::array<std::uint8_t, 6>& address);
// The word of a Windows version: platform id and the version major.minor read as a decimal
// number (so 4.10 is 4.1). Empty for versions without a word.
std::string windowsVersionWord(unsigned platformId, unsigned major, unsigned minor);
// "Windows" + word + two blanks + the trimmed service-pack text.
std::string windowsVersionText(unsigned platformId, unsigned major, unsigned minor,
                               const std::string& servicePack);

// Leading and trailing blanks and control characters removed.
std::string trimmed(const std::string& text);

namespace detail {
// Executes CPUID leaf 1 on whatever processor runs the thread.
TCPUID executeCpuIdLeaf1();
} // namespace detail

class TCPUIDInfo {
public:
    TCPUIDInfo(); // reads CPUID leaf 1 once
    // The processor identity text read afresh; callers use this, not the first reading.
    std::string GetCPUIDstr() const;

    const TCPUID& FCPUID() const { return cpuid_; }
    const std::string& FCPUIDStr() const { return cpuidStr_; }

private:
    TCPUID cpuid_;
    std::string cpuidStr_;
};

class TMacAdressInfo {
public:
    TMacAdressInfo(); // reads the adapter address once
    // Empty when the address cannot be read.
    const std::string& MacAdrress() const { return macAdress_; }

private:
    std::string macAdress_;
};

class TPCUserInfo {
public:
    // Untrimmed; callers trim it.
    std::string WindowsVertion() const { return readSystemVersionText(); }
};

} // namespace platform
