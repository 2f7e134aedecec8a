// Prints what the platform layer reports on this system, and plays the second process for the
// platform tests. Built for both systems; run it under Wine after scripts/cross-win.
//   platform_check                   the report; exit 1 when the mutex check fails
//   platform_check mutex NAME [hold] "held", "exists" or "error: ..."; with hold, keeps the
//                                    mutex until its input ends
//   platform_check exe-path          the executable's path
//   platform_check args ARG...       each argument as "[ARG]" on a line of its own
//   platform_check record-url FILE URL
//                                    writes URL and a line break to FILE (the tests' browser)
#include "platform.h"
#include "platform_names.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace qor::platform;

namespace {

int report() {
    std::printf("executable: %s\n", executablePath().c_str());
    std::printf("runtime dir: %s\n", userRuntimeDir().c_str());
    // A name of this copy of the program, so that two builds checking at once never meet.
    const std::string name = "_QOR_LOGIN_check-" + detail::safeObjectName(executablePath());
    NamedMutex first(name), second(name);
    std::printf("mutex: first held %d, second sees it %d\n", first.held(), second.alreadyExists());
    std::printf("channel: %s\n", instanceChannelName(name).c_str());
    std::printf("display bits: %d\n", displayBitsPerPixel());
    std::printf("processor: %s\n", TCPUIDInfo().GetCPUIDstr().c_str());
    std::printf("adapter: %s\n", TMacAdressInfo().MacAdrress().c_str());
    std::printf("system: [%s]\n", TPCUserInfo().WindowsVertion().c_str());
    return first.held() && second.alreadyExists() ? 0 : 1;
}

int mutex(const std::string& name, bool hold) {
    const NamedMutex mutex(name);
    if (mutex.held())
        std::printf("held\n");
    else if (mutex.alreadyExists())
        std::printf("exists\n");
    else
        std::printf("error: %s\n", mutex.error().c_str());
    std::fflush(stdout);
    if (hold)
        while (std::getchar() != EOF) {
        }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = utf8Arguments(argc, argv);
    const std::string command = args.size() > 1 ? args[1] : std::string();
    if (command.empty())
        return report();
    if (command == "mutex" && (args.size() == 3 || (args.size() == 4 && args[3] == "hold")))
        return mutex(args[2], args.size() == 4);
    if (command == "exe-path" && args.size() == 2) {
        std::printf("%s\n", executablePath().c_str());
        return 0;
    }
    if (command == "args") {
        for (std::size_t i = 2; i < args.size(); ++i)
            std::printf("[%s]\n", args[i].c_str());
        return 0;
    }
    if (command == "record-url" && args.size() == 4) {
        std::FILE* file = std::fopen(args[2].c_str(), "wb");
        if (!file)
            return 1;
        std::fprintf(file, "%s\n", args[3].c_str());
        return std::fclose(file) == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: platform_check [mutex NAME [hold] | exe-path | args ARG... | "
                         "record-url FILE URL]\n");
    return 64;
}
