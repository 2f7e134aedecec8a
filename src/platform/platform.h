// The operating-system layer: only what differs between systems lives here.
// Plain C++ with std types; texts and paths are UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

#ifdef _WIN32
inline constexpr bool kIsWindows = true;
#else
inline constexpr bool kIsWindows = false;
#endif

// Full path of the running executable; empty when the system cannot tell.
std::string executablePath();

// A per-user folder for locks and local sockets (created, private to the user).
std::string userRuntimeDir();

// A process-wide named mutex: the "one launcher per title" rule.
// The constructor either takes the name for this process or finds that another process holds it.
class NamedMutex {
public:
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Another process holds a mutex of this name.
    bool alreadyExists() const { return alreadyExists_; }
    // This process holds it until the object is destroyed.
    bool held() const { return handle_ != kNoHandle; }
    // Why neither held nor already existing (the system's error text).
    const std::string& error() const { return error_; }

private:
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t handle_ = kNoHandle;
    bool alreadyExists_ = false;
    std::string error_;
};

// Name of the local socket (POSIX: a socket path; Windows: a pipe name) through which a
// second start reaches the launcher that holds the named mutex.
std::string instanceChannelName(const std::string& mutexName);

// Colour depth of the primary display in bits per pixel.
int displayBitsPerPixel();

struct ColorDepthFix {
    enum class Outcome { Unchanged, Switched, Failed };
    Outcome outcome = Outcome::Unchanged;
    long code = 0; // the system's return code when Failed
};

// Switches the primary display to 32 bits per pixel when it runs at another depth.
ColorDepthFix fixColorDepth();

// Registers the program with the system firewall; errors are swallowed (Windows only).
void addFirewallException(const std::string& name, const std::string& imageFileName);

// Device identity: the raw readings; their text forms are in device_identity.h.

// The registers EAX, EBX, ECX and EDX of CPUID leaf 1.
struct TCPUID {
    std::uint32_t EAX = 0;
    std::uint32_t EBX = 0;
    std::uint32_t ECX = 0;
    std::uint32_t EDX = 0;
};

// CPUID leaf 1 (sub-leaf 0) executed with the calling thread held on the first logical processor
// the process may use, so that the processor number in EBX is the same on every call. The
// thread's earlier affinity is put back afterwards. All zeros where there is no such instruction.
TCPUID readCpuIdLeaf1();

// The hardware address of the first network adapter: Windows asks NetBIOS for the first adapter
// of its enumeration; elsewhere the first interface that is not a loopback. False when there is
// none or it cannot be read.
bool readFirstAdapterAddress(std::array<std::uint8_t, 6>& address);

// The system and its version, untrimmed: on Windows "Windows" + version word + two blanks + the
// service-pack text; elsewhere the system's name + its release as major.minor + two blanks.
std::string readSystemVersionText();

} // namespace platform
