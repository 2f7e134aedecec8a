#include "device_identity.h"

#include <cctype>
#include <cstring>
#include <sys/utsname.h>

#ifdef __linux__
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace qor::platform {

TCPUID readCpuIdLeaf1() {
#ifdef __linux__
    // Affinity is per thread here; holding the calling thread is enough for the instruction.
    // The thread's own mask does not count, only what the system lets it be held to: the
    // first processor that accepts it is processor 0 whenever the process's cpuset has it.
    cpu_set_t earlier;
    CPU_ZERO(&earlier);
    if (::sched_getaffinity(0, sizeof earlier, &earlier) != 0)
        return detail::executeCpuIdLeaf1();
    const long configured = ::sysconf(_SC_NPROCESSORS_CONF);
    const int count = configured > 0 && configured < CPU_SETSIZE ? int(configured) : CPU_SETSIZE;
    bool held = false;
    for (int cpu = 0; cpu < count && !held; ++cpu) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        held = ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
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
    std::size_t end = 0, dots = 0;
    while (end < release.size() && (std::isdigit(static_cast<unsigned char>(release[end])) ||
                                    (release[end] == '.' && ++dots < 2)))
        ++end;
    return std::string(names.sysname) + release.substr(0, end) + "  ";
}

} // namespace qor::platform
