// Prints what the platform layer reports on this system, and plays the second process for the
// platform tests. Built for both systems; run it under Wine after scripts/cross-win.
//   platform_check                   the report; exit 1 when the mutex check fails
//   platform_check mutex NAME [hold] "held", "exists" or "error: ..."; with hold, keeps the
//                                    mutex until its input ends
//   platform_check exe-path          the executable's path
//   platform_check args ARG...       each argument as "[ARG]" on a line of its own
//   platform_check report FILE ARG...  writes to FILE its path, working folder, command line
//                                    (Windows) and each argument, one a line; "report" may
//                                    follow other words (an unquoted path with blanks split up)
//   platform_check record-url FILE URL
//                                    writes URL and a line break to FILE (the tests' browser)
#include "platform.h"
#include "platform_names.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "win32_text.h"
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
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

// What a started program sees, for the tests of startProcess. The report is written under a
// second name and renamed, so the test never reads half of it.
int startReport(const std::vector<std::string>& args, std::size_t at) {
    const std::filesystem::path file = std::filesystem::u8path(args[at + 1]);
    std::filesystem::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary);
        out << "exe " << executablePath() << "\n";
#ifdef _WIN32
        out << "cwd " << win32::narrow(std::filesystem::current_path().wstring()) << "\n";
        out << "line " << win32::narrow(GetCommandLineW()) << "\n";
#else
        out << "cwd " << std::filesystem::current_path().string() << "\n";
#endif
        for (std::size_t i = at + 2; i < args.size(); ++i)
            out << "arg " << args[i] << "\n";
    }
    std::error_code ignored;
    std::filesystem::rename(part, file, ignored);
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
    for (std::size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "report")
            return startReport(args, i);
    std::fprintf(stderr, "usage: platform_check [mutex NAME [hold] | exe-path | args ARG... | "
                         "report FILE ARG... | record-url FILE URL]\n");
    return 64;
}
