/*
 * Gathers the POSIX side of the platform layer in one unit. It covers the executable path read
 * from /proc, a private runtime folder, the lock-file mutex and the socket name built on that
 * folder, and fixed display and firewall answers. It also takes the device-identity readings:
 * CPUID leaf 1 pinned to one processor, the first hardware address and the kernel version text.
 * Each caller looks up the runtime folder again, so the mutex and the channel land in the same
 * folder.
 */
#include "device_identity.h"
#include "platform.h"
#include "platform_names.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#ifdef __linux__
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sched.h>
#endif

namespace platform {

std::string executablePath() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so its returned length builds the string; an error or
    // an empty result gives an empty path.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

namespace {

// Makes the folder with mode 0700 or accepts one that already exists. lstat then checks that the
// path is a real directory, not a symlink, and that it is owned by the calling user. An existing
// folder keeps whatever mode it has.
bool makePrivateDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

} // namespace

std::string userRuntimeDir() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string dir = std::string(runtime) + "/qorlauncher";
        if (makePrivateDir(dir))
            return dir;
    }
    // Without a runtime folder: a private folder under the user's cache, never a shared one.
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    const std::string cache = std::string(home) + "/.cache";
    // Its result is ignored; the check on the folder below decides success.
    makePrivateDir(cache);
    const std::string dir = cache + "/qorlauncher";
    return makePrivateDir(dir) ? dir : std::string();
}

NamedMutex::NamedMutex(const std::string& name) {
    const std::string dir = userRuntimeDir();
    if (dir.empty()) {
        error_ = "no private runtime folder for the lock file";
        return;
    }
    const std::string path = dir + "/" + detail::safeObjectName(name) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = path + ": " + std::strerror(errno);
        return;
    }
    // The lock goes with the process, so a crashed launcher never blocks the next start.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            alreadyExists_ = true;
        else
            error_ = path + ": " + std::strerror(errno);
        ::close(fd);
        return;
    }
    handle_ = fd;
}

NamedMutex::~NamedMutex() {
    if (held())
        ::close(static_cast<int>(handle_));
}

std::string instanceChannelName(const std::string& mutexName) {
    const std::string dir = userRuntimeDir();
    const std::string base = detail::safeObjectName(mutexName) + ".sock";
    return dir.empty() ? base : dir + "/" + base;
}

// Outside Windows the current screen counts as true colour and nothing is switched.
int displayBitsPerPixel() {
    return 32;
}

ColorDepthFix fixColorDepth() {
    return {};
}

void addFirewallException(const std::string&, const std::string&) {}

TCPUID readCpuIdLeaf1() {
#ifdef __linux__
    // Affinity is per thread here; holding the calling thread is enough for the instruction.
    cpu_set_t earlier;
    CPU_ZERO(&earlier);
    if (::sched_getaffinity(0, sizeof earlier, &earlier) != 0)
        return detail::executeCpuIdLeaf1();
    // Finds the lowest processor in the current set; when none is set, first reaches CPU_SETSIZE
    // and the thread is not pinned.
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &earlier))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    // held records whether the pin took effect, so the earlier set is restored only in that case.
    const bool held = first < CPU_SETSIZE && ::sched_setaffinity(0, sizeof one, &one) == 0;
    const TCPUID registers = detail::executeCpuIdLeaf1();
    if (held)
        ::sched_setaffinity(0, sizeof earlier, &earlier);
    return registers;
#else
    return detail::executeCpuIdLeaf1();
#endif
}

bool readFirstAdapterAddress(std::array<std::uint8_t, 6>& address) {
#ifdef __linux__
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    bool found = false;
    // Stops at the first entry that is a link-layer address of a non-loopback interface with a
    // six-byte address that is not all zero.
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET ||
            (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != address.size())
            continue;
        std::uint8_t any = 0;
        for (std::size_t i = 0; i < address.size(); ++i)
            any |= link->sll_addr[i];
        if (!any)
            continue;
        std::memcpy(address.data(), link->sll_addr, address.size());
        found = true;
    }
    ::freeifaddrs(list);
    return found;
#else
    return false;
#endif
}

std::string readSystemVersionText() {
    utsname names{};
    if (::uname(&names) != 0)
        return "  ";
    // The release as major.minor, the shape of a version word ("6.1" of "6.1.0-18-amd64").
    std::string release = names.release;
    // Digits are taken, and dots while fewer than two have been seen. For "6.1.0-18-amd64" the
    // scan stops at the second dot, giving "6.1", so the result is "Linux6.1" followed by two
    // spaces.
    std::size_t end = 0, dots = 0;
    while (end < release.size() && (std::isdigit(static_cast<unsigned char>(release[end])) ||
                                    (release[end] == '.' && ++dots < 2)))
        ++end;
    return std::string(names.sysname) + release.substr(0, end) + "  ";
}

} // namespace platform
