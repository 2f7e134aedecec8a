// Device identity: the processor identity text, the adapter address text and the system
// version text, as the account service and the game client receive them. Nothing is cached:
// callers make an object, read the value and drop it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qor::platform {

// The registers EAX, EBX, ECX and EDX of CPUID leaf 1.
struct TCPUID {
    std::uint32_t EAX = 0;
    std::uint32_t EBX = 0;
    std::uint32_t ECX = 0;
    std::uint32_t EDX = 0;
};

// CPUID leaf 1 (sub-leaf 0) executed with the calling thread held on processor 0 when the
// process may run there, else on the first processor it may use, so that the processor number
// in EBX is the one a process restricted to processor 0 reads, and the same on every call.
// "May run" is what the system lets a thread of the process be held to: the process affinity
// mask on Windows, the processors of the process's cpuset on Linux. The thread's earlier
// affinity is put back afterwards. All zeros where there is no such instruction.
TCPUID readCpuIdLeaf1();

// The hardware address of the first network adapter: Windows asks NetBIOS for the first adapter
// of its enumeration; elsewhere the first interface that is not a loopback. False when there is
// none or it cannot be read.
bool readFirstAdapterAddress(std::array<std::uint8_t, 6>& address);

// The system and its version, untrimmed: on Windows "Windows" + version word + two blanks + the
// service-pack text; elsewhere the system's name + its release as major.minor + two blanks.
std::string readSystemVersionText();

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

} // namespace qor::platform
